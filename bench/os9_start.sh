#!/bin/sh
# The OS-9 commands' module sizes and the start-up time of a one-shot
# os9run shell "echo hi" against sh -c "echo hi" (medians of N runs).
# Usage: bench/os9_start.sh [build folder] [runs]
build="${1:-build}"
runs="${2:-50}"
os9run="$build/os9/kernel/os9run"
[ -x "$os9run" ] || { echo "no $os9run: build first" >&2; exit 1; }

echo "module sizes (bytes):"
for module in "$build"/os9/root/CMDS/*; do
    printf '  %-8s %6d\n' "$(basename "$module")" "$(wc -c <"$module")"
done

# The median, in microseconds, of the wall time of runs of the command.
median_us() {
    i=0
    while [ $i -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
        i=$((i + 1))
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

shell_us=$(median_us "$os9run" shell "echo hi")
echo_us=$(median_us "$os9run" echo hi)
sh_us=$(median_us sh -c "echo hi")
echo "start-up, median of $runs runs:"
echo "  os9run shell \"echo hi\"  ${shell_us} us"
echo "  os9run echo hi          ${echo_us} us"
echo "  sh -c \"echo hi\"         ${sh_us} us"
awk -v a="$shell_us" -v b="$sh_us" 'BEGIN { printf "  ratio                   %.2fx (target: within 3x)\n", a / b }'
