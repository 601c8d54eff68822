#!/usr/bin/env bash
# The desktop's ways of opening a map, under a window manager (openbox) with a configuration
# folder of the test's own: `quillmap scans/map.png` opens the PNG after start-up, a TIFF dragged
# from another program's window and dropped on the map opens, and after a restart File > Recent
# Maps opens the last of them again and takes a map whose file is gone off the list. --help and
# --version answer without a display.
# Usage: bash test_open_files.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Before any X server: neither needs a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" --version) || fail "--version failed"
[[ "$version" == "quillmap "* ]] || fail "--version printed '$version'"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" --help) || fail "--help failed"
[[ "$help" == "usage: quillmap "* ]] || fail "--help printed '$help'"

e2e_under_xvfb "$@"
command -v openbox >/dev/null || fail "openbox is not installed"
command -v wmctrl >/dev/null || fail "wmctrl is not installed"
DRAG_SOURCE=${QUILLMAP_DRAG_SOURCE:?the drag source program}
[[ -x "$DRAG_SOURCE" ]] || fail "no drag source at $DRAG_SOURCE"

PNG_COLOUR="#00FFFF"   # the PNG's marker at its top-left corner
TIFF_COLOUR="#FFFF00"  # the TIFF's
SOURCE_COLOUR="#00C000"

make_program_folder "$1"
export XDG_CONFIG_HOME="$PROGRAM_ROOT/config"
CONF="$XDG_CONFIG_HOME/quillmap/quillmap.conf"
make_test_map "$PROGRAM_DIR/USA.bmp"
mkdir -p "$PROGRAM_DIR/scans" "$PROGRAM_ROOT/downloads"
convert -size 638x649 xc:white -fill "$PNG_COLOUR" -draw 'rectangle 0,0 3,3' \
    PNG24:"$PROGRAM_DIR/scans/map.png"
convert -size 638x649 xc:white -fill "$TIFF_COLOUR" -draw 'rectangle 0,0 3,3' \
    -compress lzw TIFF:"$PROGRAM_ROOT/downloads/dropped.tif"

SOURCE_PID=""
trap 'kill ${SOURCE_PID:-} 2>/dev/null || true; e2e_cleanup' EXIT
start_window_manager

shown() { [[ -n "$(find_colour "$1")" ]]; }
listed() { [[ -f "$CONF" ]] && grep -qF -- "$1" "$CONF"; }
# Each map's marker is shown once the map is loaded and the View Map page (F2) is in front.
show_map() {
    xdotool key --clearmodifiers F2
    wait_until "the map with the $2 marker" shown "$1"
}

# A relative path, from the folder the program starts in.
start_program scans/map.png
show_map "$PNG_COLOUR" "PNG's"
shown "$MARKER_COLOUR" && fail "USA.bmp is still shown after the PNG was opened"
wait_until "the PNG among the recent maps" listed "$PROGRAM_DIR/scans/map.png"
screenshot opened-from-command-line

# The drop: pressed in the drag source's window, released over the map.
"$DRAG_SOURCE" "$PROGRAM_ROOT/downloads/dropped.tif" >/dev/null 2>&1 &
SOURCE_PID=$!
wait_until "the drag source" shown "$SOURCE_COLOUR"
read -r source_x source_y < <(find_colour "$SOURCE_COLOUR")
read -r map_x map_y < <(find_colour "$PNG_COLOUR")
xdotool mousemove --sync $((source_x + 40)) $((source_y + 40)) mousedown 1
# The drag moves in steps, as a hand would, each one waited for until the pointer is there; the
# drop is waited for below.
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((source_x + 40 + (map_x + 200 - source_x - 40) * step / 8)) \
        $((source_y + 40 + (map_y + 200 - source_y - 40) * step / 8))
done
xdotool mouseup 1
wait_until "the dropped TIFF" shown "$TIFF_COLOUR"
wait_until "the TIFF among the recent maps" listed "$PROGRAM_ROOT/downloads/dropped.tif"
kill "$SOURCE_PID" 2>/dev/null || true
SOURCE_PID=""
screenshot opened-by-drop
grep -qF "quillmap.conf" "$PROGRAM_DIR/Mercator.ini" 2>/dev/null && fail "recent maps in Mercator.ini"
grep -qiF "recent" "$PROGRAM_DIR/Mercator.ini" 2>/dev/null && fail "recent maps in Mercator.ini"

# After a restart the default map opens first; the first recent map is the dropped TIFF.
stop_program
start_program
show_map "$MARKER_COLOUR" "default map's"
# open_recent_maps: File, then its Recent Maps submenu, each waited for before the next key.
open_recent_maps() {
    xdotool key --clearmodifiers alt+f
    wait_until "the File menu" menus_open 1
    xdotool key --clearmodifiers m
    wait_until "the Recent Maps submenu" menus_open 2
}
open_recent_maps
xdotool key --clearmodifiers 1
wait_until "the first recent map, the TIFF" shown "$TIFF_COLOUR"

# A map whose file is gone is taken off the list on request; the other stays.
rm "$PROGRAM_DIR/scans/map.png"
open_recent_maps
screenshot recent-maps-with-a-missing-map
xdotool key --clearmodifiers r
not_listed() { ! listed "$1"; }
wait_until "the missing PNG off the recent maps" not_listed "$PROGRAM_DIR/scans/map.png"
listed "$PROGRAM_ROOT/downloads/dropped.tif" || fail "the TIFF went off the list too"
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: a file argument, a drop and Recent Maps after a restart open their maps"
