#!/bin/sh
# Runs a test program as an ordinary user, so that permission bits hold:
# as itself when it is not root, as nobody when it is. Exits 77, which
# ctest reports as skipped, when nobody cannot reach the program.
# With --no-account, as a user the password database does not know (as a
# container's numeric user may be): root picks a free number; anyone else
# runs as itself only if it has no entry either, and skips otherwise.
#   as-ordinary-user.sh [--no-account] PROGRAM [ARGUMENTS...]
set -eu
usage="usage: tests/as-ordinary-user.sh [--no-account] PROGRAM [ARGUMENT...]
Runs a test program as an ordinary user: itself, or nobody when run as root;
with --no-account, as a user the password database does not know."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    --no-account) ;;
    -* | "") echo "$usage" >&2; exit 2 ;;
esac
if [ "${1:-}" = --no-account ] && [ $# -lt 2 ]; then
    echo "$usage" >&2
    exit 2
fi
user=nobody
group=nogroup
if [ "${1:-}" = --no-account ]; then
    shift
    if [ "$(id -u)" -ne 0 ]; then
        if getent passwd "$(id -u)" >/dev/null; then
            echo "as-ordinary-user: this user has an account entry and cannot be another; skipped" >&2
            exit 77
        fi
        exec "$@"
    fi
    user=
    for number in $(seq 47001 47100); do
        if ! getent passwd "$number" >/dev/null && ! getent group "$number" >/dev/null; then
            user=$number
            group=$number
            break
        fi
    done
    if [ -z "$user" ]; then
        echo "as-ordinary-user: no free user number; skipped" >&2
        exit 77
    fi
elif [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
as_user() {
    setpriv --reuid="$user" --regid="$group" --clear-groups "$@"
}
if ! as_user test -x "$1"; then
    echo "as-ordinary-user: $user cannot run $1 here; skipped" >&2
    exit 77
fi
# A temporary folder of the user's own for the test's home folders.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/norvale-user-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
chown "$user:$group" "$tmp"
status=0
as_user env TMPDIR="$tmp" QT_QPA_PLATFORM=offscreen "$@" || status=$?
exit "$status"
