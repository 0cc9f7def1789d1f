#!/bin/sh
# Builds and runs the whole test suite: ./test.sh (release build in build/),
# ./test.sh asan (address and undefined-behaviour sanitizers in build-asan/).
set -e
cd "$(dirname "$0")"
sh tools/install-deps.sh
preset="${1:-default}"
cmake --workflow --preset "$preset"
