#!/usr/bin/env bash
# A user exports a map's places and imports them into another map, through the File menu.
# USA.bmp (a test map of ours) is calibrated with three places; Other.bmp is calibrated on the
# same scale points with no place. File > Export Places as CSV writes the places; Load Map opens
# Other.bmp; File > Import Places adds them there, with the same lines, saved in one go; File >
# Export World File writes the world file beside the bitmap.
# Usage: bash test_exchange.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

CALIBRATION='Sname1=Cape Alava, WA
Latitude1=48.1666666666667
Longitude1=-124.733333333333
Y1=60
X1=40
Sname2=Ballast Key, FL
Latitude2=24.5208333333333
Longitude2=-81.9636111111111
Y2=580
X2=600'
LINES='ListItem01=Four Corners;   36 59 56 ;  -109  2 42 
ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 
ListItem03=Clicked point;   38 10 11 ;  -104 52 33 '

# Chooses a File menu item with the keyboard (Alt+F, then its mnemonic $1) and waits until
# `condition` (the rest of the arguments) holds: without a window manager nothing hands the
# keyboard back to the main window after a dialog, so the window is given it first.
file_menu() {
    local key=$1
    shift
    wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
    xdotool key --clearmodifiers alt+f
    wait_until "the File menu" menus_open 1
    xdotool key --clearmodifiers "$key"
    wait_until "File menu item '$key' to lead to: $*" "$@"
}

# The program's message box has the program's title too; it is the second such window.
message_box() { xdotool search --onlyvisible --name '^Quillmap$' 2>/dev/null | grep -vx "$WINDOW" | head -n 1; }
have_box() { [[ -n "$(message_box)" ]]; }
no_box() { [[ -z "$(message_box)" ]]; }
# Waits for the message box, checks that it says $1, takes screenshot $2 and closes it with OK.
close_box() {
    wait_until "a message box saying $1" have_box
    local box
    box=$(message_box)
    screenshot "$2"
    wait_until "the keyboard in the message box" give_keyboard "$box"
    xdotool key Return
    wait_until "the message box to close" no_box
}

# Chooses File > item (mnemonic $1), waits for the file dialog titled $2 and confirms the file $3
# typed into its name box.
file_menu_dialog() {
    file_menu "$1" have_window "$2"
    wait_for_keyboard "$(visible_window "$2")" "the dialog \"$2\""
    type_over "$3"
    screenshot "dialog-${2// /-}"
    xdotool key Return
    wait_until "the dialog \"$2\" to close" no_window "$2"
}

section_lines() { ini_section "$1" | grep '^ListItem' || true; }
has_lines() { [[ "$(section_lines "$1")" == "$(LC_ALL=C sort <<<"$LINES")" ]]; }

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
make_test_map "$PROGRAM_DIR/Other.bmp"
printf '[USA.bmp]\n%s\n%s\n\n[Other.bmp]\n%s\n' "$CALIBRATION" "$LINES" "$CALIBRATION" \
    >"$PROGRAM_DIR/Mercator.ini"
start_program
show_map_page
screenshot exchange-start

file_menu_dialog c "Export Places as CSV" "$PROGRAM_DIR/usa.csv"
close_box "3 places written" exchange-exported
test -s "$PROGRAM_DIR/usa.csv" || fail "no usa.csv"
grep -qF 'Four Corners,36.99888888888889,-109.045,  36 59 56 , -109  2 42 ,' "$PROGRAM_DIR/usa.csv" ||
    fail "usa.csv lacks Four Corners: $(cat "$PROGRAM_DIR/usa.csv")"
[[ $(wc -l <"$PROGRAM_DIR/usa.csv") -eq 4 ]] || fail "usa.csv is not a header and three places"

file_menu_dialog l "Open" "$PROGRAM_DIR/Other.bmp"
[[ -z "$(section_lines Other.bmp)" ]] || fail "Other.bmp has places before the import"
before=$(ini_section USA.bmp)

file_menu_dialog i "Import Places" "$PROGRAM_DIR/usa.csv"
close_box "3 places imported" exchange-imported
has_lines Other.bmp || fail "[Other.bmp] does not hold the imported lines: $(section_lines Other.bmp)"
[[ "$(ini_section USA.bmp)" == "$before" ]] || fail "the import changed [USA.bmp]"

# The world file beside the bitmap (its folder is writable): no dialog.
file_menu w have_box
close_box "the world file written" exchange-world-file
test -s "$PROGRAM_DIR/Other.bpw" || fail "no Other.bpw"
[[ $(wc -l <"$PROGRAM_DIR/Other.bpw") -eq 6 ]] || fail "Other.bpw is not six lines"
test -s "$PROGRAM_DIR/Other.prj" || fail "no Other.prj"
test -s "$PROGRAM_DIR/Other.bmp.aux.xml" || fail "no Other.bmp.aux.xml"
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: places exported to CSV, imported into another map, world file written"
