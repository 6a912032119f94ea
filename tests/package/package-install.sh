#!/usr/bin/env bash
# Installs the built Debian package into a scratch root with dpkg --root, so
# the machine running it is never touched, and checks that it installs
# exactly the expected files, and that purging it leaves none of them and
# the root as it was.
#
#   package-install.sh PACKAGE.deb EXPECTED_FILES
#
# EXPECTED_FILES lists every path the package installs (folders too), one a
# line. The scratch root holds no other package, so dependencies are not
# checked here (--force-depends); that the package's Depends names the
# libraries it needs is checked from its control fields instead.
set -uo pipefail
deb=$(realpath -- "$1")
expected_files=$2
root=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$root" "$log"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

package=$(dpkg-deb -f "$deb" Package)
dpkg_in_root=(dpkg --root="$root" --log=/dev/null --force-depends)
[ "$EUID" -eq 0 ] || dpkg_in_root+=(--force-not-root)

# An empty dpkg database is all dpkg needs to install into a folder.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
tree() { (cd "$root" && find . | sort); }
before=$(tree)

"${dpkg_in_root[@]}" --install "$deb" > "$log" 2>&1 || fail "dpkg --install failed: $(cat "$log")"
listed=$(dpkg-query --root="$root" -L "$package" | grep -vx '/\.' | sort)
expected=$(grep -v '^#' "$expected_files" | grep . | sort)
[ "$listed" = "$expected" ] ||
    fail "the package installs other files than expected (< installed, > expected):
$(diff <(echo "$listed") <(echo "$expected"))"
while IFS= read -r path; do
    [ -e "$root$path" ] || fail "listed but not installed: $path"
done <<< "$listed"

# What a machine without FFTW would need to learn: the package says so.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libfftw3-single3 libc6 libstdc++6; do
    grep -q "\b$library\b" <<< "$depends" || fail "Depends lacks $library: $depends"
done

"${dpkg_in_root[@]}" --purge "$package" > "$log" 2>&1 || fail "dpkg --purge failed: $(cat "$log")"
while IFS= read -r path; do
    [ ! -e "$root$path" ] || [ "$path" = / ] || fail "still there after purge: $path"
done <<< "$listed"
# dpkg's own database keeps its bookkeeping files; nothing else may remain.
after=$(tree | grep -v '^\./var/lib/dpkg/')
[ "$(grep -v '^\./var/lib/dpkg/' <<< "$before")" = "$after" ] ||
    fail "the root differs after purge: $(diff <(grep -v '^\./var/lib/dpkg/' <<< "$before") <(echo "$after"))"

echo "package-install: $failures failed"
[ "$failures" -eq 0 ]
