#!/usr/bin/env bash
# What Windows sees of norvale.exe: a 64-bit GUI-subsystem program, aware
# of Terminal Server, that loads only the DLLs beside it and Windows' own, and carries IDI_ICON1, a
# single 64 by 64 32-bit image, pixel for pixel the window icon; its file
# properties (the version resource) and the manifest that tells Windows
# how to run it.
#   check_executable.sh BIN/norvale.exe resources/icons/norvale.png VERSION
set -euo pipefail
exe=$1
icon_png=$2
version=$3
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

# The file icon.
if ! wrestool -x --type=group_icon --name=IDI_ICON1 -o "$work/icon.ico" "$exe" ||
    [ ! -s "$work/icon.ico" ]; then
    fail "no icon group IDI_ICON1"
else
    images=$(icotool -l "$work/icon.ico")
    echo "ok: IDI_ICON1 holds: $images"
    [ "$(printf '%s\n' "$images" | wc -l)" -eq 1 ] || fail "IDI_ICON1 holds more than one image"
    [[ $images == *"--width=64 --height=64 --bit-depth=32"* ]] || fail "IDI_ICON1 is not 64x64 at 32 bits"
    icotool -x -o "$work/icon.png" "$work/icon.ico"
    differing=$(compare -metric AE "$work/icon.png" "$icon_png" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "IDI_ICON1 differs from the window icon in $differing pixels"
fi

# The file properties Explorer shows, from the project's version.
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
# paths longer than 260 characters.
manifest=$($resources manifest "$exe") || fail "no application manifest"
expect_values "manifest" "$manifest" \
    "assemblyVersion=$version.0" \
    "requestedExecutionLevel=asInvoker" \
    "supportedOS=7, 8, 8.1, 10 and 11" \
    "dpiAware=true/pm" \
    "dpiAwareness=PerMonitor" \
    "longPathAware=true"
[ "$(wrestool -l --type=24 "$exe" | wc -l)" -eq 1 ] || fail "more than one manifest"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "norvale.exe: all checks passed"
