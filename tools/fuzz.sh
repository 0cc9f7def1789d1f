#!/bin/sh
# Builds the libFuzzer targets with clang and the sanitizers and runs each
# for a bounded time: tools/fuzz.sh [seconds per target] [target ...].
# Crash inputs are left in build-fuzz/findings/<target>/.
set -e
cd "$(dirname "$0")/.."
TAVO_NEED_CLANG=1 sh tools/install-deps.sh
seconds="${1:-30}"
[ $# -gt 0 ] && shift
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets="$*"
[ -z "$targets" ] && targets=$(ls build-fuzz/fuzz | grep '^fuzz_' | grep -v '\.')
status=0
for target in $targets; do
    corpus="build-fuzz/corpus/$target"
    findings="build-fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    [ -d "fuzz/seeds/$target" ] && cp -r "fuzz/seeds/$target/." "$corpus/"
    echo "== $target: $seconds s"
    if ! (cd "$findings" && "../../fuzz/$target" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 "../../../$corpus" 2>"../$target.log"); then
        echo "$target found a failure; see build-fuzz/findings/$target.log"
        tail -40 "build-fuzz/findings/$target.log"
        status=1
    fi
done
exit $status
