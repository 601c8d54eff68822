#!/usr/bin/env bash
# A user calibrates a new map and uses it, and the calibration survives a restart.
# In an empty program folder with a test map of ours as USA.bmp: define both scale points through
# "Change Name or  Lat/Long", click them on the map, click a third place, and find the expected
# section in Mercator.ini; then start again and find the map calibrated without a click.
# Usage: bash test_calibrate.sh <path-to-quillmap> <test data dir>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

# The scale points, their clicks and the third click reproduce a worked calibration whose results
# are known independently: Cape Alava at (40, 60), Ballast Key at (600, 580), and the click at
# (300, 300) lies at 38 10 11 N, 104 52 33 W.
POINT1=("Cape Alava, WA" "48 10 N" "124 44 W")
POINT2=("Ballast Key, FL" "24 31 15 N" "81 57 49 W")
CLICKED_LINE="Clicked point;   38 10 11 ;  -104 52 33 "
# A click on scale point 1's own pixel after the restart gives back its angles.
REPLAYED_LINE="Clicked point;   48 10  0 ;  -124 44  0 "

EXPECTED_SECTION=$(LC_ALL=C sort <<'INI'
Sname1=Cape Alava, WA
Latitude1=48.1666666666667
Longitude1=-124.733333333333
X1=40
Y1=60
Sname2=Ballast Key, FL
Latitude2=24.5208333333333
Longitude2=-81.9636111111111
X2=600
Y2=580
BitmapWidth=638
BitmapHeight=649
ListItem01=Clicked point;   38 10 11 ;  -104 52 33 
INI
)

ini_has() { grep -qxF -- "$1" <(ini_section USA.bmp); }

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
start_program
show_map_page
screenshot new-map
[[ ! -s "$PROGRAM_DIR/Mercator.ini" ]] || fail "a new map wrote settings before any change"

# "Change Name or  Lat/Long" (192, 16 in the group box at 0, 464 on the page; 177 x 25).
click_at $((PAGE_X + 192 + 88)) $((PAGE_Y + 464 + 16 + 12))
fill_dialog "Scale point 1" "${POINT1[@]}"
fill_dialog "Scale point 2" "${POINT2[@]}"
[[ ! -s "$PROGRAM_DIR/Mercator.ini" ]] || fail "defining the scale points saved before a click"
screenshot scale-points-defined

click_map 40 60
wait_until "scale point 1's click in Mercator.ini" ini_has "X1=40"
wait_until "a black dot on scale point 1" map_pixel_is 40 60 "#000000"
click_map 600 580
wait_until "scale point 2's click in Mercator.ini" ini_has "X2=600"
click_map 300 300
wait_until "the clicked point in Mercator.ini" ini_has "ListItem01=$CLICKED_LINE"
wait_until "a red dot on the clicked point" map_pixel_is 300 300 "#FF0000"
screenshot calibrated

actual=$(ini_section USA.bmp)
if [[ "$actual" != "$EXPECTED_SECTION" ]]; then
    diff <(echo "$EXPECTED_SECTION") <(echo "$actual") >&2 || true
    fail "the [USA.bmp] section differs from the expected one (< expected, > actual)"
fi

# Quit (nothing is saved at exit) and start again: the stored clicks are replayed at once.
stop_program
before_restart=$(cat "$PROGRAM_DIR/Mercator.ini")
start_program
show_map_page
screenshot restarted
wait_until "scale point 1 marked after the restart" map_pixel_is 40 60 "#000000"
wait_until "scale point 2 marked after the restart" map_pixel_is 600 580 "#000000"
[[ "$(cat "$PROGRAM_DIR/Mercator.ini")" == "$before_restart" ]] || fail "loading the map saved"

# Calibrated without a click: the first click is already a "Clicked point", not a scale point.
click_map 40 60
wait_until "a clicked point after the restart" ini_has "ListItem02=$REPLAYED_LINE"
ini_has "ListItem01=$CLICKED_LINE" || fail "the first clicked point was lost at the restart"
wait_until "a red dot on the new clicked point" map_pixel_is 40 60 "#FF0000"
screenshot restarted-clicked
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: calibrated through the dialogs and clicks, saved exactly, calibrated again at start"
