#!/bin/sh
# Speed of this tree against an earlier commit, side by side: builds both
# (Release, no tests: this one in build-compare/, the earlier one in a git
# worktree of its own under WORK), builds
# bench/cpu_bench.cpp of this tree against each tree's core, assembles
# bench/sieve.asm and bench/crc.asm with this tree's tavo-asm (for the
# board and as OS-9 modules), and prints the median of RUNS runs of every
# case in millions of 6809 instructions per second, the two trees run one
# right after the other each time.
#
#   bench/compare.sh [commit]        default commit: e37726b
#   RUNS=5 REPS=1000 WORK=/tmp/tavo-compare bench/compare.sh
#
# Instruction counts: cpu_bench counts its own runs; tavo runs the board
# programs, whose counts cpu_bench --count gives; os9run runs the same
# programs as OS-9 modules, counted as the board programs (they differ only
# in the set-up and the printing of the result, under 100 instructions).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
base_commit=${1:-e37726b}
runs=${RUNS:-5}
reps=${REPS:-1000}
work=${WORK:-/tmp/tavo-compare}
mkdir -p "$work"
base="$work/base-$base_commit"

build_tree() { # source build-dir
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$2" -j8 --target tavo os9run tavo-asm tavo_cpu tavo_frame >/dev/null
}

[ -d "$base" ] || git -C "$here" worktree add --detach "$base" "$base_commit" >/dev/null 2>&1
after="$here/build-compare"
build_tree "$here" "$after"
build_tree "$base" "$work/before"
# The trees' builds by name: after (this tree) and before.
build_of() {
    if [ "$1" = after ]; then echo "$after"; else echo "$work/before"; fi
}
for tree in after before; do
    source_dir=$here
    [ $tree = before ] && source_dir=$base
    g++ -std=c++20 -O2 -DNDEBUG -I"$source_dir" -o "$work/cpu_bench-$tree" "$here/bench/cpu_bench.cpp" \
        "$(build_of $tree)/cpu/libtavo_cpu.a" "$(build_of $tree)/frame/libtavo_frame.a"
done

asm="$after/asm/tavo-asm"
mkdir -p "$work/root/CMDS"
for program in sieve crc; do
    "$asm" -D OS9=0 -D 'ACIA=$C000' -D REPS="$reps" -o "$work/$program.hex" "$here/bench/$program.asm"
    "$asm" -f os9 -D OS9=1 -D REPS="$reps" -o "$work/root/CMDS/$program" "$here/bench/$program.asm"
done

# Wall-clock seconds of one run of a command (its output discarded); the
# script stops if a run fails.
seconds_of() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 </dev/null || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

mips() { # instructions seconds
    echo "$1 / $2 / 1000000" | bc -l | xargs printf '%.1f'
}

# The MIPS figure of a cpu_bench line.
mips_of_line() {
    awk '{ for (i = 1; i <= NF; i++) if ($i == "MIPS") { print $(i - 1); exit } }'
}

# One sample a line: tree, case, MIPS (tab-separated).
samples="$work/samples"
: >"$samples"
sample() { # tree case mips
    printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$samples"
}

counts="$work/counts"
for program in sieve crc; do
    echo "$program $("$work/cpu_bench-after" --count "$work/$program.hex")"
done >"$counts"
count_of() { awk -v p="$1" '$1 == p { print $2 }' "$counts"; }

# Every case runs RUNS times, the two trees one right after the other each
# time, so that a change in the machine's speed while the script runs
# touches both alike: the core in-process (cpu_bench, one run a case), then
# the programs as a user runs them.
for i in $(seq "$runs"); do
    for tree in after before; do
        "$work/cpu_bench-$tree" --runs 1 --reps "$reps" "$work/sieve.hex" "$work/crc.hex" \
            >"$work/cpu_bench-$tree.txt"
        while IFS= read -r line; do
            sample "$tree" "$(echo "$line" | cut -c1-35 | sed 's/ *$//')" "$(echo "$line" | mips_of_line)"
        done <"$work/cpu_bench-$tree.txt"
        build=$(build_of $tree)
        for program in sieve crc; do
            count=$(count_of $program)
            seconds=$(seconds_of "$build/board/tavo" "$work/$program.hex")
            sample "$tree" "tavo $program.hex" "$(mips "$count" "$seconds")"
            seconds=$(OSNINEDIR=$work/root seconds_of "$build/os9/kernel/os9run" "$program")
            sample "$tree" "os9run $program" "$(mips "$count" "$seconds")"
        done
    done
done

median_of() { # tree case
    awk -F '\t' -v t="$1" -v c="$2" '$1 == t && $2 == c { print $3 }' "$samples" | sort -n |
        awk '{ m[NR] = $1 } END { print m[int((NR + 1) / 2)] }'
}

table="$work/table.txt"
: >"$table"
awk -F '\t' '$1 == "after" && !seen[$2]++ { print $2 }' "$samples" | while IFS= read -r key; do
    before=$(median_of before "$key")
    after_mips=$(median_of after "$key")
    printf '%-34s %9s %9s %7sx\n' "$key" "$before" "$after_mips" \
        "$(echo "$after_mips / $before" | bc -l | xargs printf '%.1f')" >>"$table"
done

echo "before: $base_commit   after: $(git -C "$here" rev-parse --short HEAD)$(git -C "$here" diff --quiet HEAD || echo ' (with changes)')"
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p')   median of $runs runs, $reps passes of each program"
printf '%-34s %9s %9s %8s\n' "case (MIPS)" before after speed-up
cat "$table"
run9() { OSNINEDIR=$work/root "$after/os9/kernel/os9run" "$1"; }
board() { "$after/board/tavo" "$work/$1.hex" 2>/dev/null | tr -d '\r\n'; }
echo "results (sieve: 076B = 1899 primes, crc: B41E): os9run $(run9 sieve) $(run9 crc), tavo $(board sieve) $(board crc)"
