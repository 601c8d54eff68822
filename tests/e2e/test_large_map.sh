#!/usr/bin/env bash
# A map far larger than the window, used as a person would under a window manager: the window is
# maximised, the map scrolled with the wheel (Shift+wheel across) to a mark near its bottom-right
# corner, the mark clicked, then the view zoomed in with Ctrl+wheel over the mark and the mark
# clicked again. Each click saves the line of the mark's pixel. Screenshots of the maximised
# window, the scrolled map with its status bar and the zoomed map are saved for a person to see.
# Usage: bash test_large_map.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"
command -v openbox >/dev/null || fail "openbox is not installed"
command -v wmctrl >/dev/null || fail "wmctrl is not installed"

MAP_WIDTH=6400
MAP_HEIGHT=4400
MARK_COLOUR="#FF8000"  # a 9 x 9 square centred on scale point 2's pixel (6200, 4200)
# A click on scale point 2's own pixel gives back its angles, 25 N and 70 W.
MARK_LINE="Clicked point;   25  0  0 ;  -70  0  0 "

make_program_folder "$1"
convert -size "${MAP_WIDTH}x${MAP_HEIGHT}" xc:white \
    -fill "$MARKER_COLOUR" -draw 'rectangle 0,0 3,3' \
    -fill "$MARK_COLOUR" -draw 'rectangle 6196,4196 6204,4204' \
    -fill none -stroke '#3070C0' -draw "rectangle 10,10 $((MAP_WIDTH - 11)),$((MAP_HEIGHT - 11))" \
    BMP3:"$PROGRAM_DIR/USA.bmp"
printf '%s\r\n' "[USA.bmp]" "Sname1=North-west" "Latitude1=50" "Longitude1=-120" "X1=100" \
    "Y1=100" "Sname2=Mark" "Latitude2=25" "Longitude2=-70" "X2=6200" "Y2=4200" \
    >"$PROGRAM_DIR/Mercator.ini"

# box COLOUR: prints "x y width height" of the smallest box around every screen pixel of COLOUR.
box() {
    local shot found
    shot=$(mktemp /tmp/quillmap-shot.XXXXXX.png)
    import -window root "$shot"
    found=$(convert "$shot" -fill black +opaque "$1" -format "%@" info: 2>/dev/null)
    rm -f "$shot"
    [[ "$found" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ && ${BASH_REMATCH[1]} -gt 0 ]] &&
        echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    return 0
}
mark_shown_at_size() {  # the whole mark is on the screen at $1 x $1 screen pixels
    local x y w h
    read -r x y w h < <(box "$MARK_COLOUR") || return 1
    [[ "$w" == "$1" && "$h" == "$1" ]]
}
ini_has() { grep -qF -- "$1" "$PROGRAM_DIR/Mercator.ini"; }

start_window_manager

start_program
wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
screen_width=${E2E_SCREEN%%x*}
window_is_maximised() {
    local width height
    read -r width height < <(window_size "$WINDOW")
    [[ "$width" -ge $((screen_width - 20)) ]]
}
wait_until "the window maximised" window_is_maximised
show_map_page
# The map's frame (its top edge, drawn across the whole view) reaches the screen's right side
# once the view is drawn at the maximised size.
FRAME_COLOUR="#3070C0"
frame_reaches_right() {
    local x w
    read -r x _ w _ < <(box "$FRAME_COLOUR") || return 1
    ((x + w > screen_width - 40))
}
wait_until "the map drawn in the maximised window" frame_reaches_right
screenshot large-map-maximised
[[ -z "$(box "$MARK_COLOUR")" ]] || fail "the mark is shown before the map was scrolled"

# One wheel notch scrolls three lines of 20 pixels: Shift+wheel down goes right.
xdotool mousemove --sync $((MAP_X + 300)) $((MAP_Y + 300))
for _ in $(seq 12); do
    xdotool keydown shift click --repeat 10 --delay 5 5 keyup shift
    xdotool click --repeat 10 --delay 5 5
    [[ -n "$(box "$MARK_COLOUR")" ]] && break
done
for _ in $(seq 12); do
    mark_shown_at_size 9 && break
    xdotool keydown shift click --repeat 10 --delay 5 5 keyup shift
    xdotool click --repeat 10 --delay 5 5
done
wait_until "the whole mark scrolled into view" mark_shown_at_size 9
read -r mark_x mark_y _ _ < <(box "$MARK_COLOUR")
click_at $((mark_x + 4)) $((mark_y + 4))
wait_until "the mark's line in Mercator.ini" ini_has "ListItem01=$MARK_LINE"
screenshot large-map-scrolled-and-clicked

# Ctrl+wheel up zooms in one step (to 200 %) about the cursor: the mark stays under it.
xdotool keydown ctrl click 4 keyup ctrl
wait_until "the mark at 200 %" mark_shown_at_size 18
read -r zoomed_x zoomed_y _ _ < <(box "$MARK_COLOUR")
# Its middle pixel (6200, 4200) is the 2 x 2 square 8 and 9 screen pixels in.
click_at $((zoomed_x + 9)) $((zoomed_y + 9))
wait_until "the zoomed click's line in Mercator.ini" ini_has "ListItem02=$MARK_LINE"
screenshot large-map-zoomed
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: a ${MAP_WIDTH} x ${MAP_HEIGHT} map scrolled with the wheel, clicked, zoomed, clicked"
