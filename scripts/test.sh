#!/usr/bin/env bash
# Builds Morvanta with its tests and runs every one of them; then the store
# and journal tests against the portable file code that Windows builds use;
# then the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and every fuzz target over its seed corpus and
# for a few seconds more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
# locales: the definitions localedef builds the tests' Russian, German and
# Pashto locales from. poppler-utils: pdftotext reads printed pages back.
# python3-pyatspi, at-spi2-core, dbus, xvfb, xdotool: the screen reader's
# view of the running program (scripts/atspi_tree.py). syncthing: the real
# sync engine two windows share a journal through (sync_syncthing), which
# fails here without it rather than skip.
install_missing "${BUILD_PACKAGES[@]}" libgtest-dev clang libclang-rt-14-dev desktop-file-utils appstream locales \
    poppler-utils fonts-dejavu-core python3-pyatspi at-spi2-core dbus xvfb xdotool syncthing
export MORVANTA_REQUIRE_SYNCTHING=1

jobs=$(nproc)
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build/test" -j "$jobs"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs" | tee "$logs/plain"

# Windows builds use the portable file code; it is built here too, so that
# its store and journal tests run on every change.
cmake -S "$root" -B "$root/build/portable" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANTA_PORTABLE_FILES=ON
cmake --build "$root/build/portable" -j "$jobs" --target store_and_journal_tests
ctest --test-dir "$root/build/portable" -L 'store|journal' --output-on-failure -j "$jobs" | tee "$logs/portable"

# Any sanitizer report ends the test that met it, and so fails it.
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANTA_SANITIZE=ON
cmake --build "$root/build/asan" -j "$jobs"
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" | tee "$logs/asan"

bash "$root/fuzz/run.sh" --replay 5 | tee "$logs/fuzz"

# One closing line for the whole run: the three suites and the fuzz targets
# (the script has stopped already if anything failed).
count() { sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$1" | tail -n 1; }
targets=$(grep -c -E '^[a-z_]+ +[0-9]+ +[0-9]+ +0$' "$logs/fuzz" || true)
echo "total: $(( $(count "$logs/plain") + $(count "$logs/portable") + $(count "$logs/asan") + targets )) passed, 0 failed"
