#!/usr/bin/env bash
# Builds the Debian package larchmere-tape-delay_<version>_<arch>.deb from a
# release build: the VST3 and LV2 bundles in /usr/lib/vst3 and /usr/lib/lv2,
# the standalone app (larchmere-tape-delay) and larchmere-render in /usr/bin,
# the desktop entry, the icon and the manual pages under /usr/share, and the
# licences with the changelog in /usr/share/doc/larchmere-tape-delay. Then
# lintian checks it; any error or warning fails the script (a warning that
# cannot be mended would be overridden, with its reason, in the package's
# lintian overrides file; none is needed).
#
#   package.sh [OUTPUT_DIR]    writes the package there (default: the build folder)
#   package.sh --arch arm64 [OUTPUT_DIR]
#                              the package for 64-bit ARM, from the cross build
#                              (build-arm64, or LARCHMERE_ARM64_BUILD_DIR;
#                              scripts/setup.sh --arm64 installs what it needs)
#
# The version is the one in versions.env; the run-time dependencies are
# computed from the binaries by dpkg-shlibdeps (for arm64, from the arm64
# libraries' own shlibs, installed by multiarch). Install the result with
# "apt install ./larchmere-tape-delay_<version>_<arch>.deb".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

arch=$(dpkg --print-architecture)
cross=
if [ "${1:-}" = --arch ]; then
    [ "${2:-}" = arm64 ] || { echo "package: --arch takes arm64, the one cross build there is" >&2; exit 2; }
    if [ "$2" != "$arch" ]; then
        cross=aarch64-linux-gnu-
        # The cross build's folder stands for the build folder throughout.
        export LARCHMERE_BUILD_DIR=${LARCHMERE_ARM64_BUILD_DIR:-$here/../build-arm64}
    fi
    arch=$2
    shift 2
fi
source "$here/common.sh"

package=larchmere-tape-delay
packaging=$repo_root/packaging
out_dir=$(realpath -m -- "${1:-$build_dir}")
deb=$out_dir/${package}_${LARCHMERE_VERSION}_${arch}.deb

if [ -n "$cross" ]; then
    configure_arm64 > /dev/null
else
    configure > /dev/null
fi
build --target LarchmereTapeDelay_VST3 LarchmereTapeDelay_LV2 LarchmereTapeDelay_Standalone larchmere-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps expects the tree where debhelper keeps it.
root=$work/debian/$package
docs=$root/usr/share/doc/$package
umask 022

# One date for the changelog, the manual pages and every file's time, taken
# from the last commit, so that the same sources make the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$repo_root" log -1 --format=%ct 2> /dev/null || date +%s)}
maintainer=$(sed -n 's/^Maintainer: //p' "$packaging/debian/control")

# Debian keeps no debugging symbols in the programs themselves.
strip_program() { "${cross}strip" --remove-section=.comment --remove-section=.note "$@"; }
strip_library() { "${cross}strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$@"; }

# The bundles, programs and data files in the system's layout.
lay_out() {
    install -d "$root/DEBIAN" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/bin" "$docs" \
        "$root/usr/share/applications" "$root/usr/share/icons/hicolor/scalable/apps" \
        "$root/usr/share/man/man1"
    cp -R -- "$vst3_bundle" "$root/usr/lib/vst3/"
    cp -R -- "$lv2_bundle" "$root/usr/lib/lv2/"
    install -m 755 -- "$standalone_app" "$root/usr/bin/$package"
    install -m 755 -- "$render_tool" "$root/usr/bin/larchmere-render"
    strip_program "$root/usr/bin/$package" "$root/usr/bin/larchmere-render"
    strip_library "$root/usr/lib/vst3/${vst3_bundle##*/}/Contents/"*-linux/*.so \
        "$root/usr/lib/lv2/${lv2_bundle##*/}/"*.so

    sed -e "s/@EXEC@/$package/" -e "s/@ICON@/$package/" "$packaging/$package.desktop.in" \
        > "$root/usr/share/applications/$package.desktop"
    install -m 644 -- "$packaging/$package.svg" "$root/usr/share/icons/hicolor/scalable/apps/"
}

# Each manual page with the release's date and version in its title line.
add_manual_pages() {
    local page date
    date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
    for page in "$repo_root"/docs/man/*.1; do
        sed -E "s/^(\.TH [^ ]+ 1) \"\" \"Larchmere Tape Delay\"/\1 \"$date\" \"Larchmere Tape Delay $LARCHMERE_VERSION\"/" "$page" |
            gzip -9n > "$root/usr/share/man/man1/${page##*/}.gz"
    done
}

# Indents a licence text as a field of the copyright file: one space before
# each line, a lone dot for an empty one.
as_field() { sed -e 's/^$/./' -e 's/^/ /'; }

# The copyright file in the distribution's machine-readable form, with the
# full texts of the licences Debian does not keep in /usr/share/common-licenses.
add_copyright() {
    # Passed through the environment, where awk takes backslashes as written.
    AGPL_TEXT=$(as_field < "$repo_root/LICENSE") OFL_TEXT=$(as_field < "$repo_root/resources/ArchivoNarrow-OFL.txt") \
        awk '/^@[A-Z]+_TEXT@$/ { print ENVIRON[substr($0, 2, length($0) - 2)]; next } { print }' \
        "$packaging/debian/copyright.in" > "$docs/copyright"
}

# A native package's changelog: one entry for this version.
write_changelog() {
    cat > "$work/debian/changelog" <<EOF
$package ($LARCHMERE_VERSION) stable; urgency=medium

  * Larchmere Tape Delay $LARCHMERE_VERSION.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
    gzip -9n < "$work/debian/changelog" > "$docs/changelog.gz"
}

# The control file: dependencies from the libraries the binaries link,
# the installed size from the tree.
write_control() {
    local -a binaries
    mapfile -t binaries < <(find "$root" -type f \( -name '*.so' -o -path "$root/usr/bin/*" \) | sort)
    # For a cross build, dpkg's tools take the target's architecture (its
    # multiarch library folder and shlibs, its objdump) from the environment
    # dpkg-architecture sets, which checks it against the compiler's.
    local -a for_arch=(env ${cross:+CC=${cross}gcc} dpkg-architecture -a"$arch" -c)
    (cd "$work" && "${for_arch[@]}" dpkg-shlibdeps -Tdebian/substvars "${binaries[@]}")
    (cd "$work" && "${for_arch[@]}" dpkg-gencontrol -p"$package" -Tdebian/substvars -P"$root")
}

mkdir -p "$root"
cp "$packaging/debian/control" "$work/debian/control"
lay_out
add_manual_pages
add_copyright
write_changelog
write_control
(cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out_dir"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" > /dev/null
echo "package: $deb"
sed -n 's/^Depends: /package: depends on /p' "$root/DEBIAN/control"

echo "== lintian"
lintian --fail-on error,warning --display-info "$deb"
echo "package: lintian found no error and no warning"
