#!/usr/bin/env bash
# Removes what scripts/install.sh installed, as listed in its manifest:
# the files it copied, then the folders it created if they are empty now.
# Nothing else is touched: files added later next to them stay.
#
#   uninstall.sh            the install for this user
#   uninstall.sh --system   the install into /usr/local (DESTDIR as for install)
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$repo_root/scripts/install-paths.sh"

install_paths "${1:-}"

if [ ! -f "$manifest" ]; then
    echo "uninstall: nothing to remove ($manifest not found)" >&2
    exit 1
fi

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
    case "/$path/" in */../* | */./*) kind=bad ;; esac
    case "$kind" in
        file) inside_roots "$path" && { files+=("$path"); continue; } ;;
        dir) { inside_roots "$path" || holds_a_root "$path"; } && { dirs+=("$path"); continue; } ;;
    esac
    echo "uninstall: $manifest has an entry outside the install folders: $line" >&2
    exit 1
done < "$manifest"

for file in "${files[@]}"; do
    rm -f -- "$file"
done
# Created folders were recorded parent first; remove the deepest first.
shopt -s nullglob dotglob
for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
    dir=${dirs[i]}
    [ -d "$dir" ] || continue
    left=("$dir"/*)
    if [ ${#left[@]} -eq 0 ]; then
        rmdir -- "$dir"
    else
        echo "uninstall: kept $dir: it holds files that were not installed"
    fi
done
echo "Removed the Larchmere Tape Delay install listed in $manifest"
