#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need, plus any package
# named on the command line (tools of one script only, such as packaging).
# Idempotent: apt-get update runs only when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    # A compiler cache and a fast linker: a new clone builds in a fraction of the time.
    ccache mold
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev
    qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev
    libsqlite3-dev sqlite3
    libxlsxwriter-dev libfreexl-dev python3-xlrd poppler-utils
    # The WeChat window draws a real QR code (libqrencode); its test reads the code back with
    # an independent decoder (zbar).
    libqrencode-dev libzbar-dev
    libgl-dev
    # OpenSSL's libcrypto: Ed25519 signatures of the downloaded tool catalogue (checked by the
    # program, made for the local stand-in at build time).
    libssl-dev
    fonts-noto-cjk xvfb xauth
    # The two-start test of Tvn finds, focuses and orders windows on its X display.
    xdotool x11-utils
    # Qt's own dialogs in Chinese (message box buttons, file and print dialogs).
    qt6-translations-l10n
    # Wayland sessions: the platform plugin, and a headless compositor for the test that
    # starts the program there.
    qt6-wayland weston
    # The whole-program tests (and ../shared/tools/a11y.py) drive Tvn as a screen reader
    # does (AT-SPI) and screenshot it.
    python3-pyatspi at-spi2-core dbus imagemagick
    # A team's weather log on PostgreSQL: Qt's driver, and the server programs (initdb, pg_ctl)
    # with which the tests start a throwaway server of their own.
    libqt6sql6-psql postgresql
    "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
# Passed through env: sudo would drop exported variables.
APT_ENV=(DEBIAN_FRONTEND=noninteractive)

# The server package would create and start a "main" cluster on port 5432 that nothing here
# uses: the tests run clusters of their own. Say so before the first install only; the old
# file is kept by the package's configuration step (ucf) and an existing setup is left alone.
CREATECLUSTER=/etc/postgresql-common/createcluster.conf
if [[ " ${missing[*]} " == *" postgresql "* ]] \
        && ! dpkg-query -W -f='${Status}' postgresql-common 2>/dev/null | grep -q 'install ok installed'; then
    if ! grep -qs '^[[:space:]]*create_main_cluster' "$CREATECLUSTER"; then
        $SUDO mkdir -p "$(dirname "$CREATECLUSTER")"
        echo 'create_main_cluster = false' | $SUDO tee -a "$CREATECLUSTER" >/dev/null
    fi
    APT_ENV+=(UCF_FORCE_CONFFOLD=1)
fi
$SUDO env "${APT_ENV[@]}" apt-get -o DPkg::Lock::Timeout=300 update
$SUDO env "${APT_ENV[@]}" apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
