#!/usr/bin/env bash
# An installed program keeps the user's work in the user's data folder and writes nothing in its
# own tree. The tree is installed into a temporary DESTDIR, which also makes it a tree that was
# moved: the program must find its data relative to itself. Started with an empty HOME from a
# folder without maps, it opens the shipped USA.bmp, calibrated from the seeded copy of the
# shipped settings; a click is saved in ~/.local/share/quillmap/Mercator.ini, where quillmap-tool
# finds it too. Once as an ordinary user on a read-only tree, once as root on a writable one; a
# second start keeps the user's file.
# Usage: bash test_installed_tree.sh <build dir>
set -euo pipefail
here=$(dirname "$0")
source "$here/../e2e/lib.sh"
source "$here/lib.sh"
E2E_SERVER_ARGS="-ac"  # the ordinary user's program is a client of root's X server
e2e_under_xvfb "$@"

BUILD=$(realpath "$1")
PROGRAM_DIR=$(mktemp -d /tmp/quillmap-installed.XXXXXX)
trap install_cleanup EXIT
chmod 755 "$PROGRAM_DIR"
TREE=$PROGRAM_DIR/tree
DESTDIR=$TREE cmake --install "$BUILD" --prefix /usr >/dev/null
BINARY=$TREE/usr/bin/quillmap
SHIPPED=$TREE/usr/share/quillmap/Mercator.ini
MAP=$TREE/usr/share/quillmap/USA.bmp
[[ -x "$BINARY" && -f "$SHIPPED" && -f "$MAP" ]] || fail "the install put no program and data in $TREE"
for installed in "$TREE"/usr/bin/*; do
    ! readelf -d "$installed" | grep -qE 'R(UN)?PATH' || fail "$installed keeps the build's run path"
done

# run_installed USER: one run as USER (empty: the current user) with a new empty HOME, started
# from that HOME as a desktop menu does; checks the user's settings and that the tree is as it
# was. Sets HOME_USED.
run_installed() {
    local user=$1 before settings
    HOME_USED=$(new_home "$user")
    settings=$HOME_USED/.local/share/quillmap/Mercator.ini
    before=$(tree_state "$TREE")
    start_quillmap "$BINARY" "$HOME_USED" "$HOME_USED" "$user"
    [[ -f "$settings" ]] || fail "the first start made no $settings"
    show_usa_map "$MAP"
    click_and_wait "$settings"
    stop_program
    check_settings "$settings" "$SHIPPED"
    check_tool "$user"
    [[ "$(tree_state "$TREE")" == "$before" ]] || fail "the program wrote in its installed tree"
}

# check_tool USER: the installed quillmap-tool, as USER with the same HOME, reads the same
# settings file as the window: USA.bmp calibrated, with the three shipped places and the click.
check_tool() {
    local tool=$TREE/usr/bin/quillmap-tool listed
    [[ -x "$tool" ]] || return 0
    local -a as=()
    [[ -z "$1" ]] || as=(setpriv --reuid="$1" --regid="$(id -g "$1")" --clear-groups)
    listed=$(cd "$HOME_USED" && env -u XDG_DATA_HOME HOME="$HOME_USED" "${as[@]}" "$tool" list) ||
        fail "quillmap-tool list failed"
    grep -qxF "$(printf 'USA.bmp\tcalibrated\t4')" <<<"$listed" ||
        fail "quillmap-tool does not see the window's settings: $listed"
    # The bundled maps' folder is the package's, even where it is writable (to root): a world
    # file must go where the user says with -o.
    local status=0
    (cd "$HOME_USED" && env -u XDG_DATA_HOME HOME="$HOME_USED" "${as[@]}" "$tool" export \
        --world-file USA.bmp >/dev/null 2>"$HOME_USED/export.err") || status=$?
    [[ $status -eq 2 ]] || fail "export --world-file of a bundled map gave status $status"
    grep -q "choose a folder with -o" "$HOME_USED/export.err" ||
        fail "export --world-file of a bundled map said: $(cat "$HOME_USED/export.err")"
    # The GeoTIFF module comes from the moved tree's own library folder: installing took the
    # build's run path out of the programs, so nothing leads to the build folder's copy.
    local tif=$HOME_USED/USA.tif
    (cd "$HOME_USED" && env -u XDG_DATA_HOME HOME="$HOME_USED" "${as[@]}" "$tool" export \
        --geotiff USA.bmp -o "$tif" >/dev/null 2>"$HOME_USED/export.err") ||
        fail "export --geotiff failed: $(cat "$HOME_USED/export.err")"
    [[ "$(head -c 4 "$tif" | od -An -c | tr -d ' ')" == 'II*\0' ]] ||
        fail "export --geotiff wrote no TIFF at $tif"
}

# 1. An ordinary user, the installed tree read-only.
chmod -R a-w "$TREE"
if [[ $(id -u) -eq 0 ]]; then
    run_installed nobody
else
    run_installed ""
fi
echo "ordinary user: the click is in the user's data folder, the read-only tree is unchanged"

# 2. Root, with a writable tree, still writes nothing beside the executable (nor anywhere else
# in the tree).
if [[ $(id -u) -ne 0 ]]; then
    echo "PASS (the run as root needs root and was left out)"
    exit 0
fi
chmod -R u+w "$TREE"
run_installed ""

# The window's X11 class is the one the desktop entry names, so the desktop matches them.
settings=$HOME_USED/.local/share/quillmap/Mercator.ini
saved=$(md5sum <"$settings")
start_quillmap "$BINARY" "$HOME_USED" "$HOME_USED"
wm_class=$(xprop -id "$WINDOW" WM_CLASS | sed -nE 's/.*= "([^"]*)", "([^"]*)"/\2/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$TREE"/usr/share/applications/*.desktop)
[[ -n "$wm_class" && "$wm_class" == "$entry_class" ]] ||
    fail "window class '$wm_class', desktop entry StartupWMClass '$entry_class'"
stop_program
[[ "$(md5sum <"$settings")" == "$saved" ]] || fail "a second start changed the user's settings"
echo "PASS: installed tree read-only and as root: settings in the user's data folder only"
