#!/usr/bin/env bash
# Builds the benchmark of large journals (Release) and runs it: every figure is
# the median of ten repetitions taken in random turns, and the targets are
# checked against figures of the same run at the end. Extra arguments go to
# the benchmark, e.g. --journals=/var/tmp/morvanta-journals to keep the
# generated journals for the next run.
# "bash bench/run.sh watch [arguments]" runs the benchmark of the watch on the
# data folder instead, and "bash bench/run.sh export [arguments]" the one of
# exporting a large journal and of its statistics (five repetitions each;
# --journal=DIR keeps its journal). "bash bench/run.sh spelling" runs the one
# of spell checking a 1 MB text, and "bash bench/run.sh filter" the one of the
# filters and the calendar at 100,000 records.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" libbenchmark-dev

target=morvanta_bench
repetitions=10
if [ "${1:-}" = watch ]; then
    shift
    target=morvanta_watch_bench
    repetitions=5
elif [ "${1:-}" = export ]; then
    shift
    target=morvanta_export_bench
    repetitions=5
elif [ "${1:-}" = filter ]; then
    shift
    target=morvanta_filter_bench
elif [ "${1:-}" = spelling ]; then
    shift
    target=morvanta_spelling_bench
    repetitions=5
fi

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMORVANTA_BUILD_BENCH=ON -DMORVANTA_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target "$target"

exec "$build/bench/$target" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    "$@"
