#!/usr/bin/env bash
# Checks how the scripts read the system's release and package mirrors
# (scripts/apt-sources), against apt settings made here: both of apt's
# formats, entries that must be skipped, and the releases without -updates
# and -security suites.
#   apt-sources.sh SOURCE_DIR
set -euo pipefail
usage="usage: tests/apt-sources.sh SOURCE_DIR
Checks how scripts/apt-sources reads apt's settings, against settings made in a
temporary folder."
# shellcheck source=source-dir-argument.sh
. "$(dirname "$0")/source-dir-argument.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-apt-sources-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        echo "apt-sources: $what differs:" >&2
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        failures=$((failures + 1))
    fi
}
system() {
    export NORVALE_ETC=$work/$1
    mkdir -p "$NORVALE_ETC/apt/sources.list.d"
    printf 'ID=debian\nVERSION_CODENAME=%s\n' "$2" >"$NORVALE_ETC/os-release"
}
# shellcheck source=../scripts/apt-sources
. "$source_dir/scripts/apt-sources"

# A stable release in deb822 form, as Debian 12 and 13 install it, with a
# local mirror; a third-party source, a disabled stanza and a source
# stanza, none of which counts; a one-line list with options.
system stable trixie
cat >"$NORVALE_ETC/apt/sources.list.d/debian.sources" <<'EOF'
# The release and its updates
Types: deb
URIs: http://mirror.example/debian/
Suites: trixie trixie-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://source-only.example/debian
Suites: trixie
Components: main

Types: deb
URIs: http://disabled.example/debian
Suites: trixie
Components: main
Enabled: no
EOF
cat >"$NORVALE_ETC/apt/sources.list.d/other.sources" <<'EOF'
Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
EOF
cat >"$NORVALE_ETC/apt/sources.list" <<'EOF'
# deb http://commented.example/debian trixie main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian-security trixie-security main
deb-src http://source-only.example/debian trixie main
EOF
expect "stable release" trixie "$(system_codename)"
expect "stable entries" "http://mirror.example/debian-security trixie-security /usr/share/keyrings/debian-archive-keyring.gpg
http://mirror.example/debian/ trixie /usr/share/keyrings/debian-archive-keyring.gpg
http://mirror.example/debian/ trixie-updates /usr/share/keyrings/debian-archive-keyring.gpg
https://vendor.example/apt nodistro -" "$(apt_deb_entries | LC_ALL=C sort)"
expect "stable mirror" http://mirror.example/debian "$(debian_mirror)"
expect "stable source entries" "Types: deb-src
URIs: http://mirror.example/debian-security
Suites: trixie-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example/debian/
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example/debian/
Suites: trixie-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
" "$(deb_src_entries)
"

# The unstable release: one suite, no -updates, no -security; two mirrors
# in one stanza.
system unstable sid
cat >"$NORVALE_ETC/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
URIs: http://one.example/debian http://two.example/debian
Suites: sid
Components: main
EOF
expect "unstable entries" "http://one.example/debian sid -
http://two.example/debian sid -" "$(apt_deb_entries)"
expect "unstable mirror" http://one.example/debian "$(debian_mirror)"
expect "unstable source entries" "Types: deb-src
URIs: http://one.example/debian
Suites: sid
Components: main

Types: deb-src
URIs: http://two.example/debian
Suites: sid
Components: main
" "$(deb_src_entries)
"

# No entry for the release at all: Debian's own mirror, and no sources.
system none bookworm
echo 'deb http://mirror.example/debian trixie main' >"$NORVALE_ETC/apt/sources.list"
expect "mirror without an entry" http://deb.debian.org/debian "$(debian_mirror)"
expect "source entries without an entry" "" "$(deb_src_entries)"

if [ "$failures" -ne 0 ]; then
    echo "apt-sources: $failures checks failed" >&2
    exit 1
fi
echo "apt-sources: all checks passed"
