# Sourced: Wine prefixes for the Windows tests. On Windows a program finds
# its home folder from the user's profile, not from HOME, so each test runs
# in a throwaway Wine prefix of its own, whose user profile is fresh and
# marked as throwaway for the test programs to check.
#
#   norvale_fresh_prefix DIR   makes DIR a new prefix (a copy of a template
#                              made once and cached) and sets WINEPREFIX
#   norvale_profile            the prefix's user profile folder
#   norvale_end_prefix         ends the prefix's Wine processes and its server

export NORVALE_CACHE=${NORVALE_CACHE:-$HOME/.cache/norvale}
export WINEDEBUG=${WINEDEBUG:--all}
# No offers to install Mono or Gecko, and no menu entries on the Linux
# desktop for what the installer puts in the Start menu (Wine 10 records
# them in the prefix's registry, which the uninstall check reads).
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="

norvale_wine_template() {
    local cache=$NORVALE_CACHE
    # Named after Wine's version and the fonts it ships, which are copied in.
    local version
    version=$(printf '%s-fonts-%s' "$(wine --version 2>/dev/null)" \
        "$(dpkg-query -W -f '${Version}' fonts-wine 2>/dev/null)" | tr -c 'A-Za-z0-9.\n-' _)
    local template=$cache/wine-prefix-$version
    mkdir -p "$cache"
    (
        flock 9
        if [ ! -f "$template/.complete" ]; then
            rm -rf "$template"
            local home
            home=$(mktemp -d "${TMPDIR:-/tmp}/norvale-wine-home-XXXXXX")
            HOME=$home WINEPREFIX=$template DISPLAY= wineboot --init >/dev/null 2>&1
            HOME=$home WINEPREFIX=$template wineserver --wait
            # A new prefix has no fonts of its own; Wine ships some.
            cp /usr/share/wine/fonts/*.ttf "$template/drive_c/windows/Fonts/" 2>/dev/null || true
            rm -rf "$home"
            touch "$template/.complete"
        fi
    ) 9>"$cache/wine-prefix.lock"
    echo "$template"
}

norvale_fresh_prefix() {
    local target=$1 template
    template=$(norvale_wine_template)
    rm -rf "$target"
    mkdir -p "$target"
    # The system folders (660 MB) are shared as hard links: Wine only reads
    # them. Where the prefix is on another file system than the cache (as
    # /tmp is on Debian 13, a tmpfs) they are symbolic links to the
    # template's files instead. Everything a program may write is copied.
    local entry
    for entry in "$template"/* "$template"/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        [ "$(basename "$entry")" = drive_c ] || cp -a "$entry" "$target/"
    done
    mkdir -p "$target/drive_c/windows"
    for entry in "$template"/drive_c/*; do
        [ "$(basename "$entry")" = windows ] || cp -a "$entry" "$target/drive_c/"
    done
    for entry in "$template"/drive_c/windows/*; do
        case $(basename "$entry") in
            system32 | syswow64 | winsxs)
                if ! cp -al "$entry" "$target/drive_c/windows/" 2>/dev/null; then
                    rm -rf "$target/drive_c/windows/$(basename "$entry")"
                    cp -as "$(realpath "$entry")" "$target/drive_c/windows/"
                fi ;;
            *) cp -a "$entry" "$target/drive_c/windows/" ;;
        esac
    done
    rm -f "$target/.complete"
    export WINEPREFIX=$target
    touch "$(norvale_profile)/norvale-throwaway-profile"
}

norvale_profile() {
    local user
    for user in "$WINEPREFIX"/drive_c/users/*; do
        if [ "$(basename "$user")" != Public ]; then
            echo "$user"
            return
        fi
    done
    return 1
}

norvale_end_prefix() {
    # Wine names a prefix's server after the folder's inode, which a prefix
    # made next may be given once this one is deleted: the server must be
    # gone first, or the next prefix's programs join it and die with it.
    wineserver --kill >/dev/null 2>&1 || true
    wineserver --wait >/dev/null 2>&1 || true
}
