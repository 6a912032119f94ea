#!/usr/bin/env bash
# Checks that every C++ file of ours is formatted as .clang-format says,
# with Debian's clang-format; prints the differences and exits non-zero when
# any file would change. Formats nothing itself: run clang-format -i on the
# files it names.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cd "$repo_root"
mapfile -d '' files < <(git ls-files -z -- \
    'source/*.cpp' 'source/*.h' 'tests/*.cpp' 'tests/*.h' \
    'benchmarks/*.cpp' 'benchmarks/*.h' 'tools/*.cpp' 'tools/*.h')
[ ${#files[@]} -gt 0 ] || { echo "check-format: no C++ files found" >&2; exit 1; }

echo "== format check ($(clang-format --version))"
if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "check-format: the files above are not formatted; run clang-format -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
