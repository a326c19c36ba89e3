#!/usr/bin/env bash
# Builds Tovarin in Release for /usr and packs it as a Debian package; prints the folder that
# holds tovarin_<version>_<arch>.deb. Checks the package with lintian and the AppStream
# metadata with appstreamcli on the way.
set -euo pipefail
cd "$(dirname "$0")/.."
# Files the build writes go into the package with their modes: no group or other write bits.
umask 022
# Packaging tools come only with this script, so the test path stays lean.
bash scripts/setup-deps.sh dpkg-dev lintian appstream

BUILD_DIR=${BUILD_DIR:-build-package}

# Debian's hardening flags, as a package build of the archive would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_LDFLAGS_MAINT_APPEND=-Wl,--as-needed
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DTVN_BUILD_TESTS=OFF -DTVN_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")
logged=$(dpkg-parsechangelog -l cmake/debian/changelog -S Version)
if [ "$version" != "$logged" ]; then
    echo "cmake/debian/changelog names $logged, the project is $version: add an entry" >&2
    exit 1
fi

appstreamcli validate --no-net assets/desktop/*.metainfo.xml

# The package carries the project's release key, never the key pair a build makes for its
# stand-in (its private half lies in the build folder).
release_key=assets/keys/DownloadKey.pem
if ! grep -q -- '-----BEGIN PUBLIC KEY-----' "$release_key" \
    || grep -q -- 'PRIVATE KEY' "$release_key" \
    || cmp -s "$release_key" "$BUILD_DIR/app/System/DownloadKey.pem"; then
    echo "$release_key is not a release public key (or is the key this build made): not packing" >&2
    exit 1
fi

rm -f "$BUILD_DIR"/package/*.deb
(cd "$BUILD_DIR" && cpack -G DEB --config CPackConfig.cmake)
deb=$(ls "$BUILD_DIR"/package/tovarin_*.deb)

# Its fields and files (dependencies, recommended tile programs, no local address, the
# release key, the installed version); a package that fails is removed.
if ! bash tests/package/check_package.sh "$deb"; then
    rm -f "$deb"
    exit 1
fi

# Errors fail the script; warnings are shown.
lintian --fail-on error --display-level ">=warning" "$deb"

echo
echo "Package: $deb"
echo "$(cd "$(dirname "$deb")" && pwd)"
