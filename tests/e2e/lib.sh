# Shared steps of the end-to-end tests: a private program folder, the real program started in it
# under Xvfb, bounded waits, screenshots, and finding places on the screen by colour.
# Sourced by the test_*.sh scripts, which are run as: bash script <path-to-quillmap> <data dir>.

E2E_SCREEN="1280x1024x24"
E2E_SERVER_ARGS=${E2E_SERVER_ARGS:-}  # more Xvfb options, e.g. -ac for a client of another user
E2E_TIMEOUT=${E2E_TIMEOUT:-60}  # seconds for any single wait: generous, it only ends a wait that never ends
SHOTS=${QUILLMAP_SCREENSHOTS:-/tmp}
APP_PID=""
WM_PID=""
WM_LOG=""
PROGRAM_DIR=""
PROGRAM_ROOT=""  # the temporary folder that holds PROGRAM_DIR

# Re-runs the calling script inside its own X server, once. Runs started at the same moment
# must not share a display: Xvfb's own lock on a display number races when servers start
# together (12 `xvfb-run -a -n 940` started at once gave three numbers twice), and a shared
# display's server goes away under the other run. So a run first claims a number for itself
# with mkdir, which only one process can win, then starts Xvfb there (a server of another
# program on that number makes Xvfb fail, and the next number is tried).
e2e_under_xvfb() {
    local tool
    for tool in Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
    done
    if [[ -n "${QUILLMAP_E2E_INNER:-}" ]]; then
        return 0
    fi
    local claim="" server="" number status=0
    trap '[[ -z "$server" ]] || kill "$server" 2>/dev/null || true; [[ -z "$claim" ]] || rm -rf "$claim"' EXIT
    trap 'exit 130' INT TERM
    for ((k = 0; k < 800; ++k)); do
        number=$((100 + ($$ + k) % 800))
        mkdir "/tmp/quillmap-display-$number" 2>/dev/null || continue
        claim="/tmp/quillmap-display-$number"
        # shellcheck disable=SC2086  # the extra options are words of their own
        # The server itself writes its number to the file once it listens (-displayfd). Without
        # -noreset it would reset whenever its last client leaves, as when a test stops the
        # program before starting it (or openbox) again, and a client connecting during the reset
        # is refused: Qt then aborts, openbox exits. With -audit 2 it logs each client it lets in
        # or refuses, which a failed run prints.
        Xvfb ":$number" -displayfd 3 -noreset -nolisten tcp -audit 2 -screen 0 "$E2E_SCREEN" $E2E_SERVER_ARGS \
            3>"$claim/ready" 2>"$claim/server.log" &
        server=$!
        wait_until "the X server on :$number to start or give up" server_ready_or_gone
        if grep -q . "$claim/ready"; then
            break
        fi
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=""
        rm -rf "$claim"
        claim=""
    done
    [[ -n "$server" ]] || { echo "FAIL: no X server could be started" >&2; exit 1; }
    # The number is reported once the server listens; its first client is let in once it has
    # set up its screen.
    wait_until "the X server on :$number to let a client in" client_let_in
    QUILLMAP_E2E_INNER=1 DISPLAY=":$number" bash "$0" "$@" || status=$?
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
    if ((status != 0)) && [[ -s "$claim/server.log" ]]; then
        echo "--- X server :$number output:" >&2
        cat "$claim/server.log" >&2
    fi
    exit "$status"
}

# For e2e_under_xvfb's waits (its locals are seen here): the server has written its number,
# which it does once it listens, or it has exited (its number is taken by a server of another
# program); the server lets a client in, which it does once it has set up its screen.
server_ready_or_gone() { grep -q . "$claim/ready" || ! kill -0 "$server" 2>/dev/null; }
client_let_in() { DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; }

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$WM_LOG" && -f "$WM_LOG" ]]; then
        echo "--- window manager output (pid $WM_PID, $(wm_state)):" >&2
        cat "$WM_LOG" >&2
    fi
    if [[ -n "$PROGRAM_DIR" && -f "$PROGRAM_DIR/quillmap.log" ]]; then
        echo "--- program output:" >&2
        cat "$PROGRAM_DIR/quillmap.log" >&2
    fi
    if [[ -n "$PROGRAM_DIR" && -f "$PROGRAM_DIR/Mercator.ini" ]]; then
        echo "--- Mercator.ini:" >&2
        cat "$PROGRAM_DIR/Mercator.ini" >&2
    fi
    exit 1
}

