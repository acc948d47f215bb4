#!/usr/bin/env bash
# The translations match the code: lupdate run over the sources changes no
# translations/morvanta_*.ts, and none has an unfinished, vanished or
# obsolete entry. Arguments: the source tree and lupdate.
set -euo pipefail
root=$1
lupdate=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
cd "$root"
for ts in translations/morvanta_*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    "$lupdate" -silent -no-obsolete -locations none -extensions cpp,h store journal dialogs app widgets spelling -ts "$copy"
    if ! diff -u "$ts" "$copy"; then
        echo "$ts is not current: run scripts/update_translations.sh and translate what it adds" >&2
        status=1
    fi
    if grep -n -E 'type="(unfinished|vanished|obsolete)"' "$ts"; then
        echo "$ts has entries without a translation, or entries the code no longer has" >&2
        status=1
    fi
done
exit $status
