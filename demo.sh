#!/bin/sh
# Builds only what the demo runs (the board program tavo, the assembler and
# the example upper.asm; no tests, so no GoogleTest) into build-release/,
# then runs the example on the board: it reads examples/input.txt through
# the board's serial port and prints each line in upper case.
set -e
cd "$(dirname "$0")"
TAVO_NO_TESTS=1 sh tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tavo tavo-srec example_upper_hex example_upper_s19
echo "--- build-release/board/tavo build-release/examples/upper.hex < examples/input.txt"
build-release/board/tavo build-release/examples/upper.hex < examples/input.txt
echo "--- now type into it yourself:  build-release/board/tavo build-release/examples/upper.hex"
