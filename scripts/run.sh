#!/usr/bin/env bash
# Builds Morvanta and starts it from portable/, a folder that no rebuild or
# clean of the build tree touches: the journal lives beside the executable.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" fonts-dejavu-core

# The executable goes to the top of portable/ (not portable/bin/), where a
# writable folder makes it a portable program with its journal beside it.
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANTA_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_BINDIR=.
cmake --build "$root/build/release"
cmake --install "$root/build/release" --prefix "$root/portable"
# The awareness list is the user's own file: only a missing one gets the sample.
[ -e "$root/portable/Perception.txt" ] || cp "$root/resources/Perception.txt" "$root/portable/Perception.txt"
exec "$root/portable/morvanta" "$@"
