#!/bin/sh
# Builds the toolkit and runs the bundled example on the board: the program
# upper.asm, assembled by tavo-asm, reads examples/input.txt through the
# board's serial port and prints each line in upper case.
set -e
cd "$(dirname "$0")"
sh tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "--- build/board/tavo build/examples/upper.hex < examples/input.txt"
build/board/tavo build/examples/upper.hex < examples/input.txt
