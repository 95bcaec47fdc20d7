#!/bin/sh
# Runs a test program as an ordinary user, so that permission bits hold:
# as itself when it is not root, as nobody when it is. Exits 77, which
# ctest reports as skipped, when nobody cannot reach the program.
#   as-ordinary-user.sh PROGRAM [ARGUMENTS...]
set -eu
usage="usage: tests/as-ordinary-user.sh PROGRAM [ARGUMENT...]
Runs a test program as an ordinary user: itself, or nobody when run as root."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -* | "") echo "$usage" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
}
if ! as_nobody test -x "$1"; then
    echo "as-ordinary-user: nobody cannot run $1 here; skipped" >&2
    exit 77
fi
# A temporary folder of nobody's own for the test's home folders.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/norvale-user-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
chown nobody:nogroup "$tmp"
status=0
as_nobody env TMPDIR="$tmp" QT_QPA_PLATFORM=offscreen "$@" || status=$?
exit "$status"
