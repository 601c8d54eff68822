#!/usr/bin/env bash
# A user calibrates a scan that was turned: the bundled USA map turned by 1 degree, its scale
# points where the turned map has them, four control points added through Tools > Add control
# point (typed in the entry dialog, then clicked), the conformal fit chosen in the Control points
# window; a click on Four Corners' pixel then reads the place that lies there to within a pixel.
# Usage: bash test_control_points.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

DATA="$(cd "$(dirname "$0")/../../data" && pwd)"
TOOL="$(dirname "$1")/quillmap-tool"
[[ -x "$TOOL" ]] || fail "no quillmap-tool next to $1"
TURN=1  # degrees, clockwise on the screen

make_program_folder "$1"
# Turned about the map's centre, keeping its size, so that where each place lies on it follows
# from the bundled calibration alone; a magenta corner lets the test find the map on the screen.
convert "$DATA/USA.bmp" -virtual-pixel White -background white -distort SRT "$TURN" \
    -fill "$MARKER_COLOUR" -draw 'rectangle 0,0 3,3' BMP3:"$PROGRAM_DIR/USA.bmp"
read -r WIDTH HEIGHT < <(identify -format '%w %h\n' "$PROGRAM_DIR/USA.bmp")

# Program coordinates on the bundled (unturned) map of "LAT LON" lines, one "X Y" a line.
unturned_pixels() { "$TOOL" convert --settings "$DATA/Mercator.ini" --inverse USA.bmp -; }
# Program coordinates turned (to "X Y" with 3 decimals) or turned back. Pixel (x, y)'s centre
# lies at x + 0.5, y + 0.5 of the image's continuous coordinates, whose centre the turn keeps.
turn() {  # turn SIGN: 1 turns, -1 turns back
    awk -v sign="$1" -v turn="$TURN" -v w="$WIDTH" -v h="$HEIGHT" '{
        a = sign * turn * atan2(0, -1) / 180; cx = w / 2; cy = h / 2
        dx = $1 + 0.5 - cx; dy = $2 + 0.5 - cy
        printf "%.3f %.3f\n", cx + dx * cos(a) - dy * sin(a) - 0.5, cy + dx * sin(a) + dy * cos(a) - 0.5
    }'
}
rounded() { awk '{ printf "%d %d\n", int($1 + 0.5), int($2 + 0.5) }'; }

# The scale points of the bundled map, clicked where the turned map shows them.
read -r SX1 SY1 < <(echo "94 255" | turn 1 | rounded)
read -r SX2 SY2 < <(echo "603 49" | turn 1 | rounded)
printf '%s\r\n' "[USA.bmp]" "Sname1=San Diego, California" "Latitude1=32.7158333333333" \
    "Longitude1=-117.161111111111" "Y1=$SY1" "X1=$SX1" "Sname2=Estcourt Station, Maine" \
    "Latitude2=47.4608333333333" "Longitude2=-69.2252777777778" "Y2=$SY2" "X2=$SX2" \
    >"$PROGRAM_DIR/Mercator.ini"

CONTROLS=(
    "Cape Alava, WA|48 10 N|124 44 W|48.1666666667 -124.7333333333"
    "Ballast Key, FL|24 31 15 N|81 57 49 W|24.5208333333 -81.9636111111"
    "Brownsville, TX|25 54 6 N|97 29 51 W|25.9016666667 -97.4975"
    "Lake of the Woods, MN|49 23 3 N|95 9 12 W|49.3841666667 -95.1533333333"
)
FOUR_CORNERS="36.9988888889 -109.045"

ini_has_prefix() { grep -q -- "^$1" <(ini_section USA.bmp); }

start_program
show_map_page
screenshot control-points-start

n=0
for control in "${CONTROLS[@]}"; do
    IFS='|' read -r name latitude longitude degrees <<<"$control"
    read -r x y < <(echo "$degrees" | unturned_pixels | turn 1 | rounded)
    n=$((n + 1))
    wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
    xdotool key --clearmodifiers ctrl+k
    fill_dialog "Add control point" "$name" "$latitude" "$longitude"
    click_map "$x" "$y"
    wait_until "control point $n in Mercator.ini" ini_has_prefix "Control0$n=$name; "
done

# The Control points window, and the conformal fit chosen in it (Alt+A: its transform box).
wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
xdotool key --clearmodifiers ctrl+shift+k
wait_until "the Control points window" have_window "Control points"
wait_until "the keyboard in the Control points window" give_keyboard "$(visible_window "Control points")"
xdotool key --clearmodifiers alt+a Down
wait_until "the conformal fit in Mercator.ini" ini_has_prefix "Fit=conformal"
show_map_page
screenshot control-points-window

# Four Corners' pixel on the turned map, clicked: the place read there.
read -r fx fy < <(echo "$FOUR_CORNERS" | unturned_pixels | turn 1 | rounded)
click_map "$fx" "$fy"
wait_until "the clicked point in Mercator.ini" ini_has_prefix "ListItem01=Clicked point;"
screenshot control-points-clicked
read_line=$(ini_section USA.bmp | sed -n 's/^ListItem01=Clicked point;//p')
angles=$(echo "$read_line" | xargs)  # "LAT ; LON" as the line writes them

# On the unturned map: where the place read lies, where the clicked pixel's centre lies, and
# where Four Corners lies.
read -r rx ry < <(echo "$angles" | unturned_pixels)
read -r px py < <(echo "$fx $fy" | turn -1)
read -r cx cy < <(echo "$FOUR_CORNERS" | unturned_pixels)
distance() { awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN { printf "%.3f", sqrt((a - c) ^ 2 + (b - d) ^ 2) }'; }
off_pixel=$(distance "$rx" "$ry" "$px" "$py")
off_place=$(distance "$rx" "$ry" "$cx" "$cy")
echo "read $angles: $off_pixel px from the clicked pixel's place, $off_place px from Four Corners"
awk -v d="$off_pixel" 'BEGIN { exit !(d <= 1) }' ||
    fail "the place read is $off_pixel px from the place at the clicked pixel"
# The clicked pixel holds Four Corners: its centre is at most half a diagonal away.
awk -v d="$off_place" 'BEGIN { exit !(d <= 1 + sqrt(0.5)) }' ||
    fail "the place read is $off_place px from Four Corners"
stop_program
echo "PASS"
