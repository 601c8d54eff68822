#!/usr/bin/env bash
# A user measures routes and shows the distortion on the bundled maps, and sees them drawn over
# the map and gone again when cleared. In a program folder with the real USA.bmp, Europe.bmp and
# Canada.bmp (each with a 4 x 4 magenta marker in its top-left corner, by which the test finds
# the map on the screen) and settings that calibrate them: Seattle to Miami on USA.bmp, Lisbon to
# the North Cape on Europe.bmp, and the indicatrices on Canada.bmp. Screenshots of each.
# Usage: bash test_routes.sh <path-to-quillmap> <test data dir>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

DATA_DIR=$(cd "$(dirname "$0")/../../data" && pwd)
# The colours the window draws the routes and the circles in.
GREAT_CIRCLE_COLOUR="#005AE6"
RHUMB_COLOUR="#EB6E00"
INDICATRIX_COLOUR="#9600AA"

# Prints "x y" of the box around the screen pixels within 4 % of colour $1.
find_near_colour() {
    local shot box
    shot=$(mktemp /tmp/quillmap-shot.XXXXXX.png)
    import -window root "$shot"
    box=$(convert "$shot" -fuzz 4% -fill black +opaque "$1" -format "%@" info: 2>/dev/null)
    rm -f "$shot"
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ && ${BASH_REMATCH[1]} -gt 0 ]] &&
        echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
    return 0
}
shown() { [[ -n "$(find_near_colour "$1")" ]]; }
not_shown() { [[ -z "$(find_near_colour "$1")" ]]; }

marked_copy() {  # marked_copy NAME: the bundled map NAME with the marker, into the program folder
    convert "$DATA_DIR/$1" -fill "$MARKER_COLOUR" -draw 'rectangle 0,0 3,3' BMP3:"$PROGRAM_DIR/$1"
}

# Without a window manager nothing gives the keyboard back to the main window after a dialog.
focus_window() { wait_until "the keyboard in the main window" give_keyboard "$WINDOW"; }

# The file name box's completion list may stay open after the dialog and hold the keyboard: Esc
# closes it (and does nothing in the window, where nothing is measured yet). True once no window
# of the program but the main one is shown.
no_list_left() {
    [[ -z "$(program_windows | grep -vx "$WINDOW")" ]] && return 0
    xdotool key Escape
    return 1
}

# The first line of the list (page 16, 104; its first row a few pixels below the top).
click_first_line() { click_at $((PAGE_X + 60)) $((PAGE_Y + 112)); }

# Loads map $1 from the program folder through Load Map (Ctrl+O) and its dialog.
load_map() {
    focus_window
    xdotool key --clearmodifiers ctrl+o
    wait_until "the Load Map dialog" have_window "Open"
    wait_for_keyboard "$(visible_window "Open")" "the Load Map dialog"
    type_over "$PROGRAM_DIR/$1"
    xdotool key Return
    wait_until "the Load Map dialog to close" no_window "Open"
    wait_until "the completion list closed" no_list_left
    focus_window
}

# Measures from the first list line to the second: select the first, Ctrl+M, Down selects the
# second and ends the measure.
measure_first_to_second() {
    click_first_line
    focus_window
    xdotool key --clearmodifiers ctrl+m
    xdotool key Down
    wait_until "the great circle drawn" shown "$GREAT_CIRCLE_COLOUR"
    wait_until "the rhumb line drawn" shown "$RHUMB_COLOUR"
}

clear_measure() {
    focus_window
    xdotool key Escape
    wait_until "the great circle cleared" not_shown "$GREAT_CIRCLE_COLOUR"
    wait_until "the rhumb line cleared" not_shown "$RHUMB_COLOUR"
}

make_program_folder "$1"
for map in USA.bmp Europe.bmp Canada.bmp; do
    marked_copy "$map"
done
# The shipped calibrations of USA.bmp and Europe.bmp with the places of the routes, and Canada.bmp
# calibrated on the two places its rings mark, at the rings' centres.
printf '%s\r\n' \
    '[USA.bmp]' 'Sname1=San Diego, California' 'Latitude1=32.7158333333333' \
    'Longitude1=-117.161111111111' 'Y1=255' 'X1=94' 'Y2=49' 'X2=603' \
    'Sname2=Estcourt Station, Maine' 'Latitude2=47.4608333333333' 'Longitude2=-69.2252777777778' \
    'ListItem01=Seattle, WA; 47 36 22 N; 122 19 55 W' 'ListItem02=Miami, FL; 25 46 30 N; 80 11 30 W' \
    '' '[Europe.bmp]' 'Sname1=Lisbon' 'Latitude1=38.7222222222222' 'Longitude1=-9.13916666666667' \
    'Y1=579' 'X1=145' 'Y2=287' 'X2=393' 'Sname2=Stockholm' 'Latitude2=59.3127777777778' \
    'Longitude2=18.0658333333333' \
    'ListItem01=Lisbon; 38 43 20 N; 9 8 21 W' 'ListItem02=North Cape; 71 10 21 N; 25 47 4 E' \
    '' '[Canada.bmp]' 'Sname1=Yukon-Alaska border at the Arctic coast' 'Latitude1=69.6455555555556' \
    'Longitude1=-141' 'Y1=283' 'X1=28' 'Sname2=Estcourt Station, Maine' \
    'Latitude2=47.4608333333333' 'Longitude2=-69.2252777777778' 'Y2=587' 'X2=520' \
    >"$PROGRAM_DIR/Mercator.ini"
cp "$PROGRAM_DIR/Mercator.ini" "$PROGRAM_DIR/Mercator.ini.before"

start_program
show_map_page
not_shown "$GREAT_CIRCLE_COLOUR" || fail "the route colour is on the screen before any measure"
measure_first_to_second
screenshot routes-usa
clear_measure

load_map Europe.bmp
show_map_page
measure_first_to_second
screenshot routes-europe
clear_measure

load_map Canada.bmp
show_map_page
focus_window
xdotool key --clearmodifiers ctrl+t
wait_until "the indicatrices drawn" shown "$INDICATRIX_COLOUR"
screenshot indicatrices-canada
focus_window
xdotool key --clearmodifiers ctrl+t
wait_until "the indicatrices cleared" not_shown "$INDICATRIX_COLOUR"

# Measuring and drawing saved nothing: selections and overlays do not touch the settings.
cmp -s "$PROGRAM_DIR/Mercator.ini" "$PROGRAM_DIR/Mercator.ini.before" ||
    fail "the settings file changed"
echo "PASS"
