#!/usr/bin/env bash
# Applies our patch series (patches/juce/series) to the JUCE source tree in
# the cache, and records which series the tree holds.
#
#   patch-juce.sh JUCE_DIR
#
# JUCE_DIR holds the Debian source package as scripts/fetch-debian-source.sh
# leaves it: src/ (unpacked, with Debian's patches applied) and the orig
# tarball. When JUCE_DIR/patch-series (the checksums of the series the tree
# was made with) matches the current series, nothing is done. Otherwise a
# clean tree is made beside it from the orig tarball and Debian's patches,
# our series is applied to it, and only the files whose text differs are
# written into src/: the tree may hold an older or different series, and a
# build recompiles only what the patches touch.
set -euo pipefail

juce_dir=$1
patches=$(cd "$(dirname "$0")/../patches/juce" && pwd)
src="$juce_dir/src"
stamp="$juce_dir/patch-series"

die() { echo "patch-juce: $*" >&2; exit 1; }

# The names in a quilt series file: no comments, no blank lines.
series_of() { sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$1" | awk 'NF { print $1 }'; }

wanted=$(cd "$patches" && series_of series | while read -r p; do sha256sum "$p"; done)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    exit 0
fi

shopt -s nullglob
origs=("$juce_dir/"*.orig.tar.*)
[ ${#origs[@]} -eq 1 ] || die "no orig tarball in $juce_dir (run scripts/setup.sh after removing it)"
[ -f "$src/debian/patches/series" ] || die "$src/debian/patches/series missing"

next="$juce_dir/src.next"
rm -rf "$next"
mkdir -p "$next"
tar -xf "${origs[0]}" -C "$next" --strip-components=1
cp -a "$src/debian" "$next/debian"
apply() { patch -d "$next" -p1 --fuzz=0 --no-backup-if-mismatch -s -i "$1" || die "$1 does not apply"; }
series_of "$next/debian/patches/series" | while read -r p; do apply "$next/debian/patches/$p"; done
series_of "$patches/series" | while read -r p; do apply "$patches/$p"; done

# Into src/: changed and new files written (so they are newer than anything
# built from them), files no longer in the tree removed, the rest untouched.
# Quilt's bookkeeping (.pc/) is Debian's and stays as it is.
changed=0
while IFS= read -r -d '' f; do
    if ! cmp -s "$next/$f" "$src/$f"; then
        mkdir -p "$(dirname "$src/$f")"
        cp "$next/$f" "$src/$f"
        changed=$((changed + 1))
    fi
done < <(cd "$next" && find . -path ./.pc -prune -o -type f -print0)
while IFS= read -r -d '' f; do
    [ -e "$next/$f" ] || { rm -f "$src/$f"; changed=$((changed + 1)); }
done < <(cd "$src" && find . -path ./.pc -prune -o -type f -print0)
rm -rf "$next"

echo "$wanted" > "$stamp"
echo "patch-juce: $(series_of "$patches/series" | wc -l) patches applied to $src ($changed files written)"
