#!/usr/bin/env bash
# Runs every fuzz target of Morvanta's parsers (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), building them first with clang.
#
#   fuzz/run.sh [SECONDS]           fuzz each target for SECONDS (default 60),
#                                   keeping what it learns in
#                                   build/fuzz/corpus/<target>/
#   fuzz/run.sh --replay [SECONDS]  run every seed of fuzz/corpus/<target>/,
#                                   then fuzz each target for SECONDS (default
#                                   5) in a throw-away corpus: the short run
#                                   of the test command
#
# Prints the executions of each target and the inputs that broke it; a crash
# input is kept in build/fuzz/artifacts/ and the script fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

replay=false
if [ "${1:-}" = "--replay" ]; then
    replay=true
    shift
fi
seconds=${1:-$($replay && echo 5 || echo 60)}
case "$seconds" in
    '' | *[!0-9]*) echo "usage: $0 [--replay] [SECONDS]" >&2; exit 2 ;;
esac

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=(profile_read profile_roundtrip date_parse text_load awareness_list)
artifacts="$build/artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=()
printf '%-20s %8s %14s %10s\n' target seeds executions crashes
for target in "${targets[@]}"; do
    seeds="$root/fuzz/corpus/$target"
    if $replay; then
        corpus="$scratch/$target"
    else
        corpus="$build/corpus/$target"
    fi
    mkdir -p "$corpus"
    log="$scratch/$target.log"
    status=0
    "$build/fuzz_$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    crashes=0
    if [ "$status" -ne 0 ]; then
        crashes=1
        failed+=("$target")
        # libFuzzer stops at the first crash: its report and input follow.
        sed -n '/ERROR: \|property broken\|==ERROR\|runtime error/,$p' "$log" | head -n 60 >&2 || true
    fi
    printf '%-20s %8s %14s %10s\n' "$target" "$(find "$seeds" -type f | wc -l)" "${executions:-?}" "$crashes"
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz targets that crashed: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi
