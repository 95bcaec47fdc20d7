#!/usr/bin/env bash
# Checks how the scripts take a build folder over from the presets
# (scripts/preset-folder): a folder configured with Ninja is kept as it is,
# one configured with Unix Makefiles is cleared of CMake's files, objects
# and Makefiles (what else it holds stays), and a folder never configured
# is left to the preset.
#   preset-folder.sh SOURCE_DIR
set -euo pipefail
usage="usage: tests/preset-folder.sh SOURCE_DIR
Checks scripts/preset-folder against build folders made here."
# shellcheck source=source-dir-argument.sh
. "$(dirname "$0")/source-dir-argument.sh"
# shellcheck source=../scripts/preset-folder
. "$source_dir/scripts/preset-folder"
work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-preset-folder-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "preset-folder: $*" >&2; failures=$((failures + 1)); }

# A folder as CMake leaves it, with what the tests leave beside.
folder() {
    local dir=$work/$1 generator=$2
    mkdir -p "$dir/CMakeFiles/3.25" "$dir/src/CMakeFiles/norvale.dir" "$dir/e2e/screenshots"
    printf 'CMAKE_GENERATOR:INTERNAL=%s\nCMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n' "$generator" >"$dir/CMakeCache.txt"
    touch "$dir/src/CMakeFiles/norvale.dir/main.cpp.o" "$dir/e2e/screenshots/metric_example.png" \
        "$dir/src/norvale" "$dir/compile_commands.json"
    if [ "$generator" = Ninja ]; then
        touch "$dir/build.ninja"
    else
        touch "$dir/Makefile" "$dir/src/Makefile" "$dir/cmake_install.cmake" "$dir/src/cmake_install.cmake"
    fi
    echo "$dir"
}
listing() { (cd "$1" && find . | LC_ALL=C sort); }

dir=$(folder ninja Ninja)
before=$(listing "$dir")
preset_folder_ready "$dir" 2>/dev/null || fail "a folder configured with Ninja is taken as not ready"
[ "$(listing "$dir")" = "$before" ] || fail "a folder configured with Ninja was changed"

dir=$(folder makefiles "Unix Makefiles")
if preset_folder_ready "$dir" 2>"$work/said"; then
    fail "a folder configured with Unix Makefiles is taken as ready"
fi
grep -q "configured with Unix Makefiles; configuring it again with Ninja" "$work/said" \
    || fail "the change of generator is not said: $(cat "$work/said")"
for gone in CMakeCache.txt CMakeFiles src/CMakeFiles Makefile src/Makefile cmake_install.cmake \
    src/cmake_install.cmake; do
    [ ! -e "$dir/$gone" ] || fail "$gone is left in a folder made with Unix Makefiles"
done
for kept in e2e/screenshots/metric_example.png src/norvale compile_commands.json; do
    [ -e "$dir/$kept" ] || fail "$kept was removed from a folder made with Unix Makefiles"
done

mkdir -p "$work/empty/e2e"
preset_folder_ready "$work/empty" 2>/dev/null && fail "a folder never configured is taken as ready"
[ -d "$work/empty/e2e" ] || fail "a folder never configured was changed"
preset_folder_ready "$work/missing" 2>/dev/null && fail "a missing folder is taken as ready"

[ "$failures" -eq 0 ] || exit 1
echo "preset-folder: passed"
