#!/usr/bin/env bash
# What Windows sees of norvale.exe: a 64-bit GUI-subsystem program, aware
# of Terminal Server, that loads only the DLLs beside it and Windows' own,
# and carries IDI_ICON1, 32-bit images at 16, 24, 32, 48, 64 and 256
# pixels, the 64 pixel one pixel for pixel the window icon and the others
# the icon's SVG drawn at their size; its file properties (the version
# resource) and the manifest that tells Windows how to run it.
#   check_executable.sh BIN/norvale.exe resources/icons/norvale.png resources/source/norvale.svg VERSION
set -euo pipefail
usage="usage: tests/wine/check_executable.sh BIN/norvale.exe WINDOW_ICON.png ICON.svg VERSION
Checks what Windows sees of norvale.exe: its header, imports, icon, version
resource and manifest."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
esac
if [ "$#" -ne 4 ] || [ "${1#-}" != "$1" ]; then
    echo "$usage" >&2
    exit 2
fi
exe=$1
icon_png=$2
icon_svg=$3
version=$4
resources="python3 $(dirname "$0")/resources.py"
bin=$(dirname "$exe")
work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-exe-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The header's own fields, not a tool's description of them.
fields=$(python3 "$(dirname "$0")/pe_header.py" "$exe") || fields=
header=$(printf '%s\n' "$fields" | grep -v '^dll_characteristics=' | tr '\n' ' ')
if [ "$header" = "format=PE32+ machine=x86-64 subsystem=gui kind=executable " ]; then
    echo "ok: $header"
else
    fail "not a 64-bit GUI program: ${header:-no PE header}"
fi
# Without the flag a Remote Desktop server gives the program per-user
# copies of the Windows folder and its INI files, as for a legacy program.
flags=$(printf '%s\n' "$fields" | sed -n 's/^dll_characteristics=//p')
if [[ ",$flags," == *,terminal-server-aware,* ]]; then
    echo "ok: DLL characteristics $flags"
else
    fail "not Terminal Server aware: the DLL characteristics are \"$flags\""
fi

# Windows' own DLLs, which every Windows has; anything else must be beside
# the program.
system_list=(advapi32.dll comdlg32.dll d3d11.dll dwmapi.dll dxgi.dll gdi32.dll imm32.dll
             kernel32.dll mpr.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll shell32.dll
             shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll
             wtsapi32.dll)
