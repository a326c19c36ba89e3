#!/usr/bin/env bash
# Checks a built Debian package of Tovarin: its control fields and the files it carries.
# scripts/package.sh runs it on every package it makes; by hand:
#     bash tests/package/check_package.sh build-package/package/tovarin_<version>_<arch>.deb
# Prints each fault and exits with 1 when there is one.
set -euo pipefail
deb=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
fault() { echo "package check: $*" >&2; failed=1; }
# Whether a comma-separated relation field names the package (alone or first of alternatives).
names() { tr ',' '\n' <<<"$1" | sed 's/^ *//' | grep -qE "^$2( |\$)"; }

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
version=$(dpkg-deb -f "$deb" Version)

# Chinese Qt dialogs, Wayland sessions and the CJK font come with the package.
for package in fonts-noto-cjk qt6-translations-l10n qt6-wayland; do
    names "$depends" "$package" || fault "Depends does not name $package: $depends"
done

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
dpkg-deb -x "$deb" "$files"
app="$files/usr/lib/tovarin"

# Every program the shipped catalogues start is recommended by the package that provides it.
programs=0
for catalogue in ToolsConfig.xml GamesConfig.xml; do
    while read -r program; do
        [ -n "$program" ] || continue
        programs=$((programs + 1))
        package=$(sed -n "s|^ *\"$program=\\([^\"]*\\)\".*|\\1|p" "$root/cmake/TvnTilePrograms.cmake")
        if [ -z "$package" ]; then
            fault "$catalogue starts $program, and no package is known for it"
        elif ! names "$recommends" "$package"; then
            fault "Recommends does not name $package ($program): $recommends"
        fi
    done < <(sed -n 's|.*<ExeFileName>\(/[^<]*\)</ExeFileName>.*|\1|p' "$app/System/$catalogue")
done
[ "$programs" -gt 0 ] || fault "no program found in the shipped catalogues"
tr ',' '\n' <<<"$recommends" | grep -qE '^ *firefox-esr \| www-browser$' \
    || fault "Recommends names no browser for the web tiles: $recommends"

# No local address anywhere: on a shared machine any user could listen there.
if local=$(grep -rlaE '127\.0\.0\.1|localhost|\[::1\]' "$files"); then
    fault "files that name a local address: ${local//$files/}"
fi
# The online parts stay off until an administrator names the service.
for key in WebUrl DownloadUrl path; do
    grep -qx "$key=" "$app/System/NewSendConfig.ini" \
        || fault "System/NewSendConfig.ini: $key is not empty"
done

# The catalogue key is the project's release key.
cmp -s "$app/System/DownloadKey.pem" "$root/assets/keys/DownloadKey.pem" \
    || fault "System/DownloadKey.pem is not the release key assets/keys/DownloadKey.pem"

# The installation store carries the version.
grep -qx "Ver=${version%%-*}" "$files/etc/xdg/TvN/TvN.ini" \
    || fault "etc/xdg/TvN/TvN.ini does not carry Ver=${version%%-*}"

if [ "$failed" -eq 0 ]; then
    echo "package check: $(basename "$deb") passed ($programs tile programs recommended)"
fi
exit "$failed"
