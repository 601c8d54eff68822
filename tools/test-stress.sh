#!/usr/bin/env bash
# The GUI and end-to-end tests on a machine that is busy: one process per core spins the whole
# time, so every test runs with less CPU than it would like and its events come late. Three
# rounds; every round runs to its end, and the script fails when any test failed in any round.
# Usage: bash tools/test-stress.sh PRESET JOBS [ROUNDS]
set -euo pipefail
preset=${1:-default}
jobs=${2:-$(nproc)}
rounds=${3:-3}
tests='^(gui|e2e|install)_'

burners=()
tests_group=""  # the running ctest's process group: ctest and every test it started
stop_all() {
    if [[ -n "$tests_group" ]]; then
        kill -TERM -- "-$tests_group" 2>/dev/null || true
        tests_group=""
    fi
    if ((${#burners[@]})); then
        kill "${burners[@]}" 2>/dev/null || true
        wait "${burners[@]}" 2>/dev/null || true
    fi
    burners=()
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT TERM
for _ in $(seq "$(nproc)"); do
    # A loop of the shell itself, so that nothing but this script's own children spin.
    bash -c 'while :; do :; done' &
    burners+=($!)
done

# One round: ctest in a process group of its own, waited for so that an interrupt stops it (and
# the tests it runs) at once.
round() {
    setsid ctest --preset "$preset" -R "$tests" -j "$jobs" --output-on-failure &
    tests_group=$!
    local status=0
    wait "$tests_group" || status=$?
    tests_group=""
    return "$status"
}

failed=0
for round in $(seq "$rounds"); do
    echo "=== stress round $round of $rounds: ${#burners[@]} busy processes ($(date -u +%H:%M:%S))"
    if round; then
        echo "=== round $round passed"
    else
        echo "=== round $round FAILED"
        failed=$((failed + 1))
    fi
done
echo "=== $((rounds - failed)) of $rounds stress rounds passed"
((failed == 0))