stop_program() {
    if [[ -n "$APP_PID" ]] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$APP_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$APP_PID" 2>/dev/null || true
    fi
    APP_PID=""
}

e2e_cleanup() {
    stop_program
    if [[ -n "$WM_PID" ]]; then
        kill "$WM_PID" 2>/dev/null || true
        WM_PID=""
    fi
    if [[ -n "$WM_LOG" ]]; then
        rm -f "$WM_LOG"
    fi
    # The folder make_program_folder made, or the one a test made itself in PROGRAM_DIR. As the
    # EXIT trap's last command it must succeed, or the test's status would be lost.
    local folder=${PROGRAM_ROOT:-$PROGRAM_DIR}
    if [[ -n "$folder" ]]; then
        rm -rf "$folder"
    fi
    return 0
}

# A fresh program folder holding a copy of the binary: the program keeps Mercator.ini next to its
# executable, so the test owns everything the program reads and writes. An optional second
# argument names the program folder inside the temporary one (any characters the file system
# takes).
make_program_folder() {
    local binary=$1
    [[ -x "$binary" ]] || fail "no program at $binary"
    PROGRAM_ROOT=$(mktemp -d /tmp/quillmap-e2e.XXXXXX)
    trap e2e_cleanup EXIT
    PROGRAM_DIR="$PROGRAM_ROOT${2:+/$2}"
    mkdir -p "$PROGRAM_DIR"
    cp "$binary" "$PROGRAM_DIR/quillmap"
}

# Polls `condition` (a command) every 0.1 s until it succeeds; fails with `what` after the timeout.
wait_until() {
    local what=$1
    shift
    local tries=$((E2E_TIMEOUT * 10))
    for _ in $(seq "$tries"); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    fail "timed out after ${E2E_TIMEOUT}s waiting for $what"
}

visible_window() {  # prints the id of the visible window whose whole title is $1
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

have_window() { [[ -n "$(visible_window "$1")" ]]; }
no_window() { [[ -z "$(visible_window "$1")" ]]; }

# The ids of the program's visible windows: its main window, dialogs, boxes, open menus and
# lists (all of its windows have its class).
program_windows() { xdotool search --onlyvisible --class '^quillmap$' 2>/dev/null || true; }

# Window $1 has the keyboard: keys sent from now on go to it, after every event before them.
has_keyboard() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }

# wait_for_keyboard ID WHAT: waits until window ID (WHAT, for the message) has the keyboard.
wait_for_keyboard() { wait_until "the keyboard in $2" has_keyboard "$1"; }

# give_keyboard ID: true once window ID has the keyboard. Until then each call asks the X server
# to give it to the window (without a window manager nothing else may: a window's own request
# does not always come through, nor does the keyboard come back to the main window after a
# dialog), so that wait_until asks again until it has.
give_keyboard() {
    has_keyboard "$1" && return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    return 1
}

colour_shown() { [[ -n "$(find_colour "$1")" ]]; }

# menus_open N: at least N windows of the program besides the main window are shown: its open
# menus and submenus, when no box or dialog is open.
menus_open() { (($(program_windows | grep -cvx "$WINDOW") >= $1)); }

# Waits until the program's window, just shown, has the keyboard and has drawn its first page
# (the Introduction, whose help text has its own colour).
# The window is shown, or the program has ended without showing one (which a failure reports
# at once, with the program's output, instead of waiting out the timeout).
window_or_exit() { have_window "Quillmap" || { [[ -n "$APP_PID" ]] && ! kill -0 "$APP_PID" 2>/dev/null; }; }

