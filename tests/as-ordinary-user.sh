#!/bin/sh
# Runs a test program as an ordinary user, so that permission bits hold:
# as itself when it is not root, as nobody when it is. Exits 77, which
# ctest reports as skipped, when nobody cannot reach the program.
# With --no-account, as a user the password database does not know (as a
# container's numeric user may be): root picks a free number; anyone else
# runs as itself only if it has no entry either, and skips otherwise.
# With --other-group, as a user in a group besides its own: root gives
# nobody a free group number as well (no group entry is made, so nothing
# is left behind); anyone else runs as itself, in the groups it has.
#   as-ordinary-user.sh [--no-account | --other-group] PROGRAM [ARGUMENTS...]
set -eu
usage="usage: tests/as-ordinary-user.sh [--no-account | --other-group] PROGRAM [ARGUMENT...]
Runs a test program as an ordinary user: itself, or nobody when run as root;
with --no-account, as a user the password database does not know; with
--other-group, in a group besides its own as well."
mode=
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    --no-account | --other-group) mode=$1; shift ;;
    -* | "") echo "$usage" >&2; exit 2 ;;
esac
if [ $# -lt 1 ]; then
    echo "$usage" >&2
    exit 2
fi
# A number that is neither a user's nor a group's here.
free_number() {
    for number in $(seq 47001 47100); do
        if ! getent passwd "$number" >/dev/null && ! getent group "$number" >/dev/null; then
            echo "$number"
            return 0
        fi
    done
    return 1
}
user=nobody
group=nogroup
groups=--clear-groups
if [ "$mode" = --no-account ]; then
    if [ "$(id -u)" -ne 0 ]; then
        if getent passwd "$(id -u)" >/dev/null; then
            echo "as-ordinary-user: this user has an account entry and cannot be another; skipped" >&2
            exit 77
        fi
        exec "$@"
    fi
    if ! user=$(free_number); then
        echo "as-ordinary-user: no free user number; skipped" >&2
        exit 77
    fi
    group=$user
elif [ "$(id -u)" -ne 0 ]; then
    exec "$@"
elif [ "$mode" = --other-group ]; then
    if ! other=$(free_number); then
        echo "as-ordinary-user: no free group number; skipped" >&2
        exit 77
    fi
    groups=--groups=$other
fi
as_user() {
    setpriv --reuid="$user" --regid="$group" "$groups" "$@"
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
