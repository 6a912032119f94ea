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

# True when no other user can change a file or folder with this owner and
# these mode bits (octal): it belongs to root or to the user running this,
# and neither its group nor others may write to it. With sticky-ok, a sticky
# folder such as /tmp passes too: others can add entries there but cannot
# replace ours.
only_we_can_change() {
    local owner=$1 bits=$((8#$2)) rule=$3
    [ "$owner" -eq 0 ] || [ "$owner" -eq "$EUID" ] || return 1
    ((bits & 8#022)) || return 0
    [ "$rule" = sticky-ok ] && ((bits & 8#1000))
}

# Refuses unless each of the existing folders given is a folder that no
# other user can change; rule as for only_we_can_change. One stat for all.
check_folders() {
    local rule=$1 i owner bits type
    shift
    [ $# -gt 0 ] || return 0
    local -a dirs=("$@") lines
    mapfile -t lines < <(stat -c '%u %a %F' -- "${dirs[@]}")
    [ ${#lines[@]} -eq ${#dirs[@]} ] || refuse "cannot read the owners of ${dirs[*]}"
    for i in "${!dirs[@]}"; do
        read -r owner bits type <<< "${lines[i]}"
        [ "$type" = directory ] || refuse "${dirs[i]} is not a folder"
        only_we_can_change "$owner" "$bits" "$rule" ||
            refuse "${dirs[i]} belongs to another user or others can write to it; a --system install goes only through folders that only root (or you) can change"
    done
}

# Sets on_the_way to the existing folders from below "from" down to each of
# the paths (which have no links, being resolved), each folder once.
folders_on_the_way() {
    local from=$1 path dir part
    local -A seen=()
    local -a parts
    shift
    on_the_way=()
    for path in "$@"; do
        dir=$from
        IFS=/ read -r -a parts <<< "${path#"$from"}"
        for part in "${parts[@]}"; do
            [ -n "$part" ] || continue
            dir="$dir/$part"
            [ -e "$dir" ] || break
            [ -n "${seen[$dir]:-}" ] && continue
            seen[$dir]=1
            on_the_way+=("$dir")
        done
    done
}

# Checks DESTDIR for a system install and sets root to it (empty for "/").
# It is taken as written, with . and .. folded away; no component may be a
# link, DESTDIR must be a folder that no other user can change, and so must
# the folders above it, which may be sticky. Components that do not exist
# yet are made by the install.
check_system_root() {
    local destdir=$1 dir="" part
    local -a parts above=(/)
    check_root_text DESTDIR "$destdir"
    root=$(realpath -m -s -- "$destdir")
    if [ "$root" = / ]; then
        root=""
        check_folders strict /
        return
    fi
    IFS=/ read -r -a parts <<< "$root"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        dir="$dir/$part"
        [ -L "$dir" ] && refuse "DESTDIR must not be or lie under a link, and $dir is one"
        [ -e "$dir" ] || break
        [ "$dir" = "$root" ] || above+=("$dir")
    done
    check_folders sticky-ok "${above[@]}"
    if [ -e "$root" ]; then
        check_folders strict "$root"
    fi
}

# Sets the named variables to the given install folders, each resolved once
# through its links. For a system install each must stay under the root,
# and no other user may be able to change any folder on the way to it.
resolve_dests() {
    local count=$(($# / 2)) i
    local -a names=("${@:1:count}") paths=("${@:count+1}") resolved
    mapfile -t resolved < <(realpath -m -- "${paths[@]}")
    [ ${#resolved[@]} -eq "$count" ] || refuse "cannot resolve ${paths[*]}"
    if [ "$install_mode" = --system ]; then
        for i in "${!paths[@]}"; do
            case "${resolved[i]}/" in
                "$root"/*) ;;
                *) refuse "${paths[i]} leads out of ${root:-/} (to ${resolved[i]}) through a link" ;;
            esac
        done
        folders_on_the_way "$root" "${resolved[@]}"
        check_folders strict "${on_the_way[@]}"
    fi
    for i in "${!names[@]}"; do
        printf -v "${names[i]}" '%s' "${resolved[i]}"
    done
}

install_paths() {
    install_mode=$1
    local base
    case "$install_mode" in
        "")
            check_root_text HOME "${HOME:-}"
            base=$HOME
            ;;
        --system)
            # Folders made by a system install are for everyone to read.
            umask 022
            check_system_root "${DESTDIR:-/}"
            base=$root/usr/local
            ;;
        *)
            echo "usage: $(basename "$0") [--system]" >&2
            exit 2
            ;;
    esac
    if [ "$install_mode" = --system ]; then
        resolve_dests vst3_dest lv2_dest bin_dest applications_dest record_dest \
            "$base/lib/vst3" "$base/lib/lv2" "$base/bin" "$base/share/applications" \
            "$base/share/larchmere-tape-delay"
        app_final="/usr/local/bin/Larchmere Tape Delay"
    else
        resolve_dests vst3_dest lv2_dest bin_dest applications_dest record_dest \
            "$base/.vst3" "$base/.lv2" "$base/.local/bin" "$base/.local/share/applications" \
            "$base/.local/share/larchmere-tape-delay"
        app_final="$bin_dest/Larchmere Tape Delay"
    fi
    app_path="$bin_dest/Larchmere Tape Delay"
    desktop_entry="$applications_dest/larchmere-tape-delay.desktop"
    manifest="$record_dest/installed-files"
    # The only places whose files uninstall.sh will remove.
    install_roots=("$vst3_dest" "$lv2_dest" "$bin_dest" "$applications_dest" "$record_dest")
}
