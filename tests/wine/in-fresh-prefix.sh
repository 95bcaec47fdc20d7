#!/usr/bin/env bash
# Runs a Windows program under Wine in a throwaway prefix of its own, and
# returns its exit code:
#   in-fresh-prefix.sh [--qtest] [--unmarked] PROGRAM.exe [ARGUMENT...]
# With --qtest the program is a Qt test: its report is written to a file and
# shown afterwards, since Qt's test library sends it to the debugger's
# channel, not to the output, when the program has no Windows console.
# Anything but a Windows program is refused with exit code 126: Wine would
# hand a Linux program to the desktop and report success whatever it did.
# Where NORVALE_WINE_LAUNCHER names the launcher (tests/wine/launcher.cpp),
# the program is started through it, which keeps its exit code when Wine's
# server kills a Unix side that lingers after the program has ended.
set -uo pipefail
usage="usage: tests/wine/in-fresh-prefix.sh [--qtest] [--unmarked] PROGRAM.exe [ARGUMENT...]
Runs a Windows program under Wine in a throwaway prefix of its own and returns
its exit code."
# --unmarked leaves out the mark that tells the tests the profile is a
# throwaway one, as in a real user's profile.
qtest=false
marked=true
while [ $# -gt 0 ]; do
    case $1 in
        -h | --help) echo "$usage"; exit 0 ;;
        --qtest) qtest=true ;;
        --unmarked) marked=false ;;
        --) shift; break ;;
        -*) printf 'in-fresh-prefix.sh: unknown option %s\n%s\n' "$1" "$usage" >&2; exit 2 ;;
        *) break ;;
    esac
    shift
done
if [ $# -eq 0 ]; then
    echo "$usage" >&2
    exit 2
fi
here=$(dirname "$0")
launcher=${NORVALE_WINE_LAUNCHER:-}
for program in "$1" ${launcher:+"$launcher"}; do
    if ! reason=$(python3 "$here/pe_header.py" --require-windows "$program" 2>&1); then
        echo "in-fresh-prefix.sh: refusing to run $program: $reason" >&2
        exit 126
    fi
done
. "$here/prefix.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-wine-XXXXXX")
cleanup() {
    norvale_end_prefix
    rm -rf "$work"
}
trap cleanup EXIT
# Wine's own links into the Unix home land in the throwaway folder too.
export HOME=$work/home
mkdir -p "$HOME"
norvale_fresh_prefix "$work/prefix" || exit 1
$marked || rm "$(norvale_profile)/norvale-throwaway-profile"
# Unit tests draw offscreen; no window of Wine's own comes up.
unset DISPLAY
$qtest && set -- "$@" -o "$work/report.txt,txt"
if [ -n "$launcher" ]; then
    # Wine's Z: drive is the Unix root.
    windows_path() { case $1 in /*) printf 'Z:%s' "${1//\//\\}" ;; *) printf '%s' "$1" ;; esac; }
    program=$(windows_path "$(realpath "$1")")
    shift
    wine "$launcher" "$(windows_path "$work/exit-code")" "$program" "$@"
    result=$?
    if [ -s "$work/exit-code" ]; then
        code=$(tr -dc 0-9 <"$work/exit-code")
        # Exit statuses are 8 bits: a code that ends in zero bits still fails.
        if [ "$code" -gt 255 ]; then
            echo "in-fresh-prefix.sh: the program ended with code $code" >&2
            result=1
        else
            result=$code
        fi
    elif [ "$result" -eq 0 ]; then
        result=1
    fi
else
    wine "$@"
    result=$?
fi
$qtest && cat "$work/report.txt" 2>/dev/null
exit $result
