#!/usr/bin/env bash
# The installed program, as a package would hold it:
#   bash install_tree.sh BUILD_DIR SOURCE_DIR VERSION
# installs the build into a DESTDIR, checks the file list and the desktop's
# validators, then starts the installed executable from a read-only prefix
# with HOME in a temporary folder: the journal must appear in the per-user
# folder, or in the folder named with --data; --help and --version must
# answer with no display and open no window.
set -euo pipefail
build=$1
source=$2
version=$3

# As root any folder is writable: only a read-only mount makes the prefix
# read-only, so the whole test runs in a mount namespace of its own.
if [ -z "${INSTALL_TREE_NAMESPACE:-}" ] && unshare --map-root-user --mount true 2>/dev/null; then
    exec env INSTALL_TREE_NAMESPACE=1 unshare --map-root-user --mount bash "$0" "$@"
fi

work=$(mktemp -d)
root=$work/root
cleanup() {
    umount "$root" 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The user's locale, Russian when the machine has it.
locale=C.UTF-8
locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8' && locale=ru_RU.UTF-8

# --- The installed tree --------------------------------------------------
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

expected=(usr/bin/morvanta
    usr/share/applications/morvanta.desktop
    usr/share/icons/hicolor/scalable/apps/morvanta.svg
    usr/share/metainfo/io.github.morvanta.Morvanta.metainfo.xml
    usr/share/morvanta/Perception.txt)
for png in "$source"/resources/icons/morvanta-*.png; do
    size=$(basename "$png" .png)
    size=${size#morvanta-}
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/morvanta.png")
    cmp -s "$png" "$root/usr/share/icons/hicolor/${size}x${size}/apps/morvanta.png" || fail "icon $size differs"
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) \
    || fail "the installed files differ from the list above"
cmp -s "$source/resources/Perception.txt" "$root/usr/share/morvanta/Perception.txt" || fail "sample list differs"

desktop-file-validate "$root/usr/share/applications/morvanta.desktop" || fail "desktop-file-validate"
# The metainfo, and the desktop entry and icon it points at.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/morvanta.desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line does not name the installed program"

# --- The installed program, run from a read-only prefix ------------------
# A second copy of the executable lies in a folder of its own, as an
# unpacked program would: unwritable, it too must keep its journal in HOME.
mkdir -p "$root/opt/morvanta"
cp "$root/usr/bin/morvanta" "$root/opt/morvanta/morvanta"

programs=("$root/usr/bin/morvanta" "$root/opt/morvanta/morvanta")
if [ -n "${INSTALL_TREE_NAMESPACE:-}" ]; then
    mount --bind "$root" "$root"
    mount -o remount,bind,ro "$root"
elif [ "$(id -u)" -ne 0 ]; then
    chmod -R a-w "$root"
else
    # Root with no namespace (a container that forbids them): the installed
    # program still keeps its journal in HOME, but an unpacked one in a
    # writable folder is rightly portable.
    echo "NOTE: no mount namespace for a read-only prefix; the unpacked program is left out"
    programs=("$root/usr/bin/morvanta")
fi
[ "${#programs[@]}" -eq 1 ] || ! touch "$root/usr/bin/probe" 2>/dev/null || fail "the prefix is writable"

# A clean environment: no display, no XDG folders, a home of its own.
run() { # HOME, then the program and its arguments
    local home=$1
    shift
    mkdir -p "$home"
    env -i PATH=/usr/bin:/bin HOME="$home" LANG=$locale "$@"
}

# Starts the program offscreen, waits until the journal's Data folder
# appears (the window has been created), and ends it.
start_until_journal() { # HOME, journal folder, program and arguments
    local home=$1 journal=$2
    shift 2
    mkdir -p "$home"
    env -i PATH=/usr/bin:/bin HOME="$home" LANG=$locale QT_QPA_PLATFORM=offscreen "$@" \
        >"$work/out" 2>&1 &
    local pid=$! waited=0
    until [ -d "$journal/Data" ]; do
        kill -0 "$pid" 2>/dev/null || { cat "$work/out" >&2; fail "$* ended before making $journal/Data"; }
        [ $waited -lt 300 ] || { kill "$pid"; fail "$* made no $journal/Data"; }
        sleep 0.1
        waited=$((waited + 1))
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

mode() { stat -c %a "$1"; }

for program in "${programs[@]}"; do
    home=$work/home-$(basename "$(dirname "$program")")
    per_user=$home/.local/share/Morvanta
    start_until_journal "$home" "$per_user" "$program"
    [ "$(mode "$per_user")" = 700 ] || fail "$per_user is $(mode "$per_user"), not 700"
    if [ "$program" = "$root/usr/bin/morvanta" ]; then
        cmp -s "$source/resources/Perception.txt" "$per_user/Perception.txt" || fail "no sample list in $per_user"
        [ "$(mode "$per_user/Perception.txt")" = 600 ] || fail "the list is $(mode "$per_user/Perception.txt")"
    else
        # No installed sample beside an unpacked program.
        [ ! -e "$per_user/Perception.txt" ] || fail "a list appeared in $per_user"
    fi
    [ -z "$(ls -A "$(dirname "$program")" | grep -v '^morvanta$')" ] || fail "files appeared beside $program"
done

# The user's own list survives the next start.
home=$work/home-bin
echo "1 - мой список" >"$home/.local/share/Morvanta/Perception.txt"
rm -r "$home/.local/share/Morvanta/Data"
start_until_journal "$home" "$home/.local/share/Morvanta" "$root/usr/bin/morvanta"
[ "$(cat "$home/.local/share/Morvanta/Perception.txt")" = "1 - мой список" ] || fail "the user's list was replaced"

# --data: a folder elsewhere, made with its parents.
home=$work/home-data
chosen=$work/sync/dreams
start_until_journal "$home" "$chosen" "$root/usr/bin/morvanta" --data "$chosen"
cmp -s "$source/resources/Perception.txt" "$chosen/Perception.txt" || fail "no sample list in $chosen"
[ ! -e "$home/.local/share/Morvanta" ] || fail "--data still made the per-user folder"
# ... and relative to the current folder.
(cd "$work" && start_until_journal "$home" "$work/relative" "$root/usr/bin/morvanta" --data relative)

# --- Answers without a window ---------------------------------------------
home=$work/home-answers
for option in --version -v; do
    out=$(run "$home" "$root/usr/bin/morvanta" "$option" 2>"$work/err") || fail "$option failed: $(cat "$work/err")"
    [ "$(head -n 1 <<<"$out")" = "Morvanta $version" ] || fail "$option said: $out"
done
for option in --help -h; do
    out=$(run "$home" "$root/usr/bin/morvanta" "$option" 2>"$work/err") || fail "$option failed: $(cat "$work/err")"
    head -n 1 <<<"$out" | grep -Eq '^(Usage|Использование): .*morvanta \[' || fail "$option said: $out"
    grep -q -- '--data' <<<"$out" || fail "$option does not name --data: $out"
done
[ ! -s "$work/err" ] || fail "the answers wrote errors: $(cat "$work/err")"
[ ! -e "$home/.local/share/Morvanta" ] || fail "an answer opened a journal"
# A command line that does not read ends before any window, with 1.
status=0
run "$home" env QT_QPA_PLATFORM=offscreen "$root/usr/bin/morvanta" --no-such-option >/dev/null 2>"$work/err" \
    || status=$?
[ $status -eq 1 ] && grep -q 'no-such-option' "$work/err" || fail "an unknown option gave $status: $(cat "$work/err")"
[ ! -e "$home/.local/share/Morvanta" ] || fail "an unknown option opened a journal"

echo "installed tree and installed program: OK"
