#!/usr/bin/env bash
# Builds the Debian package of Morvanta, morvanta_<version>_<arch>.deb, in
# the repository folder; install it with "apt install ./morvanta_*.deb".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
# dpkg-shlibdeps works out the package's dependencies; CPack finds the
# executables to give it with "file".
install_missing "${BUILD_PACKAGES[@]}" dpkg-dev file

build=$root/build/package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANTA_BUILD_TESTS=OFF
cmake --build "$build"
rm -rf "$build/dist"
cpack --config "$build/CPackConfig.cmake" -B "$build/dist"
# One package in the folder, so that the glob above names one file.
rm -f "$root"/morvanta_*.deb
cp "$build"/dist/morvanta_*.deb "$root/"
ls "$root"/morvanta_*.deb
