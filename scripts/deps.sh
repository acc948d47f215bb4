# Sourced by the other scripts: installs the Debian packages named in
# "$@" that are missing.
install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Debian's qt6-charts-dev lacks the dependency on libqt6opengl6-dev that its
# CMake package needs. Hunspell is found through pkg-config; its Russian and
# English dictionaries are what the program checks with and the tests check
# against. qt6-tools-dev and qt6-l10n-tools build the program's translations;
# qt6-translations-l10n brings Qt's own texts in the user's language.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
    libhunspell-dev hunspell-ru hunspell-en-us qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
