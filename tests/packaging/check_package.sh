#!/usr/bin/env bash
# Installs into a temporary DESTDIR and builds the Debian package, then checks
# both: the exact file list, the desktop entry and AppStream data, the
# package's computed dependencies, lintian, and that the unpacked executable
# starts and ends cleanly.
#   check_package.sh BUILD_DIR AUTOCLOSE_MODULE
set -euo pipefail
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
case "$qt" in
    5) qt_libraries="libqt5core5a libqt5gui5 libqt5widgets5" ;;
    6) qt_libraries="libqt6core6 libqt6gui6 libqt6widgets6" ;;
    *) fail "unknown Qt major version '$qt'" ;;
esac
for library in libc6 libstdc++6 $qt_libraries; do
    echo "$depends" | grep -q "\b$library\b" || fail "Depends lacks $library: $depends"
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
