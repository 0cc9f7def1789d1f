#!/bin/sh
# Builds the libFuzzer targets with clang and the sanitizers and runs each
# for a bounded time: tools/fuzz.sh [seconds per target] [target ...].
# Each target starts from the generated seeds, fuzz/seeds/<target>/ when
# present, and the corpus of earlier runs (build-fuzz/corpus/<target>/).
# Crash inputs are left in build-fuzz/findings/<target>/, the log of each
# run in build-fuzz/findings/<target>.log.
set -e
cd "$(dirname "$0")/.."
top="$(pwd)"
TAVO_NEED_CLANG=1 sh tools/install-deps.sh
# libFuzzer comes with clang's runtime libraries, which the clang package
# only recommends.
runtime="$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a"
if [ ! -f "$runtime" ]; then
    echo "installing: libclang-rt-dev"
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y libclang-rt-dev
fi
seconds="${1:-30}"
[ $# -gt 0 ] && shift
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers
build="$top/build-fuzz"
"$build/fuzz/make_fuzz_seeds" "$build/seeds"
targets="$*"
[ -z "$targets" ] && targets=$(cd "$build/fuzz" && ls fuzz_* | grep -v '\.')
status=0
passed=0
failed=0
for target in $targets; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/findings/$target.log"
    mkdir -p "$corpus" "$findings"
    [ -d "$build/seeds/$target" ] && cp -r "$build/seeds/$target/." "$corpus/"
    [ -d "fuzz/seeds/$target" ] && cp -r "fuzz/seeds/$target/." "$corpus/"
    echo "== $target: $seconds s"
    # The targets' own output (standard output and error) is discarded;
    # libFuzzer and the sanitizers still report on standard error. The
    # targets change their working directory, so every path is absolute.
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" \
            "$corpus" 2>"$log"; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
        passed=$((passed + 1))
    else
        echo "$target found a failure; see $log"
        tail -40 "$log"
        failed=$((failed + 1))
        status=1
    fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
