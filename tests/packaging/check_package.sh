#!/usr/bin/env bash
# Installs into a temporary DESTDIR and builds the Debian package, then checks
# both: the exact file list, the desktop entry and AppStream data, the
# package's computed dependencies, lintian, and that the unpacked executable
# starts and ends cleanly.
#   check_package.sh BUILD_DIR AUTOCLOSE_MODULE
set -euo pipefail
usage="usage: tests/packaging/check_package.sh BUILD_DIR AUTOCLOSE_MODULE [QT_MAJOR]
Installs the build into a temporary folder and builds its Debian package, then
checks both."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
esac
if [ $# -lt 2 ] || [ $# -gt 3 ] || [ "${1#-}" != "$1" ]; then
    echo "$usage" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
autoclose=$2
qt=${3:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

id=example.norvale.Norvale
expected="usr/bin/norvale
usr/share/applications/$id.desktop
usr/share/doc/norvale/changelog.gz
usr/share/doc/norvale/copyright
usr/share/icons/hicolor/64x64/apps/$id.png
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/norvale.1.gz
usr/share/metainfo/$id.metainfo.xml"

# 1. Install from the build.
DESTDIR="$work/destdir" cmake --install "$build" --prefix /usr >/dev/null
installed=$(cd "$work/destdir" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$installed"))"

desktop-file-validate "$work/destdir/usr/share/applications/$id.desktop" \
    || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$work/destdir/usr/share/metainfo/$id.metainfo.xml" \
    || fail "appstreamcli refused the metainfo file"
grep -q "^Icon=$id$" "$work/destdir/usr/share/applications/$id.desktop" || fail "desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$work/destdir/usr/share/metainfo/$id.metainfo.xml" \
    || fail "metainfo names another desktop entry"
file "$work/destdir/usr/share/icons/hicolor/64x64/apps/$id.png" | grep -q '64 x 64, 8-bit/color RGBA' \
    || fail "installed icon is not the 64 by 64 RGBA picture"

# 2. Build the package.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$work"/package/norvale_*_*.deb)
listed=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$listed"))"
[ "$(dpkg-deb -f "$deb" Package)" = norvale ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0 ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
# The packages named in Depends, without versions or alternatives' bars.
depends_names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/[(:].*//; s/[[:space:]]//g' | grep -v '^$' || true)
case "$qt" in
    5) qt_libraries="libQt5Core.so.5 libQt5Gui.so.5 libQt5Widgets.so.5" ;;
    6) qt_libraries="libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6" ;;
    *) fail "unknown Qt major version '$qt'" ;;
esac
# Each library the executable links must come from a package that Depends
# names: the one that ships it on this system, whatever the release calls
# it (libqt5core5a, or libqt5core5t64 since the 64-bit time_t transition).
executable=$work/destdir/usr/bin/norvale
needed=$(objdump -p "$executable" | awk '$1 == "NEEDED" {print $2}')
owner() { dpkg-query -S "$1" 2>/dev/null | sed -n '1s/:.*//p' || true; }
for library in libc.so.6 libstdc++.so.6 $qt_libraries; do
    echo "$needed" | grep -qxF "$library" || fail "the executable does not link $library"
done
for library in $needed; do
    path=$(ldd "$executable" | awk -v name="$library" '$1 == name {print $3}')
    [ -n "$path" ] && [ -e "$path" ] || fail "$library is not found on this system"
    real=$(realpath "$path")
    # The package database names a file by the path it was installed at,
    # with or without the /usr that merged /lib and /usr.
    package=$(owner "$real")
    [ -n "$package" ] || package=$(owner "${real#/usr}")
    [ -n "$package" ] || package=$(owner "$path")
    [ -n "$package" ] || fail "no package ships $library ($real)"
    echo "$depends_names" | grep -qxF "$package" || fail "Depends lacks $package, which ships $library: $depends"
done
dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$' && fail "files not owned by root"

# 3. Unpack and start the packaged executable; it must end cleanly with 0.
dpkg-deb -x "$deb" "$work/unpacked"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
if ! (cd "$work" && HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
      LD_PRELOAD="$autoclose" timeout 30 "$work/unpacked/usr/bin/norvale" >"$work/run.log" 2>&1); then
    cat "$work/run.log" >&2
    fail "the unpacked executable did not end cleanly"
fi
[ -f "$work/home/.Norvale/settings.ini" ] || fail "the unpacked executable saved no settings at its close"

# 4. lintian: no errors. (Nothing is tolerated at present; a warning that
# does not apply to a locally built package would be named here.)
lintian_out=$(lintian --no-tag-display-limit "$deb" 2>&1 || true)
echo "$lintian_out" | grep -E '^E: ' && fail "lintian reports errors"
echo "$lintian_out" | grep -E '^W: ' || true

echo "check_package: $deb passed"
