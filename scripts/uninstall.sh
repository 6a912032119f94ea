#!/usr/bin/env bash
# Removes what scripts/install.sh installed, as listed in its manifest:
# the files it copied, then the folders it created if they are empty now,
# and the manifest last, so that an uninstall cut short can be run again.
# Nothing else is touched: files added later next to them stay.
#
#   uninstall.sh            the install for this user
#   uninstall.sh --system   the install into /usr/local (DESTDIR as for install)
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$repo_root/scripts/install-paths.sh"

install_paths "${1:-}"

if [ ! -e "$manifest" ] && [ ! -L "$manifest" ]; then
    echo "uninstall: nothing to remove ($manifest not found)" >&2
    exit 1
fi
# Only a manifest this user wrote, and no one else can have changed, says
# what may be removed.
if [ -L "$manifest" ] || [ ! -f "$manifest" ]; then
    refuse "$manifest is not a plain file; nothing was removed"
fi
read -r owner bits < <(stat -c '%u %a' -- "$manifest")
only_we_can_change "$owner" "$bits" strict ||
    refuse "$manifest belongs to another user or others can write to it; nothing was removed"

# True when the path lies inside one of the install folders.
inside_roots() {
    local path=$1 root
    for root in "${install_roots[@]}"; do
        case "$path" in "$root"/*) return 0 ;; esac
    done
    return 1
}

# True when the path is one of the install folders or a folder above one.
holds_a_root() {
    local path=$1 root
    for root in "${install_roots[@]}"; do
        case "$root/" in "$path"/*) return 0 ;; esac
    done
    return 1
}

# The manifest is checked whole before anything is removed, so that a
# damaged or edited one removes nothing outside the install folders.
files=()
dirs=()
while IFS= read -r line; do
    kind=${line%% *}
    path=${line#* }
    case "$path" in /*) ;; *) kind=bad ;; esac
    case "$path/" in */../* | */./* | *//*) kind=bad ;; esac
    # Earlier versions listed the manifest itself; it always goes last.
    [ "$kind $path" = "file $manifest" ] && continue
    case "$kind" in
        file) inside_roots "$path" && { files+=("$path"); continue; } ;;
        dir) { inside_roots "$path" || holds_a_root "$path"; } && { dirs+=("$path"); continue; } ;;
    esac
    refuse "$manifest has an entry outside the install folders: $line"
done < "$manifest"

# Each folder the removal goes through must be reached without a link on
# the way: the manifest lists folders as install made them, and one
# replaced by a link since would lead the removal somewhere else.
declare -A seen=()
through=()
for dir in "${files[@]%/*}" "${dirs[@]}"; do
    [ -n "${seen[$dir]:-}" ] && continue
    seen[$dir]=1
    through+=("$dir")
done
if [ ${#through[@]} -gt 0 ]; then
    mapfile -t resolved < <(realpath -m -- "${through[@]}")
    for i in "${!through[@]}"; do
        [ "${resolved[i]:-}" = "${through[i]}" ] ||
            refuse "${through[i]} is reached through a link now, not as it was installed; nothing was removed"
    done
fi
if [ "$install_mode" = --system ]; then
    existing=()
    for dir in "${through[@]}"; do
        if [ -d "$dir" ]; then existing+=("$dir"); fi
    done
    check_folders strict "${existing[@]}"
fi

for file in "${files[@]}"; do
    if [ -d "$file" ] && [ ! -L "$file" ]; then
        echo "uninstall: kept $file: it is a folder now, not the file that was installed"
    else
        rm -f -- "$file"
    fi
done

# Removes the folder if it is empty now, saying so when it is kept.
remove_dir() {
    local dir=$1 left
    [ -d "$dir" ] || return 0
    left=("$dir"/*)
    if [ ${#left[@]} -eq 0 ]; then
        rmdir -- "$dir"
    else
        echo "uninstall: kept $dir: it holds files that were not installed"
    fi
}

# Created folders were recorded parent first; remove the deepest first. The
# folders holding the manifest wait until it is gone.
shopt -s nullglob dotglob
for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
    case "$manifest" in "${dirs[i]}"/*) ;; *) remove_dir "${dirs[i]}" ;; esac
done
rm -f -- "$manifest"
for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
    case "$manifest" in "${dirs[i]}"/*) remove_dir "${dirs[i]}" ;; esac
done
echo "Removed the Larchmere Tape Delay install listed in $manifest"
