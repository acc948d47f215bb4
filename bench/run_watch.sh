#!/usr/bin/env bash
# Builds the benchmark of the watch on the data folder (Release) and runs it:
# each figure is the median of five repetitions taken in random turns, set
# against the listing of the same journal in the same run. Extra arguments go
# to the benchmark, e.g. --journal=/var/tmp/morvanta-watch to keep the
# generated journal for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" libbenchmark-dev

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMORVANTA_BUILD_BENCH=ON -DMORVANTA_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target morvanta_watch_bench

exec "$build/bench/morvanta_watch_bench" \
    --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    "$@"
