# Where scripts/install.sh puts things and scripts/uninstall.sh looks for
# them, and the checks both make before they touch anything. Source it, then
# call install_paths with "" (this user) or "--system".
#
# Each install folder is resolved through its links once, here, and both
# scripts then work only on the resolved paths: a ~/.vst3 that links to a
# folder on another disk is fine. DESTDIR, when set, is put in front of the
# system paths (for packaging and tests); the desktop entry still names the
# app by its final path.

# Stops the calling script; callers refuse before they change anything.
# Inside $(...) it ends only the substitution, so those assignments below
# exit on its failure themselves.
refuse() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

# A root (HOME or DESTDIR) must be absolute: relative paths would land in
# whatever folder the script runs from. Control characters are refused
# because the manifest holds one path a line and a desktop entry's values
# cannot carry them.
check_root_text() {
    local name=$1 value=$2
    case "$value" in
        *[[:cntrl:]]*) refuse "$name holds a newline or another control character; install from a plain path" ;;
        /*) ;;
        *) refuse "$name must be an absolute path, not \"$value\"" ;;
    esac
}

# True when no other user can change what the folder holds: it belongs to
# root or to the user running this, and neither its group nor others may
# write to it. With sticky_ok, a sticky folder such as /tmp passes too:
# others can add entries there but cannot replace ours.
only_we_can_change() {
    local dir=$1 sticky_ok=$2 owner bits
    read -r owner bits < <(stat -c '%u %a' -- "$dir")
    bits=$((8#$bits))
    [ "$owner" -eq 0 ] || [ "$owner" -eq "$EUID" ] || return 1
    ((bits & 8#022)) || return 0
    [ "$sticky_ok" = sticky-ok ] && ((bits & 8#1000))
}

# Refuses unless every existing folder from "from" down to "path" (which
# has no links, being resolved) is a folder that no other user can change.
check_system_chain() {
    local from=$1 path=$2 part dir=$1
    local rest=${path#"$from"}
    local -a parts
    IFS=/ read -r -a parts <<< "$rest"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        dir="$dir/$part"
        [ -e "$dir" ] || return 0
        [ -d "$dir" ] || refuse "$dir is not a folder"
        only_we_can_change "$dir" strict ||
            refuse "$dir belongs to another user or others can write to it; --system installs only through folders that only root can change"
    done
}

# Checks DESTDIR for a system install and prints it as the root (nothing
# for "/"). It is taken as written, with . and .. folded away; every
# component must be a real folder, not a link, and no other user may be
# able to change it (the folders above DESTDIR may be sticky). Components
# that do not exist yet are made by the install.
system_root() {
    local destdir=$1 dir="" part rule normalised
    local -a parts
    check_root_text DESTDIR "$destdir"
    only_we_can_change / strict || refuse "/ can be changed by other users"
    normalised=$(realpath -m -s -- "$destdir")
    [ "$normalised" = / ] && normalised=""
    IFS=/ read -r -a parts <<< "$normalised"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        dir="$dir/$part"
        [ -L "$dir" ] && refuse "DESTDIR must not be or lie under a link, and $dir is one"
        [ -e "$dir" ] || break
        [ -d "$dir" ] || refuse "$dir in DESTDIR is not a folder"
        rule=sticky-ok
        [ "$dir" = "$normalised" ] && rule=strict
        only_we_can_change "$dir" "$rule" ||
            refuse "DESTDIR must belong to root (or you) and be writable by no one else, and $dir is not"
    done
    echo "$normalised"
}

# Resolves an install folder once and, for a system install, checks that it
# stays under the root and that no other user can change the way to it.
resolve_dest() {
    local path=$1 resolved
    resolved=$(realpath -m -- "$path")
    if [ "$install_mode" = --system ]; then
        case "$resolved/" in
            "$root"/*) ;;
            *) refuse "$path leads out of ${root:-/} (to $resolved) through a link" ;;
        esac
        check_system_chain "$root" "$resolved"
    fi
    echo "$resolved"
}

install_paths() {
    install_mode=$1
    local base
    case "$install_mode" in
        "")
            check_root_text HOME "${HOME:-}"
            vst3_dest=$(resolve_dest "$HOME/.vst3") || exit 1
            lv2_dest=$(resolve_dest "$HOME/.lv2") || exit 1
            bin_dest=$(resolve_dest "$HOME/.local/bin") || exit 1
            base=$HOME/.local/share
            ;;
        --system)
            # Folders made by a system install are for everyone to read.
            umask 022
            root=$(system_root "${DESTDIR:-/}") || exit 1
            vst3_dest=$(resolve_dest "$root/usr/local/lib/vst3") || exit 1
            lv2_dest=$(resolve_dest "$root/usr/local/lib/lv2") || exit 1
            bin_dest=$(resolve_dest "$root/usr/local/bin") || exit 1
            base=$root/usr/local/share
            ;;
        *)
            echo "usage: $(basename "$0") [--system]" >&2
            exit 2
            ;;
    esac
    applications_dest=$(resolve_dest "$base/applications") || exit 1
    record_dest=$(resolve_dest "$base/larchmere-tape-delay") || exit 1
    app_path="$bin_dest/Larchmere Tape Delay"
    app_final=$app_path
    if [ "$install_mode" = --system ]; then
        app_final="/usr/local/bin/Larchmere Tape Delay"
    fi
    desktop_entry="$applications_dest/larchmere-tape-delay.desktop"
    manifest="$record_dest/installed-files"
    # The only places whose files uninstall.sh will remove.
    install_roots=("$vst3_dest" "$lv2_dest" "$bin_dest" "$applications_dest" "$record_dest")
}
