#!/usr/bin/env bash
# Fetches and unpacks one source package from a newer Debian release without
# touching the system's apt sources: a private sources list, lists folder and
# cache are used, and the mirror is read from this machine's own apt config.
#
#   fetch-debian-source.sh PACKAGE UPSTREAM_VERSION SUITE DEST_DIR [--orig-only]
#
# With --orig-only the orig tarballs are kept and not unpacked with
# dpkg-source (useful when the Debian revision tarball is not served);
# otherwise the source is unpacked into DEST_DIR/src and the main orig
# tarball is kept beside it.
set -euo pipefail

package=$1
wanted_version=$2
suite=$3
dest=$4
orig_only=${5:-}

die() { echo "fetch-debian-source: $*" >&2; exit 1; }

debian_mirror() {
    local uri=""
    # deb822 sources first, then the one-line format.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$f")
        [ -n "$uri" ] && break
    done
    if [ -z "$uri" ]; then
        uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
              awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }')
    fi
    [ -n "$uri" ] || die "no Debian mirror found in the apt configuration"
    echo "$uri"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/parts" "$work/archives/partial"

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "/usr/share/keyrings/debian-archive-$suite-stable.gpg" ] && keyring="/usr/share/keyrings/debian-archive-$suite-stable.gpg"
echo "deb-src [signed-by=$keyring] $(debian_mirror) $suite main" > "$work/sources.list"

apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list"
          -o "Dir::Etc::SourceParts=$work/parts"
          -o "Dir::State::Lists=$work/lists"
          -o "Dir::Cache::Archives=$work/archives"
          -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
          -o "APT::Sandbox::User=root" -q)

apt-get "${apt_opts[@]}" update >&2 || die "apt-get update for $suite failed"

version=$(apt-cache "${apt_opts[@]}" showsrc "$package" | awk '/^Version:/ { print $2; exit }')
[ -n "$version" ] || die "source package $package not found in $suite"
upstream=${version#*:}
upstream=${upstream%-*}
upstream=${upstream%%+*}
[ "$upstream" = "$wanted_version" ] ||
    die "$suite carries $package $version, but upstream version $wanted_version is needed"

mkdir -p "$work/download"
# The Debian revision tarball may be missing from the mirror; the orig
# tarballs are what matter, so check for them rather than the exit code.
(cd "$work/download" && apt-get "${apt_opts[@]}" source --download-only "$package=$version" >&2) || true

shopt -s nullglob
origs=("$work/download/"*.orig*.tar.*)
[ ${#origs[@]} -gt 0 ] || die "could not download the orig tarballs of $package $version"

rm -rf "$dest.tmp"
mkdir -p "$dest.tmp"
if [ "$orig_only" = "--orig-only" ]; then
    cp "$work/download/"*.orig*.tar.* "$dest.tmp/"
else
    dsc=("$work/download/"*.dsc)
    [ ${#dsc[@]} -eq 1 ] || die "no .dsc for $package $version"
    (cd "$work/download" && dpkg-source --no-check -x "$(basename "${dsc[0]}")" "$dest.tmp/src" >&2) ||
        die "dpkg-source could not unpack $package $version"
    # Kept so that a clean tree can be made again (scripts/patch-juce.sh).
    cp "$work/download/"*.orig.tar.* "$dest.tmp/"
fi
echo "$version" > "$dest.tmp/debian-version"
rm -rf "$dest"
mv "$dest.tmp" "$dest"
echo "fetched $package $version into $dest" >&2
