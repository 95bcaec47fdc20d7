#!/bin/sh
# The save's cost as strace counts it, against limits: the system calls and
# the syncs of one save of a small settings file (the second save of a run,
# after the first has looked for leftovers), between the probe's markers.
#   save_gate.sh SAVE_PROBE MAX_CALLS MAX_SYNCS
set -eu
usage="usage: tests/savecost/save_gate.sh SAVE_PROBE MAX_CALLS MAX_SYNCS
Counts the system calls and syncs of one save of a small settings file with
strace, and fails above the limits."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
esac
if [ $# -ne 3 ] || case "$1" in -*) true ;; *) false ;; esac; then
    echo "$usage" >&2
    exit 2
fi
probe=$1
max_calls=$2
max_syncs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/.Norvale"
printf '[General]\nAxis_Temp=20\nUnits_Metric=true\n\n[Other_Program]\nKey=1\n' \
    >"$work/.Norvale/settings.ini"
strace -f -qq -o "$work/trace" "$probe" save "$work/.Norvale/settings.ini" >/dev/null
awk '/norvale-probe-begin/ { on = 1; next } /norvale-probe-end/ { on = 0 } on' \
    "$work/trace" >"$work/save"
calls=$(grep -vc 'resumed>' "$work/save" || true)
syncs=$(grep -Ec '^[0-9]+ +(fsync|fdatasync|sync_file_range|syncfs|sync)\(' "$work/save" || true)
echo "save: $calls system calls (at most $max_calls), $syncs syncs (at most $max_syncs)"
if [ "$calls" -eq 0 ]; then
    echo "save_gate: no calls between the markers: the probe did not run as meant" >&2
    exit 1
fi
if [ "$calls" -gt "$max_calls" ] || [ "$syncs" -gt "$max_syncs" ]; then
    echo "save_gate: over the limit; the save's calls:" >&2
    cat "$work/save" >&2
    exit 1
fi
