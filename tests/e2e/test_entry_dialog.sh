#!/usr/bin/env bash
# The location entry dialog as a window of the desktop, with and without a window manager.
# Without one: after the messages of a rejected latitude, the keyboard is back in the dialog, so
# the corrected latitude typed next is taken and the place is added. Under a window manager
# (openbox): the dialog offers neither minimise nor maximise, only what a fixed dialog has, and
# a request to minimise it is refused.
# Usage: bash test_entry_dialog.sh <path-to-quillmap> <test data dir>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

TITLE="Enter information for new Location List entry"
PLACE_LINE="Four Corners;   36 59 56 ;  -109  2 42 "

# The test map calibrated as in the calibration test, with no list lines yet.
write_calibrated_settings() {
    printf '%s\r\n' "[USA.bmp]" "Sname1=Cape Alava, WA" "Latitude1=48.1666666666667" \
        "Longitude1=-124.733333333333" "Y1=60" "X1=40" "Sname2=Ballast Key, FL" \
        "Latitude2=24.5208333333333" "Longitude2=-81.9636111111111" "Y2=580" "X2=600" \
        >"$PROGRAM_DIR/Mercator.ini"
}

open_entry_dialog() {
    # "Add a location" (24, 336 on the page; 145 x 25).
    click_at $((PAGE_X + 24 + 72)) $((PAGE_Y + 336 + 12))
    wait_until "the dialog \"$TITLE\"" have_window "$TITLE"
    wait_for_keyboard "$(visible_window "$TITLE")" "the dialog"
}

message_boxes() {  # the ids of the visible message boxes: small windows titled as the program
    local id width
    for id in $(xdotool search --onlyvisible --name "^Quillmap\$" 2>/dev/null); do
        read -r width _ < <(window_size "$id")
        ((width < 800)) && echo "$id"
    done
    return 0
}
some_message_box() { [[ -n "$(message_boxes)" ]]; }
box_gone() { ! message_boxes | grep -qx "$1"; }
ini_has() { grep -qxF -- "$1" <(ini_section USA.bmp); }

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
write_calibrated_settings

# --- Without a window manager.
start_program
show_map_page
open_entry_dialog
type_over "Four Corners"
xdotool key Tab
type_over "abc"
xdotool key Tab
type_over "109 2 42 W"
# OK (282, 356 in the dialog; 75 x 25), clicked.
eval "$(xdotool getwindowgeometry --shell "$(visible_window "$TITLE")")"
click_at $((X + 282 + 37)) $((Y + 356 + 12))
# Two boxes, one after the other: the parser's message, closed with Enter, then the dialog's own,
# closed with a click on its OK button (at the box's bottom right).
for box in "the parser's message" "Latitude is invalid angle"; do
    wait_until "the box with $box" some_message_box
    BOX=$(message_boxes | head -n 1)
    wait_for_keyboard "$BOX" "the box with $box"
    screenshot "entry-dialog-box"
    if [[ "$box" != "the parser's message" ]]; then
        eval "$(xdotool getwindowgeometry --shell "$BOX")"
        click_at $((X + WIDTH - 40)) $((Y + HEIGHT - 22))
    else
        xdotool key Return
    fi
    wait_until "the box with $box to close" box_gone "$BOX"
done
have_window "$TITLE" || fail "the dialog closed after a rejected latitude"
# The keyboard is back in the dialog, on the OK button that was clicked: Shift+Tab twice goes
# back over the longitude to the latitude; put it right and confirm.
xdotool key shift+Tab shift+Tab
type_over "36 59 56 N"
xdotool key Return
wait_until "the dialog to close after the corrected latitude" no_window "$TITLE"
wait_until "the place in Mercator.ini" ini_has "ListItem01=$PLACE_LINE"
stop_program

# --- Under a window manager.
start_window_manager
write_calibrated_settings
start_program
show_map_page
open_entry_dialog
DIALOG=$(visible_window "$TITLE")
screenshot entry-dialog-under-openbox
# What the dialog asks of any window manager: a toolbar window first (openbox, for one, offers
# minimise on every dialog, but on no toolbar window), a dialog after it; and the Motif hints
# that window managers read for their buttons: a title and a close box, no minimise, maximise or
# resize (flags 0x3; functions move, close; decorations border, title, menu).
types=$(xprop -id "$DIALOG" _NET_WM_WINDOW_TYPE)
echo "$types"
[[ "$types" == *"= _NET_WM_WINDOW_TYPE_TOOLBAR, _NET_WM_WINDOW_TYPE_DIALOG" ]] ||
    fail "the dialog asks for another window type: $types"
hints=$(xprop -id "$DIALOG" _MOTIF_WM_HINTS)
echo "$hints"
[[ "$hints" == *"= 0x3, 0x24, 0x1a,"* ]] || fail "the dialog asks for other buttons: $hints"
# What openbox grants: close and move, no minimise, maximise or resize.
actions=$(xprop -id "$DIALOG" _NET_WM_ALLOWED_ACTIONS)
echo "$actions"
for action in CLOSE MOVE; do
    [[ "$actions" == *_NET_WM_ACTION_$action* ]] || fail "the dialog does not allow $action: $actions"
done
for action in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    [[ "$actions" != *_NET_WM_ACTION_$action* ]] || fail "the dialog allows $action: $actions"
done
# A request to minimise it (as a task bar or a key binding would send) is refused. The window
# manager handles requests in the order they come, so once a later request (keep above) has
# taken effect, the first has been dealt with: the dialog must still be there, not iconified.
xdotool windowminimize "$DIALOG"
wmctrl -i -r "$DIALOG" -b add,above
above() { xprop -id "$DIALOG" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wait_until "the window manager to handle the requests" above
wm_state=$(xprop -id "$DIALOG" WM_STATE)
[[ "$wm_state" == *"window state: Normal"* ]] || fail "the dialog was minimised: $wm_state"
[[ "$(xprop -id "$DIALOG" _NET_WM_STATE)" != *_NET_WM_STATE_HIDDEN* ]] ||
    fail "the dialog is hidden"
have_window "$TITLE" || fail "the dialog is not on the screen"
have_window "Quillmap" || fail "the main window is not on the screen"
screenshot entry-dialog-minimise-refused
wait_for_keyboard "$DIALOG" "the dialog after the refused minimise"
xdotool key Escape
wait_until "the dialog to close on Esc" no_window "$TITLE"
have_window "Quillmap" || fail "the main window is gone"
echo "PASS: focus back in the dialog after its messages; no minimise or maximise under a window manager"
