#!/bin/sh
# Runs a test program with its temporary folder on a tiny disk of its own
# (a 512 KiB tmpfs) in a private mount namespace, and removes the mount
# point afterwards. Exits 77, which ctest reports as skipped, where the
# machine allows no private mount namespace.
#   in-small-disk.sh PROGRAM [ARGUMENTS...]
set -eu
usage="usage: tests/failshim/in-small-disk.sh PROGRAM [ARGUMENT...]
Runs a test program with its temporary folder on a 512 KiB tmpfs in a private
mount namespace."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -* | "") echo "$usage" >&2; exit 2 ;;
esac
if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "in-small-disk: no private mount namespace here; skipped" >&2
    exit 77
fi
disk=$(mktemp -d "${TMPDIR:-/tmp}/norvale-small-disk-XXXXXX")
trap 'rmdir "$disk"' EXIT
status=0
unshare --mount --propagation private sh -c '
    set -e
    mount -t tmpfs -o size=512k,mode=0700 norvale-small-disk "$0"
    TMPDIR="$0" NORVALE_SMALL_DISK="$0" "$@"' "$disk" "$@" || status=$?
exit "$status"
