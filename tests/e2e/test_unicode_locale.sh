#!/usr/bin/env bash
# A user on an ordinary Linux desktop: a decimal-comma locale (LC_ALL=de_DE.UTF-8) and a program
# folder named beyond ASCII. The map comes up calibrated from a settings file written with ".",
# a click is saved (the saved angles now with ","), and a restart comes back calibrated with the
# new line and a place name beyond ASCII intact.
# Usage: bash test_unicode_locale.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

export LC_ALL=de_DE.UTF-8
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || fail "no de_DE.UTF-8 locale: run tools/setup.sh"

LODZ_LINE="Łódź;   51 46  0 ;   19 27  0 "
CLICKED_LINE="Clicked point;   38 10 11 ;  -104 52 33 "
REPLAYED_LINE="Clicked point;   48 10  0 ;  -124 44  0 "

ini_has() { grep -qxF -- "$1" <(ini_section USA.bmp); }

make_program_folder "$1" "Karten josé/Москва 地図"
make_test_map "$PROGRAM_DIR/USA.bmp"
printf '%s\r\n' "[USA.bmp]" "Sname1=Cape Alava, WA" "Latitude1=48.1666666666667" \
    "Longitude1=-124.733333333333" "Y1=60" "X1=40" "Sname2=Ballast Key, FL" \
    "Latitude2=24.5208333333333" "Longitude2=-81.9636111111111" "Y2=580" "X2=600" \
    "ListItem01=$LODZ_LINE" >"$PROGRAM_DIR/Mercator.ini"

start_program
show_map_page
screenshot unicode-start
wait_until "scale point 1 marked (the map calibrated at start)" map_pixel_is 40 60 "#000000"
wait_until "scale point 2 marked (the map calibrated at start)" map_pixel_is 600 580 "#000000"

click_map 300 300
wait_until "the clicked point in Mercator.ini" ini_has "ListItem02=$CLICKED_LINE"
wait_until "a red dot on the clicked point" map_pixel_is 300 300 "#FF0000"
ini_has "Latitude1=48,1666666666667" || fail "the save did not write the locale's decimal comma"
ini_has "Longitude2=-81,9636111111111" || fail "the save lost scale point 2's longitude"
ini_has "ListItem01=$LODZ_LINE" || fail "the place name beyond ASCII did not survive the save"
screenshot unicode-clicked

stop_program
before_restart=$(cat "$PROGRAM_DIR/Mercator.ini")
start_program
show_map_page
screenshot unicode-restarted
wait_until "scale point 1 marked after the restart" map_pixel_is 40 60 "#000000"
wait_until "scale point 2 marked after the restart" map_pixel_is 600 580 "#000000"
[[ "$(cat "$PROGRAM_DIR/Mercator.ini")" == "$before_restart" ]] || fail "loading the map saved"
# Calibrated without a click: the first click is a "Clicked point", not a scale point.
click_map 40 60
wait_until "a clicked point after the restart" ini_has "ListItem03=$REPLAYED_LINE"
ini_has "ListItem02=$CLICKED_LINE" || fail "the first clicked point was lost at the restart"
screenshot unicode-restarted-clicked
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: calibrated under de_DE.UTF-8 in a folder named beyond ASCII, saved, calibrated again"
