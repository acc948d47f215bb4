#!/usr/bin/env bash
# Brings every translations/morvanta_<language>.ts up to date with the texts
# in the code: new texts are added (unfinished until translated), texts no
# longer in the code are dropped. Then translate the unfinished ones (Qt
# Linguist, or any editor) and rebuild.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
cd "$root"
shopt -s nullglob
files=(translations/morvanta_*.ts)
[ ${#files[@]} -gt 0 ] || { echo "no translations/morvanta_*.ts" >&2; exit 1; }
"$lupdate" -silent -no-obsolete -locations none -extensions cpp,h store journal dialogs app widgets spelling -ts "${files[@]}"
