#!/usr/bin/env bash
# The program on a 1366 x 768 laptop screen under openbox, as a new user would meet it: the
# window starts maximised (its design is taller than the screen) with its title bar, menus and
# status bar on the screen, stays on it when restored and maximised again, and the map takes a
# click from the mouse and one from the keyboard (the map focused, arrows, Enter), the same
# line for the same pixel. Rescale asks first; answered Yes it forgets the calibration, and
# Ctrl+Z gives it back with the settings file as it was.
# Usage: bash test_laptop_screen.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
E2E_SCREEN="1366x768x24"
e2e_under_xvfb "$@"
command -v xprop >/dev/null || fail "xprop is not installed"
command -v xwininfo >/dev/null || fail "xwininfo is not installed"
SCREEN_W=1366
SCREEN_H=768

CLICKED_LINE="Clicked point;   38 10 11 ;  -104 52 33 "  # map pixel (300, 300)

ini_has() { grep -qxF -- "$1" <(ini_section USA.bmp); }
ini_line() { ini_section USA.bmp | sed -n "s/^ListItem$1=//p"; }
ini_line_is_new() { [[ -n "$(ini_line "$1")" ]]; }

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
write_calibrated_settings

start_window_manager

maximised() {
    local state
    state=$(xprop -id "$WINDOW" _NET_WM_STATE 2>/dev/null) || return 1
    [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}
not_maximised() { ! maximised; }
no_window_id() { ! program_windows | grep -qx "$1"; }

# The window with its frame (title bar and borders) lies on the screen; prints why not.
on_screen() {
    local x y w h left right top bottom
    # xwininfo, as xdotool's position of a framed window counts the frame twice.
    read -r x y w h < <(xwininfo -id "$WINDOW" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }') || return 1
    read -r left right top bottom < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS |
        sed -nE 's/.*= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+).*/\1 \2 \3 \4/p') || return 1
    if ((x - left < 0 || y - top < 0 || x + w + right > SCREEN_W || y + h + bottom > SCREEN_H)); then
        echo "window ${w}x${h} at $x,$y (frame $left $right $top $bottom) leaves the screen" >&2
        return 1
    fi
}

# Maximised, the window takes the screen but for its frame.
window_fills_screen() {
    local w h
    read -r w h < <(window_size "$WINDOW") || return 1
    ((w >= SCREEN_W - 20 && h >= SCREEN_H - 60))
}

start_program
wait_until "the window to start maximised" maximised
wait_until "the maximised window to fill the screen" window_fills_screen
on_screen || fail "the maximised window is not whole on the screen"
screenshot laptop-start

# Restored it still fits the screen; maximised again it fills it.
wmctrl -i -r "$WINDOW" -b remove,maximized_vert,maximized_horz
wait_until "the window restored" not_maximised
wait_until "the restored window on the screen" on_screen
screenshot laptop-restored
wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
wait_until "the window maximised again" maximised
wait_until "the maximised window to fill the screen" window_fills_screen
wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
show_map_page
screenshot laptop-map

# A mouse click on pixel (300, 300): the line in the file, the red dot on the screen.
click_map 300 300
wait_until "the clicked point in Mercator.ini" ini_has "ListItem03=$CLICKED_LINE"
wait_until "a red dot on the clicked point" map_pixel_is 300 300 "#FF0000"

# The keyboard goes on from the pixel clicked: ten to the right (Shift), three down, Enter.
xdotool key --clearmodifiers shift+Right Down Down Down Return
wait_until "the keyboard's click in Mercator.ini" ini_line_is_new 04
keyboard_line=$(ini_line 04)
[[ "$keyboard_line" != "$(ini_line 03)" ]] || fail "the keyboard clicked the same pixel again"
wait_until "a red dot on the keyboard's pixel" map_pixel_is 310 303 "#FF0000"
wait_until "the mouse's pixel turned black" map_pixel_is 300 300 "#000000"
screenshot laptop-keyboard-click
# A mouse click on the same pixel gives the same line.
click_map 310 303
wait_until "the mouse's click on the keyboard's pixel" ini_line_is_new 05
[[ "$(ini_line 05)" == "$keyboard_line" ]] ||
    fail "keyboard and mouse give different lines: '$keyboard_line', '$(ini_line 05)'"

# Rescale asks first, No the default; answered Yes it forgets the calibration.
before="$PROGRAM_DIR/before-rescale.ini"
cp "$PROGRAM_DIR/Mercator.ini" "$before"
question_shown() {
    local id
    for id in $(program_windows); do
        [[ "$id" != "$WINDOW" ]] && QUESTION=$id && return 0
    done
    return 1
}
# The status caption above the list (designed at 16, 8, 329 x 57 on the page), as shown now.
caption_shot() {
    local shot
    shot=$(mktemp /tmp/quillmap-shot.XXXXXX.png)
    import -window root "$shot"
    convert "$shot" -crop "329x57+$((PAGE_X + 16))+$((PAGE_Y + 8))" +repage "$1"
    rm -f "$shot"
}
calibrated_caption="$PROGRAM_DIR/calibrated-caption.png"
caption_shot "$calibrated_caption"
caption_is_calibrated() {
    local now="$PROGRAM_DIR/caption-now.png"
    caption_shot "$now"
    [[ "$(compare -metric AE "$calibrated_caption" "$now" null: 2>&1)" == "0" ]]
}
caption_changed() { ! caption_is_calibrated; }
wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
xdotool key --clearmodifiers ctrl+r
wait_until "Rescale's question" question_shown
wait_for_keyboard "$QUESTION" "Rescale's question"
screenshot laptop-rescale-question
cmp -s "$before" "$PROGRAM_DIR/Mercator.ini" || fail "the question changed the file"
xdotool key --clearmodifiers y
wait_until "the question answered" no_window_id "$QUESTION"
# The reloaded map shows no marks; nothing is written until a scale point is clicked.
wait_until "the keyboard's mark cleared" map_pixel_is 310 303 "#FFFFFF"
wait_until "the mouse's mark cleared" map_pixel_is 300 300 "#FFFFFF"
wait_until "the caption asking for scale point 1" caption_changed
cmp -s "$before" "$PROGRAM_DIR/Mercator.ini" || fail "Rescale wrote the file before a scale point"
screenshot laptop-rescaled

# Undo gives the calibration back: the file is as it was, and a click on the map is a place
# again, at the same angles as before, not a scale point.
wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
xdotool key --clearmodifiers ctrl+z
wait_until "the calibrated map's caption back" caption_is_calibrated
cmp -s "$before" "$PROGRAM_DIR/Mercator.ini" || fail "Undo changed the file"
click_map 300 300
wait_until "a click after Undo in Mercator.ini" ini_line_is_new 06
[[ "$(ini_line 06)" == "$CLICKED_LINE" ]] ||
    fail "after Undo the click gives '$(ini_line 06)', before Rescale '$CLICKED_LINE'"
screenshot laptop-undone
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: on a 1366 x 768 screen the window fits, takes mouse and keyboard clicks, and Rescale is undone"