wait_for_start() {
    wait_until "the window titled Quillmap" window_or_exit
    have_window "Quillmap" || fail "the program ended before its window showed"
    WINDOW=$(visible_window "Quillmap")
    wait_until "the keyboard in the main window" give_keyboard "$WINDOW"
    wait_until "the Introduction page drawn" colour_shown "$MEMO_COLOUR"
}

# Starts the program (with the arguments given, if any) with the program folder as the current
# folder and waits for its window to have the keyboard and show its first page; sets WINDOW to
# the window id.
start_program() {
    (cd "$PROGRAM_DIR" && exec ./quillmap "$@" >"$PROGRAM_DIR/quillmap.log" 2>&1) &
    APP_PID=$!
    wait_for_start
    kill -0 "$APP_PID" 2>/dev/null || fail "the program exited at start-up"
}

wm_state() {  # whether the window manager still runs, for a failure's message
    if [[ -n "$WM_PID" ]] && kill -0 "$WM_PID" 2>/dev/null; then echo "running"; else echo "gone"; fi
}

# The window manager has taken over the screen: it has set its check window on the root window
# (what wmctrl -m reads). Fails at once when it has exited instead of waiting out the timeout.
wm_ready() {
    kill -0 "$WM_PID" 2>/dev/null || fail "the window manager exited while starting"
    wmctrl -m >/dev/null 2>&1
}

# Starts openbox on the test's screen and waits until it manages it. Its output goes to a log
# that a failure prints, so that a slow start and a crash can be told apart.
start_window_manager() {
    command -v openbox >/dev/null || fail "openbox is not installed"
    command -v wmctrl >/dev/null || fail "wmctrl is not installed"
    WM_LOG=$(mktemp /tmp/quillmap-openbox.XXXXXX.log)
    # No session manager: a desktop session's SESSION_MANAGER would otherwise make openbox wait
    # for one that does not know this display.
    openbox --sm-disable >"$WM_LOG" 2>&1 &
    WM_PID=$!
    local started=$SECONDS
    wait_until "the window manager" wm_ready
    echo "window manager up after $((SECONDS - started)) s"
}

screenshot() {  # screenshot NAME: the whole screen into $SHOTS/quillmap-NAME.png
    mkdir -p "$SHOTS"
    import -window root "$SHOTS/quillmap-$1.png"
    echo "screenshot: $SHOTS/quillmap-$1.png"
}

# Prints "x y", the top-left corner of the smallest box around every screen pixel of colour $1
# (such as "#FF00FF"), or nothing when the screen has none.
find_colour() {
    local shot box
    shot=$(mktemp /tmp/quillmap-shot.XXXXXX.png)
    import -window root "$shot"
    box=$(convert "$shot" -fill black +opaque "$1" -format "%@" info: 2>/dev/null)
    rm -f "$shot"
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ && ${BASH_REMATCH[1]} -gt 0 ]] &&
        echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
    return 0
}

# click_at X Y: a left click at that screen position. Two clicks within the double-click
# interval (400 ms) would be taken as one double click, so a click that comes sooner after the
# last one first waits for the rest of a second: a minimum gap, which a slow machine only widens
# (the program reads the clicks' times from the X server, which takes each click at once).
LAST_CLICK_MS=0
click_at() {
    local gap=$(($(date +%s%3N) - LAST_CLICK_MS))
    if ((gap < 1000)); then
        sleep "$(printf '0.%03d' $((1000 - gap)))"
    fi
    xdotool mousemove --sync "$1" "$2" click 1
    LAST_CLICK_MS=$(date +%s%3N)
}

# Replaces the text of the focused edit box with $1.
type_over() {
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 -- "$1"
}

