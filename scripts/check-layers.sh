#!/usr/bin/env bash
# Checks that every include of ours points to its own layer or a lower one,
# so a folder tells what its files may depend on. Lowest first:
#
#   engine         source/engine/**             the signal chain, knows no plug-in
#   state          source/state/**              parameters, their layout, the saved state
#   library        source/presets/library/**    the preset model over the state
#   bar            source/presets/bar/**        the preset bar over the model
#   processor      source/processor/**          the plug-in's audio processor, which
#                                               owns the preset manager
#   editor         source/editor/**             the faceplate
#   entry points   source/PluginEntryPoints.cpp the only file that sees them all,
#                  source/standalone/**         and the standalone app's main()
#   shipped        tools/shipped/**             the renderer we install, and what it links
#   developer      tools/developer/**           tools for whoever works on the product
#   test support   tools/test-support/**        programs and pieces only tests use
#   tests          tests/**, benchmarks/**      may include anything
#
# developer and test support sit side by side: neither includes the other.
# An include is looked up as the compiler would find it: beside the file,
# then in source/, tests/ and each tools/<audience>/<tool>/ folder. An
# include found in none of them (JUCE, the generated BinaryData.h, system
# headers) is not ours and is not checked. A file of ours in no layer fails
# too, so a new folder has to be given its place here.
#
# source/presets/ holds two levels, the model and the bar over it, each in a
# sub-folder of its own.
#
# Prints each include that points up, naming the file, the include and the
# two layers, and exits non-zero if there is any.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cd "$repo_root"

# Includes allowed to point up, each as "<file> <include as written>": none.
# Keep it that way; a move in progress may list one here for a while.
allowed_upward_includes=()

# Prints "<rank> <layer name>" for a path, or nothing if it is in no layer.
layer_of() {
    case "$1" in
        source/engine/*) echo "0 engine" ;;
        source/state/*) echo "1 state" ;;
        source/presets/library/*) echo "2 library" ;;
        source/presets/bar/*) echo "3 bar" ;;
        source/processor/*) echo "4 processor" ;;
        source/editor/*) echo "5 editor" ;;
        source/PluginEntryPoints.cpp | source/standalone/*) echo "6 entry-points" ;;
        tools/shipped/*) echo "7 shipped" ;;
        tools/developer/*) echo "8 developer" ;;
        tools/test-support/*) echo "8 test-support" ;;
        tests/* | benchmarks/*) echo "9 tests" ;;
    esac
}

mapfile -t tool_dirs < <(git ls-files -- 'tools/*/*/*' | cut -d/ -f1-3 | sort -u)

# Prints the file of ours an include names, or nothing.
resolve() {
    local from_dir=$1 name=$2 root
    for root in "$from_dir" source tests "${tool_dirs[@]}"; do
        if [ -f "$root/$name" ]; then
            echo "$root/$name"
            return
        fi
    done
}

is_allowed() {
    local entry
    for entry in "${allowed_upward_includes[@]}"; do
        [ "$entry" = "$1 $2" ] && return 0
    done
    return 1
}

mapfile -t files < <(git ls-files -- 'source/*.cpp' 'source/*.h' 'tools/*.cpp' 'tools/*.h' \
    'tests/*.cpp' 'tests/*.h' 'benchmarks/*.cpp' 'benchmarks/*.h')
[ ${#files[@]} -gt 0 ] || { echo "check-layers: no C++ files found" >&2; exit 1; }

failures=0
checked=0
for file in "${files[@]}"; do
    info=$(layer_of "$file")
    rank=${info%% *}
    layer=${info#* }
    if [ -z "$info" ]; then
        echo "check-layers: $file is in no layer; give its folder a place in scripts/check-layers.sh" >&2
        failures=$((failures + 1))
        continue
    fi
    [ "$layer" = tests ] && continue # the top: anything below may be included
    while IFS= read -r name; do
        target=$(resolve "$(dirname "$file")" "$name")
        [ -n "$target" ] || continue
        checked=$((checked + 1))
        target_info=$(layer_of "$target")
        target_rank=${target_info%% *}
        target_layer=${target_info#* }
        if [ -n "$target_info" ] && { [ "$target_layer" = "$layer" ] || [ "$target_rank" -lt "$rank" ]; }; then
            continue
        fi
        if is_allowed "$file" "$name"; then
            continue
        fi
        echo "check-layers: $file includes \"$name\": layer '$layer' may not include layer '${target_layer:-none}' ($target)" >&2
        failures=$((failures + 1))
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) point up or lie outside the layers" >&2
    exit 1
fi
echo "check-layers: ${#files[@]} files, $checked includes of ours, none points up"
