#!/usr/bin/env bash
# The engine's hot loops are kernels (source/engine/shared/InstructionSet.h):
# compiled once for the x86-64 baseline and once, inside
# instructions::runWide, for AVX2 and FMA. Only what the compiler inlines into
# a kernel gets the wide build; a call that leaves it runs its callee's
# baseline code, and nothing but speed shows the slip. This lists every call
# that leaves a wide kernel in the engine's objects and fails on any that is
# not on the list below of calls meant to leave.
#
# Usage: scripts/check-kernels.sh [object directory]
# (default: the engine's objects in the release build).
#
# The objects are read for the machine they were built for, whatever this
# one is: a cross build's with that target's objdump.
set -euo pipefail
source "$(dirname "$0")/common.sh"

objects_dir=${1:-$build_dir/CMakeFiles/LarchmereTapeDelay.dir/source/engine}

mapfile -t objects < <(find "$objects_dir" -name '*.o' 2> /dev/null | sort)
if [ "${#objects[@]}" -eq 0 ]; then
    echo "check-kernels: no engine objects under $objects_dir (build first)" >&2
    exit 1
fi

machine=$(LC_ALL=C readelf -h "${objects[0]}" | sed -n 's/^ *Machine: *//p')
case $machine in
    *X86-64*)
        objdump=x86_64-linux-gnu-objdump
        command -v "$objdump" > /dev/null || objdump=objdump
        ;;
    AArch64)
        # 64-bit ARM has one build of every kernel: its baseline has NEON and
        # fused multiply-adds, so there is no wide build whose calls could
        # leave it. Its objects must hold none; one that did would need a list
        # of its own here.
        objdump=aarch64-linux-gnu-objdump
        command -v "$objdump" > /dev/null ||
            { echo "check-kernels: $objdump not found (scripts/setup.sh --arm64)" >&2; exit 1; }
        wide=$(for object in "${objects[@]}"; do "$objdump" -t -C "$object"; done | grep -c 'instructions::runWide<' || true)
        if [ "$wide" -ne 0 ]; then
            echo "check-kernels: $wide wide kernels in the aarch64 objects, and no list of allowed calls for them" >&2
            exit 1
        fi
        echo "check-kernels: aarch64 objects (read with $objdump): no wide kernels, one build of each; nothing to check"
        exit 0
        ;;
    *)
        echo "check-kernels: skipped, no list of kernel calls for objects built for \"$machine\""
        exit 0
        ;;
esac

# Callees a kernel may call out of line, each with its reason. A pattern is
# an extended regular expression over the demangled name.
allowed=(
    # Cold: a mode switch's end and a non-finite sample forget the state.
    '::(reset|rewind)\(\)$'
    # Cold: the octave shifter's first frame after a reset clears its phases.
    '^larchmere::OctaveShifter::startAfresh\(\)$'
    # One step of an octave frame every 32 samples, in a kernel of its own.
    '^larchmere::OctaveShifter::runStep\(int\)$'
    # FFTW's transforms pick their own vector code when the plan is made.
    '^larchmere::RealFft::(forward|inverse)\(\)$'
    # A block copy, which the C library's memmove does.
    '^larchmere::RingBuffer::copyNewest\(float\*, int\) const$'
    # The C library's own code: block fills and copies, the feedback's soft
    # clip above its knee, the ducker's level.
    '^(memset|memcpy|memmove|tanhf|log10f)$'
)

is_allowed() {
    local pattern
    for pattern in "${allowed[@]}"; do
        [[ $1 =~ $pattern ]] && return 0
    done
    return 1
}

# One line per call leaving a kernel: "<kernel>\t<callee>". A call to a
# function of the same object section has no relocation and names its target
# in the instruction; an indirect call names none.
calls=$(for object in "${objects[@]}"; do
    "$objdump" -d -r -C --no-show-raw-insn "$object" | awk '
        function flush() {
            if (pending && target != "") print kernel "\t" target
            pending = 0
        }
        /^[0-9a-f]+ <.*>:$/ {
            flush()
            kernel = ""
            if ($0 ~ /instructions::runWide</) {
                kernel = $0
                sub(/^[0-9a-f]+ <void larchmere::instructions::runWide<(larchmere::)?/, "", kernel)
                sub(/\(.*/, "", kernel)
            }
            next
        }
        kernel == "" { next }
        pending && /R_X86_64_/ {
            # The relocation names the callee of the instruction above.
            target = $0
            sub(/^.*R_X86_64_[A-Z0-9]+[ \t]+/, "", target)
            sub(/[-+]0x[0-9a-f]+$/, "", target)
            flush()
            next
        }
        { flush() }
        /\t(call|jmp)[ \t]/ {
            # An indirect jump is a switch of the kernel itself; an
            # indirect call leaves it for a callee no one can check.
            if ($0 ~ /\tcall[ \t]+\*/) { print kernel "\t(indirect call)"; next }
            if ($0 ~ /\tjmp[ \t]+\*/) next
            # A target inside a function (+0x...) is a branch of the kernel
            # itself, or a placeholder that the relocation on the next line
            # replaces; a bare function name is a call within the object.
            target = $0
            sub(/^.*</, "", target)
            sub(/>$/, "", target)
            if (target ~ /\+0x[0-9a-f]+$/) target = ""
            pending = 1
        }
        END { flush() }'
done | sort | uniq -c | sed -E 's/^ *([0-9]+) /\1\t/')

status=0
echo "check-kernels: calls leaving the wide kernels (count, kernel, callee)"
while IFS=$'\t' read -r count kernel callee; do
    [ -n "$kernel" ] || continue
    if is_allowed "$callee"; then
        verdict="ok"
    else
        verdict="NOT ALLOWED"
        status=1
    fi
    printf '  %3d  %-42s %-55s %s\n' "$count" "$kernel" "$callee" "$verdict"
done <<< "$calls"

if [ "$status" -ne 0 ]; then
    echo "check-kernels: a kernel calls out of line what should be inlined (mark it LARCHMERE_KERNEL)," \
        "or the call belongs on this script's list, with its reason" >&2
fi
exit "$status"