system_dlls=" ${system_list[*]} "
imports() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'
}
declare -A bundled=()
for dll in "$bin"/*.dll "$bin"/platforms/*.dll; do
    bundled[$(basename "$dll" | tr 'A-Z' 'a-z')]=1
done
for module in "$exe" "$bin"/*.dll "$bin"/platforms/qwindows.dll; do
    for dll in $(imports "$module"); do
        if [ -n "${bundled[$dll]:-}" ]; then
            continue
        elif [[ $system_dlls == *" $dll "* ]]; then
            continue
        else
            fail "$(basename "$module") loads $dll, which is neither bundled nor part of Windows"
        fi
    done
done
needed=$(imports "$exe" | sort | tr '\n' ' ')
echo "ok: norvale.exe loads $needed"
for dll in qt5core.dll qt5gui.dll qt5widgets.dll; do
    [[ " $needed" == *" $dll "* ]] || fail "norvale.exe does not load $dll"
done

# The entry point from Qt's entry library: its WinMain splits the command
# line with CommandLineToArgvW; MinGW's own start-up code does not.
[[ $(x86_64-w64-mingw32-objdump -p "$exe") == *CommandLineToArgvW* ]] ||
    fail "the entry point is not Qt's WinMain (no CommandLineToArgvW import)"

# The file icon: an image at each size Explorer, the taskbar and the title
# bar ask for, so that Windows scales none up. Each is drawn at its size:
# compared with the SVG drawn here at that size, an image scaled from
# another size differs by 3% or more (root mean square, of the full
# range), while the same drawing differs by nothing, or by a renderer's
# rounding.
if ! wrestool -x --type=group_icon --name=IDI_ICON1 -o "$work/icon.ico" "$exe" ||
    [ ! -s "$work/icon.ico" ]; then
    fail "no icon group IDI_ICON1"
else
    listing=$(icotool -l "$work/icon.ico")
    images=$(printf '%s\n' "$listing" |
        sed -n 's/.*--index=\([0-9]*\) --width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\2 \3 \4 \1/p' |
        sort -n)
    sizes=$(printf '%s\n' "$images" | awk '{ print $1 "x" $2 "x" $3 }' | paste -sd ' ')
    if [ "$sizes" = "16x16x32 24x24x32 32x32x32 48x48x32 64x64x32 256x256x32" ]; then
        echo "ok: IDI_ICON1 holds $sizes"
    else
        fail "IDI_ICON1 holds \"$sizes\", not 16, 24, 32, 48, 64 and 256 pixels at 32 bits each"
    fi
    while read -r width height _ index; do
        [ -n "$index" ] || continue
        image="$work/icon-$index.png"
        icotool -x --index="$index" -o "$image" "$work/icon.ico" ||
            { fail "IDI_ICON1's $width pixel image cannot be read"; continue; }
        if [ "$width" = 64 ]; then
            differing=$(compare -metric AE "$image" "$icon_png" null: 2>&1 || true)
            if [ "$differing" = 0 ]; then
                echo "ok: IDI_ICON1's 64 pixel image is the window icon"
            else
                fail "IDI_ICON1's 64 pixel image differs from the window icon in $differing pixels"
            fi
            continue
        fi
        rsvg-convert --format=png --width="$width" --height="$height" -o "$work/drawn-$index.png" "$icon_svg"
        difference=$(compare -metric RMSE "$image" "$work/drawn-$index.png" null: 2>&1 || true)
        share=$(printf '%s\n' "$difference" | sed -n 's/^[0-9.e+-]* (\([0-9.e+-]*\))$/\1/p')
        if [ -n "$share" ] && awk -v share="$share" 'BEGIN { exit !(share < 0.01) }'; then
            echo "ok: IDI_ICON1's $width pixel image is the SVG drawn at $width (difference $share)"
        else
            fail "IDI_ICON1's $width pixel image is not the SVG drawn at $width: ${difference:-no comparison}"
        fi
    done <<<"$images"
fi

# The file properties Explorer shows, from the project's version. The fixed
# part: the structure's version 1.0, all the flags Windows defines valid
# and none set (no debug, prerelease, patched, private or special build),
# a Windows NT 32-bit-API program (VOS_NT_WINDOWS32), an application
# (VFT_APP) with no subtype and no date.
expect_values() {
    local what=$1 listing=$2
    shift 2
    local line name wanted actual
    for line in "$@"; do
        name=${line%%=*}
        wanted=${line#*=}
        actual=$(printf '%s\n' "$listing" | sed -n "s/^$name=//p")
        if [ "$actual" = "$wanted" ]; then
            echo "ok: $what $name: $actual"
        else
            fail "$what $name is \"$actual\", expected \"$wanted\""
        fi
    done
}
version_info=$($resources versioninfo "$exe") || fail "no version resource"
expect_values "version resource" "$version_info" \
    "Fixed_FileVersion=$version.0" \
    "Fixed_ProductVersion=$version.0" \
    "Fixed_StrucVersion=0x10000" \
    "Fixed_FileFlagsMask=0x3f" \
    "Fixed_FileFlags=0x0" \
    "Fixed_FileOS=0x40004" \
    "Fixed_FileType=0x1" \
    "Fixed_FileSubtype=0x0" \
    "Fixed_FileDate=0x0" \
    "FileVersion=$version" \
    "ProductVersion=$version" \
    "ProductName=Norvale" \
    "CompanyName=The Norvale developers" \
    "FileDescription=Thermal compensation calculator for coordinate measuring machines" \
    "LegalCopyright=Copyright (c) 2026 the Norvale developers" \
    "OriginalFilename=norvale.exe" \
    "Language=040904b0"

# The manifest: no elevation; Windows 7 to 11 as supported, so that none
# of them applies compatibility shims; per-monitor DPI aware, as Qt 5 makes
# the process at start-up (with the manifest saying the same, Qt's own call
# is refused quietly and Windows never scales the window as a bitmap);
# paths longer than 260 characters. Its identity is a 64-bit program's:
# with another processorArchitecture Windows refuses to start it (a
# side-by-side configuration error).
manifest=$($resources manifest "$exe") || fail "no application manifest"
expect_values "manifest" "$manifest" \
    "assemblyName=example.norvale.Norvale" \
    "assemblyVersion=$version.0" \
    "assemblyType=win32" \
    "processorArchitecture=amd64" \
    "requestedExecutionLevel=asInvoker" \
    "uiAccess=false" \
    "supportedOS=7, 8, 8.1, 10 and 11" \
    "dpiAware=true/pm" \
    "dpiAwareness=PerMonitor" \
    "longPathAware=true"
[ "$(wrestool -l --type=24 "$exe" | wc -l)" -eq 1 ] || fail "more than one manifest"
# Element by element, each in its namespace (Windows ignores a setting in
# another one), with nothing beside them: an element or attribute added,
# lost or changed shows here.
cat >"$work/manifest-wanted" <<EOF
assembly ns=urn:schemas-microsoft-com:asm.v1 manifestVersion=1.0
assembly/assemblyIdentity name=example.norvale.Norvale processorArchitecture=amd64 type=win32 version=$version.0
assembly/trustInfo ns=urn:schemas-microsoft-com:asm.v3
assembly/trustInfo/security
assembly/trustInfo/security/requestedPrivileges
assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel level=asInvoker uiAccess=false
assembly/compatibility ns=urn:schemas-microsoft-com:compatibility.v1
assembly/compatibility/application
assembly/compatibility/application/supportedOS Id={35138b9a-5d96-4fbd-8e2d-a2440225f93a}
assembly/compatibility/application/supportedOS Id={4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}
assembly/compatibility/application/supportedOS Id={1f676c76-80e1-4239-95bb-83d0f6d0da78}
assembly/compatibility/application/supportedOS Id={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
assembly/application ns=urn:schemas-microsoft-com:asm.v3
assembly/application/windowsSettings
assembly/application/windowsSettings/dpiAware ns=http://schemas.microsoft.com/SMI/2005/WindowsSettings text=true/pm
assembly/application/windowsSettings/dpiAwareness ns=http://schemas.microsoft.com/SMI/2016/WindowsSettings text=PerMonitor
assembly/application/windowsSettings/longPathAware ns=http://schemas.microsoft.com/SMI/2016/WindowsSettings text=true
EOF
$resources manifest-tree "$exe" >"$work/manifest-tree" || true
if tree_difference=$(diff "$work/manifest-wanted" "$work/manifest-tree"); then
    echo "ok: the manifest holds exactly its $(wc -l <"$work/manifest-wanted") elements"
else
    fail "the manifest's elements differ (< wanted, > found):
$tree_difference"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "norvale.exe: all checks passed"
