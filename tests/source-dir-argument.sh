# Sourced by the script checks that take the source folder as their one
# argument, with their arguments and $usage set: --help and -h print the
# usage, anything but one path is refused with exit code 2, and source_dir
# is that path.
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
esac
if [ $# -ne 1 ] || [ "${1#-}" != "$1" ]; then
    echo "$usage" >&2
    exit 2
fi
# shellcheck disable=SC2034 # read by the script that sources this
source_dir=$1