# The key=value lines of one section of $PROGRAM_DIR/Mercator.ini, sorted (key order in a section
# carries no meaning).
ini_section() {
    local file="$PROGRAM_DIR/Mercator.ini"
    [[ -f "$file" ]] || return 0
    awk -v want="[$1]" '
        { sub(/\r$/, "") }
        /^\[/ { inside = (tolower($0) == tolower(want)); next }
        inside && /=/ { print }
    ' "$file" | LC_ALL=C sort
}

MARKER_COLOUR="#FF00FF"  # only the test map's top-left corner has it
MEMO_COLOUR="#FFFFE1"    # the Introduction text's background

# A test map of ours: white, a blue frame, and a 4 x 4 magenta marker at its top-left corner by
# which the test finds the map on the screen. 638 x 649 fills the map image exactly.
make_test_map() {
    convert -size 638x649 xc:white -fill "$MARKER_COLOUR" -draw 'rectangle 0,0 3,3' \
        -fill none -stroke '#3070C0' -draw 'rectangle 10,10 627,638' BMP3:"$1"
}

# Mercator.ini calibrating the test map as USA.bmp (Cape Alava at pixel (40, 60), Ballast Key at
# (600, 580)), with two places in its list.
write_calibrated_settings() {
    printf '%s\r\n' "[USA.bmp]" "Sname1=Cape Alava, WA" "Latitude1=48.1666666666667" \
        "Longitude1=-124.733333333333" "Y1=60" "X1=40" "Sname2=Ballast Key, FL" \
        "Latitude2=24.5208333333333" "Longitude2=-81.9636111111111" "Y2=580" "X2=600" \
        "ListItem01=Four Corners;   36 59 56 ;  -109  2 42 " \
        "ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 " >"$PROGRAM_DIR/Mercator.ini"
}

window_size() {  # prints "width height" of window $1
    xdotool getwindowgeometry "$1" | sed -nE 's/.*Geometry: ([0-9]+)x([0-9]+).*/\1 \2/p'
}

marker_shown() { colour_shown "$MARKER_COLOUR"; }

# Brings the View Map page to the front with the keyboard (Ctrl+Tab moves to the next page) and
# sets MAP_X, MAP_Y to the screen position of bitmap pixel (0, 0) and PAGE_X, PAGE_Y to that of
# the page's top-left corner (the map image sits at 391, 8 on the page).
show_map_page() {
    if ! marker_shown; then
        xdotool key --clearmodifiers ctrl+Tab
        wait_until "the View Map page with the test map" marker_shown
    fi
    read -r MAP_X MAP_Y < <(find_colour "$MARKER_COLOUR")
    PAGE_X=$((MAP_X - 391))
    PAGE_Y=$((MAP_Y - 8))
}

click_map() {  # click_map X Y: a click on bitmap pixel (X, Y)
    click_at $((MAP_X + $1)) $((MAP_Y + $2))
}

pixel_colour() {  # pixel_colour X Y: "#RRGGBB" of that screen pixel
    local shot
    shot=$(mktemp /tmp/quillmap-shot.XXXXXX.png)
    import -window root "$shot"
    convert "$shot" -depth 8 -crop "1x1+$1+$2" txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n 1
    rm -f "$shot"
}

map_pixel_is() {  # map_pixel_is X Y COLOUR: bitmap pixel (X, Y) shows COLOUR
    [[ "$(pixel_colour $((MAP_X + $1)) $((MAP_Y + $2)))" == "$3" ]]
}

# Fills the location entry dialog titled $1 with a name, a latitude and a longitude and presses
# Enter; the dialog opens with the focus in the name, and Tab goes on to the latitude and longitude.
fill_dialog() {
    local title=$1
    wait_until "the dialog \"$title\"" have_window "$title"
    wait_for_keyboard "$(visible_window "$title")" "the dialog \"$title\""
    type_over "$2"
    xdotool key Tab
    type_over "$3"
    xdotool key Tab
    type_over "$4"
    screenshot "dialog-${title// /-}"
    xdotool key Return
    wait_until "the dialog \"$title\" to close" no_window "$title"
}
