#!/usr/bin/env bash
# A user clicks a place onto a calibrated map, deletes it from the list with the Delete key and
# takes the deletion back with Ctrl+Z: the line is in Mercator.ini again and marked on the map.
# Usage: bash test_undo.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

CLICKED_LINE="Clicked point;   38 10 11 ;  -104 52 33 "

ini_has() { grep -qxF -- "$1" <(ini_section USA.bmp); }
ini_lacks() { ! ini_has "$1"; }

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
write_calibrated_settings
start_program
show_map_page

click_map 300 300
wait_until "the clicked point in Mercator.ini" ini_has "ListItem03=$CLICKED_LINE"
wait_until "a red dot on the clicked point" map_pixel_is 300 300 "#FF0000"

# Into the list (its first line sits at 16, 104 on the page), down to its last line, Delete.
click_at $((PAGE_X + 16 + 60)) $((PAGE_Y + 104 + 8))
xdotool key End Delete
wait_until "the clicked point deleted from Mercator.ini" ini_lacks "ListItem03=$CLICKED_LINE"
screenshot undo-deleted

xdotool key --clearmodifiers ctrl+z
wait_until "the clicked point back in Mercator.ini" ini_has "ListItem03=$CLICKED_LINE"
ini_has "ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 " || fail "a line was lost"
wait_until "the restored line marked red again" map_pixel_is 300 300 "#FF0000"
screenshot undo-restored
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: a deleted line comes back with Ctrl+Z, in the list, on the map and in the file"
