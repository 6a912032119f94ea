#!/usr/bin/env bash
# Installs the Debian package with its dependencies on a bare Debian 12 and
# plays it there: debootstrap makes a minimal system in a scratch folder
# (from the Debian mirror this machine's apt already uses), apt installs the
# package into it, then lv2ls must list the LV2, larchmere-render --demo must
# render, and the project's VST3 host test must pass against the installed
# VST3. Purging the package must leave none of its files. Needs root and
# debootstrap, and a build of larchmere_vst3_tests; takes a few minutes and
# is not part of scripts/test.sh.
#
#   check-package-on-bare-debian.sh PACKAGE.deb
set -euo pipefail
source "$(dirname "$0")/common.sh"

deb=$(realpath -- "$1")
[ "$EUID" -eq 0 ] || { echo "check-package-on-bare-debian: run as root" >&2; exit 1; }
host_test="$build_dir/larchmere_vst3_tests"
[ -x "$host_test" ] || { echo "check-package-on-bare-debian: build larchmere_vst3_tests first" >&2; exit 1; }
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Release: bookworm' 'Component: main' | head -n 1)
[ -n "$mirror" ] || { echo "check-package-on-bare-debian: no bookworm mirror in apt's configuration" >&2; exit 1; }

root=$(mktemp -d)
log=$(mktemp)
cleanup() {
    umount "$root/proc" 2> /dev/null || true
    rm -rf --one-file-system "$root" "$log"
}
trap cleanup EXIT
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive HOME=/tmp "$@"; }

echo "== debootstrap (minbase)"
# On failure the log's last lines are shown with the mirror's host left out.
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$log" 2>&1 ||
    { tail "$log" | sed -E 's#//[^/ ]+#//(mirror)#g'; exit 1; }
mount -t proc proc "$root/proc"
echo "bare system: $(in_root dpkg-query -W | wc -l) packages"

echo "== apt install ./${deb##*/}"
cp "$deb" "$root/tmp/"
# apt's own messages go to the log; they name the mirror.
in_root apt-get update -q > "$log" 2>&1
in_root apt-get install -y -q "/tmp/${deb##*/}" 2>> "$log" | grep -E "newly installed"
in_root dpkg -L larchmere-tape-delay > "$root/tmp/files.txt"

echo "== lv2ls"
in_root apt-get install -y -q --no-install-recommends lilv-utils >> "$log" 2>&1
in_root lv2ls | tee "$root/tmp/lv2ls.txt"
grep -Fxq urn:larchmeredsp:tapedelay "$root/tmp/lv2ls.txt"

echo "== larchmere-render --demo"
in_root larchmere-render --demo /tmp/demo

echo "== the VST3 host test against /usr/lib/vst3"
# The test looks for the bundle where the build put it; there, in the
# scratch system, a link leads to the installed one.
mkdir -p "$root$(dirname "$vst3_bundle")"
ln -s "/usr/lib/vst3/${vst3_bundle##*/}" "$root$vst3_bundle"
cp "$host_test" "$root/tmp/"
in_root /tmp/larchmere_vst3_tests | tail -n 1

echo "== apt purge"
in_root apt-get purge -y -q larchmere-tape-delay >> "$log" 2>&1
left=0
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    # Folders that other packages share stay.
    [ -d "$root$path" ] && in_root dpkg-query -S "$path" > /dev/null 2>&1 && continue
    [ -e "$root$path" ] && { echo "left after purge: $path"; left=$((left + 1)); }
done < "$root/tmp/files.txt"
[ "$left" -eq 0 ]
echo "check-package-on-bare-debian: all passed"
