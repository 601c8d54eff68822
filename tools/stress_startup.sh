#!/usr/bin/env bash
# Starts the window program many times in a row under CPU load, offscreen, each start ending by
# itself right after its window has shown (QUILLMAP_QUIT_WHEN_STARTED, ui/MainProgram.h), and
# counts how each start ended. Meant for the sanitizer builds:
#   cmake --preset asan && cmake --build --preset asan -j 3 --target quillmap
#   bash tools/stress_startup.sh build/asan/bin/quillmap
#   cmake --preset tsan && cmake --build --preset tsan -j 3 --target quillmap
#   bash tools/stress_startup.sh build/tsan/bin/quillmap
# Usage: bash tools/stress_startup.sh <quillmap> [starts=1000] [burners=4] [parallel=3]
# (STRESS_PLATFORM=xcb xvfb-run -a bash tools/stress_startup.sh ... starts them on X instead.)
# `burners` busy loops keep the CPUs loaded meanwhile, and `parallel` starts run at a time, each
# from a program folder of its own holding a copy of the binary, the bundled maps and the shipped
# settings (so that every start loads and shows the calibrated USA map, as a first start does).
# A start counts as: ok (status 0, nothing reported), abort (SIGABRT), sanitizer (a report on
# standard error), hang (not ended within TIMEOUT seconds, default 120), or other. The standard
# error of every start that was not ok is kept in the log folder printed at the end. Exits 0 only
# when every start was ok (and then leaves nothing behind).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:?usage: stress_startup.sh <quillmap> [starts] [burners] [parallel]}")
starts=${2:-1000}
burners=${3:-4}
parallel=${4:-3}
timeout=${TIMEOUT:-120}
[[ -x "$binary" ]] || { echo "no program at $binary" >&2; exit 1; }

work=$(mktemp -d /tmp/quillmap-stress.XXXXXX)
logs="$work/logs"
mkdir -p "$logs"
burner_pids=()
stop_burners() {
    for pid in "${burner_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_burners EXIT

for ((slot = 0; slot < parallel; slot++)); do
    mkdir -p "$work/slot$slot"
    cp "$binary" "$work/slot$slot/quillmap"
    cp "$root"/data/*.bmp "$root/data/Mercator.ini" "$work/slot$slot/"
done

# The sanitizers report and go on (TSan) or end the start with status 1 (ASan, UBSan); either
# way the report lands on standard error, which is what is counted. Leak checking is off: the
# program ends with _Exit, which skips it anyway, and a leak is not what is looked for here.
export QT_QPA_PLATFORM=${STRESS_PLATFORM:-offscreen}
export QUILLMAP_QUIT_WHEN_STARTED=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tools/tsan-qt.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1}

for ((b = 0; b < burners; b++)); do
    bash -c 'while :; do :; done' &
    burner_pids+=($!)
done

# One start in `slot`; prints its outcome.
one_start() {
    local slot=$1 n=$2 status=0
    local err="$work/slot$slot/stderr"
    (cd "$work/slot$slot" && exec ./quillmap >/dev/null 2>"$err") &
    local pid=$! waited=0 hung=0
    while kill -0 "$pid" 2>/dev/null && ! [[ $(ps -o stat= -p "$pid") == Z* ]]; do
        if ((waited >= timeout * 10)); then
            # Every thread's stack, while it still hangs, when gdb is there to take them.
            if command -v gdb >/dev/null; then
                gdb -p "$pid" -batch -ex 'thread apply all bt' >>"$err" 2>&1 || true
            fi
            kill -KILL "$pid" 2>/dev/null || true
            hung=1
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$pid" || status=$?
    local outcome
    if ((hung)); then
        outcome=hang
    elif ((status == 134)) || grep -q 'SIGABRT\|Aborted' "$err"; then
        outcome=abort
    elif grep -q 'AddressSanitizer\|ThreadSanitizer\|LeakSanitizer\|runtime error:' "$err"; then
        outcome=sanitizer
    elif ((status == 0)); then
        outcome=ok
    else
        outcome=other
    fi
    if [[ $outcome != ok ]]; then
        cp "$err" "$logs/start$n-$outcome-status$status.txt"
    fi
    echo "$outcome"
}

declare -A counts=([ok]=0 [abort]=0 [sanitizer]=0 [hang]=0 [other]=0)
begin=$(date +%s)
for ((n = 0; n < starts; n += parallel)); do
    start_pids=()
    for ((slot = 0; slot < parallel && n + slot < starts; slot++)); do
        one_start "$slot" $((n + slot)) >"$work/slot$slot/outcome" &
        start_pids+=($!)
    done
    for pid in "${start_pids[@]}"; do
        wait "$pid" || true
    done
    for ((slot = 0; slot < parallel && n + slot < starts; slot++)); do
        outcome=$(cat "$work/slot$slot/outcome")
        counts[$outcome]=$((counts[$outcome] + 1))
    done
    if (((n / parallel) % 50 == 0)); then
        echo "after $((n + parallel)) starts: ok ${counts[ok]}, abort ${counts[abort]}," \
            "sanitizer ${counts[sanitizer]}, hang ${counts[hang]}, other ${counts[other]}" >&2
    fi
done
stop_burners
echo "$binary ($QT_QPA_PLATFORM): $starts starts, $burners burners," \
    "$parallel at a time, $(($(date +%s) - begin)) s"
for outcome in ok abort sanitizer hang other; do
    printf '  %-9s %5d\n' "$outcome" "${counts[$outcome]}"
done
if ((counts[ok] == starts)); then
    rm -rf "$work"
    exit 0
fi
echo "  logs of the starts that were not ok: $logs"
exit 1
