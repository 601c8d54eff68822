#!/usr/bin/env bash
# Runs every harness in BUILD/fuzz for SECONDS seconds each, starting from its committed seed
# corpus (fuzz/corpus/<harness>, never written) and the inputs found in earlier runs
# (BUILD/fuzz-corpus/<harness>). Prints the executions per harness; a finding is saved as
# BUILD/fuzz-findings/<harness>-crash-... and fails the run.
# Usage: fuzz/run.sh BUILD SECONDS
set -uo pipefail
build=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")" && pwd)
passed=0
failed=0
for harness in "$build"/fuzz/fuzz_*; do
    [[ -f "$harness" && -x "$harness" ]] || continue
    name=$(basename "$harness")
    corpus="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    # 2 GB of memory at most, and no single allocation above 1 GB: a small file that makes the
    # program allocate that much is a finding in itself.
    "$harness" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/$name-" \
        "$corpus" "$source_dir/corpus/$name" >"$log" 2>&1
    status=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    if ((status == 0)); then
        echo "$name: ${runs:-0} executions in $seconds s, no finding"
        passed=$((passed + 1))
    else
        echo "$name: FINDING after ${runs:-?} executions (exit $status); log $log"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" | head -5
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0 && passed > 0))
