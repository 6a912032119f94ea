#!/usr/bin/env bash
# Checks the manual pages in docs/man against the programs they describe:
# each page lists exactly the options the program's --help lists, and groff
# reads each page without a warning. Also checks what the standalone app
# does with its command line before it would open a window.
#
#   manual-pages.sh REPO_ROOT RENDERER STANDALONE_APP
#
# In a cross build the programs run under the emulator that
# LARCHMERE_EMULATOR names.
set -uo pipefail
repo_root=$1
renderer=$2
standalone_app=$3
failures=0
# The programs run with a scratch HOME, so that one that wrongly starts
# never reads or writes the user's settings; each within a bound, and behind
# the launcher the tests put in front of built programs (an emulator, for
# a cross build), if any.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch
read -r -a launcher <<< "${LARCHMERE_TEST_LAUNCHER:-${LARCHMERE_EMULATOR:-}}"
run_built() { timeout 20 "${launcher[@]}" "$@"; }
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The options a --help text lists: the first column of each line that starts
# with two spaces and a dash ("  --bits 16|24|32f   output ..." gives --bits).
options_in_help() {
    sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/   .*//' | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' |
        tr -d ' ,' | sort -u
}

# The options a manual page lists: the tag line of each .TP paragraph in its
# OPTIONS section, with roff's \- read as a dash.
options_in_page() {
    awk '/^\.SH / { on = ($2 == "OPTIONS") } on && tag { print; tag = 0 } on && /^\.TP/ { tag = 1 }' "$1" |
        sed 's/\\-/-/g' | grep -oE -- '(^|[ "])--?[a-z][a-z-]*' | tr -d ' "' | sort -u
}

check_page() {
    local name=$1 program=$2 page="$repo_root/docs/man/$1.1" help
    help=$(run_built "$program" --help) || { fail "$name --help failed"; return; }
    local from_help from_page
    from_help=$(options_in_help <<< "$help")
    from_page=$(options_in_page "$page")
    [ -n "$from_help" ] || fail "$name: no options found in --help"
    [ "$from_help" = "$from_page" ] ||
        fail "$name: the manual page and --help list different options (< --help, > page):
$(diff <(echo "$from_help") <(echo "$from_page"))"
    local warnings
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
    [ -z "$warnings" ] || fail "$name: groff warns: $warnings"
}

check_page larchmere-render "$renderer"
check_page larchmere-tape-delay "$standalone_app"

# The standalone app answers or refuses these without opening a window:
# arguments, the exit status, and text the output must contain.
rows=(
    "--help|0|Usage: larchmere-tape-delay"
    "-h --bogus|0|Usage: larchmere-tape-delay"
    "--version|0|Larchmere Tape Delay $(sed -n 's/^LARCHMERE_VERSION=//p' "$repo_root/versions.env")"
    "--bogus|2|Unknown option --bogus"
    "song.wav|2|takes no file names"
)
for row in "${rows[@]}"; do
    IFS='|' read -r arguments status words <<< "$row"
    # The display is unset so that a row that wrongly starts the app fails
    # at once instead of opening a window.
    output=$(env -u DISPLAY timeout 20 "${launcher[@]}" "$standalone_app" $arguments 2>&1)
    got=$?
    [ "$got" -eq "$status" ] || fail "larchmere-tape-delay $arguments: exit status $got, wanted $status"
    grep -qF -- "$words" <<< "$output" || fail "larchmere-tape-delay $arguments: output lacks \"$words\": $output"
done

echo "manual-pages: $failures failed"
[ "$failures" -eq 0 ]
