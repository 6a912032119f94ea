#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, which runs lintian on it)
# into a scratch folder, then installs and purges it in a scratch root with
# dpkg --root (tests/package/package-install.sh): the machine running this is
# never touched. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/common.sh"

started=$SECONDS
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$repo_root/scripts/package.sh" "$out"
"$repo_root/tests/package/package-install.sh" "$out"/larchmere-tape-delay_*.deb \
    "$repo_root/tests/package/expected-files.txt"
echo "test-package: all passed in $((SECONDS - started)) s"
