# Shared steps of the tests of where the program keeps its settings, installed or portable: the
# real program started as a chosen user with a chosen HOME, the shipped USA map found on the
# screen, a click on it, and snapshots of folders that must not change.
# Sourced after ../e2e/lib.sh; PROGRAM_DIR is the test's own temporary folder.

CAPE_ALAVA_COLOUR="#C800C8"  # on the shipped USA.bmp only the Cape Alava ring has it
# A click on the shipped USA map at San Diego's pixel, the map's first scale point, gives San
# Diego back when the map is calibrated; uncalibrated, it would record a scale point instead.
CLICKED_LINE="ListItem04=Clicked point;   32 42 57 ;  -117  9 40 "

# usa_key SHIPPED KEY: the value of KEY in the [USA.bmp] section of the settings file SHIPPED.
usa_key() {
    tr -d '\r' <"$1" | awk -F= -v key="$2" '
        /^\[/ { inside = ($0 == "[USA.bmp]") }
        inside && $1 == key { print $2; exit }'
}

install_cleanup() {
    stop_program
    # A test may have write-protected its tree; it must still go.
    [[ -n "$PROGRAM_DIR" ]] && chmod -R u+w "$PROGRAM_DIR" 2>/dev/null
    e2e_cleanup
}

# new_home USER: prints a new empty folder owned by USER (the current user when empty).
new_home() {
    local home
    home=$(mktemp -d "$PROGRAM_DIR/home.XXXXXX")
    [[ -z "$1" ]] || chown "$1:" "$home"
    echo "$home"
}

# tree_state DIR: every entry under DIR with its kind, size, mode and time of change, so that
# anything written, made or removed there (even a temporary file) shows.
tree_state() {
    find "$1" -printf '%P %y %s %m %T@\n' | LC_ALL=C sort
}

# start_quillmap BINARY HOME FOLDER [USER]: starts BINARY with HOME and the current folder
# FOLDER, as USER when one is named (the caller is then root), and waits for its window to
# have the keyboard and show its first page.
start_quillmap() {
    local binary=$1 home=$2 folder=$3 user=${4:-}
    local -a as=() unset=(-u XDG_DATA_HOME)
    if [[ -n "$user" ]]; then
        as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
        unset+=(-u XAUTHORITY)  # the server lets any local client in (-ac)
    fi
    (cd "$folder" && exec env "${unset[@]}" HOME="$home" "${as[@]}" "$binary" \
        >>"$PROGRAM_DIR/quillmap.log" 2>&1) &
    APP_PID=$!
    wait_for_start
    kill -0 "$APP_PID" 2>/dev/null || fail "the program exited at start-up"
}

# colour_box_corner IMAGE COLOUR: "x y" of the top-left corner of the pixels of COLOUR.
colour_box_corner() {
    local box
    box=$(convert "$1" -fill black +opaque "$2" -format "%@" info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ && ${BASH_REMATCH[1]} -gt 0 ]] ||
        fail "no $2 in $1"
    echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
}

usa_map_shown() { [[ -n "$(find_colour "$CAPE_ALAVA_COLOUR")" ]]; }

# show_usa_map MAP_FILE: brings the View Map page to the front and sets MAP_X, MAP_Y to the
# screen position of bitmap pixel (0, 0), from where the Cape Alava dot is on the screen and in
# MAP_FILE.
show_usa_map() {
    local bitmap_x bitmap_y screen_x screen_y
    xdotool key --clearmodifiers ctrl+Tab
    wait_until "the View Map page with the USA map" usa_map_shown
    read -r bitmap_x bitmap_y < <(colour_box_corner "$1" "$CAPE_ALAVA_COLOUR")
    read -r screen_x screen_y < <(find_colour "$CAPE_ALAVA_COLOUR")
    MAP_X=$((screen_x - bitmap_x))
    MAP_Y=$((screen_y - bitmap_y))
}

file_holds_line() { [[ -f "$1" ]] && grep -qxF -- "$2" <(tr -d '\r' <"$1"); }

# check_settings SETTINGS SHIPPED: SETTINGS is the shipped file with the one clicked place added.
check_settings() {
    local changes
    [[ -f "$1" ]] || fail "no settings file at $1"
    changes=$(diff <(tr -d '\r' <"$2") <(tr -d '\r' <"$1") | grep '^[<>]' || true)
    [[ "$changes" == "> $CLICKED_LINE" ]] ||
        fail "$1 is not the shipped settings with the click added; the changes: $changes"
}

# click_and_wait SETTINGS: clicks San Diego's pixel, as SETTINGS (still the shipped file) stores
# it, and waits until SETTINGS holds the place.
click_and_wait() {
    click_map "$(usa_key "$1" X1)" "$(usa_key "$1" Y1)"
    wait_until "the clicked place in $1" file_holds_line "$1" "$CLICKED_LINE"
}
