#!/usr/bin/env bash
# Builds the benchmark of exporting a large journal (Release) and runs it:
# every figure is the median of five repetitions taken in random turns, and
# the targets are checked against figures of the same run at the end. Extra
# arguments go to the benchmark, e.g. --journal=/var/tmp/morvanta-export to
# keep the generated journal for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" libbenchmark-dev

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMORVANTA_BUILD_BENCH=ON -DMORVANTA_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target morvanta_export_bench

exec "$build/bench/morvanta_export_bench" \
    --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    "$@"
