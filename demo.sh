#!/bin/sh
# Builds only what the demo runs (the board program tavo, the assembler and
# the example upper.asm, os9run and its OS-9 commands; no tests, so no
# GoogleTest) into build-release/, then runs the example on the board: it
# reads examples/input.txt through the board's serial port and prints each
# line in upper case; then an OS-9 command line through the OS-9 shell,
# which leaves nothing behind, so the demo runs again and again.
set -e
cd "$(dirname "$0")"
TAVO_NO_TESTS=1 sh tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tavo tavo-srec example_upper_hex example_upper_s19 \
  os9run os9_commands
echo "--- build-release/board/tavo build-release/examples/upper.hex < examples/input.txt"
build-release/board/tavo build-release/examples/upper.hex < examples/input.txt
echo "--- now type into it yourself (Ctrl-D ends it, Ctrl-] stops the board at any time):"
echo "    build-release/board/tavo build-release/examples/upper.hex"
echo '--- build-release/os9/kernel/os9run shell "echo hello ! tee out; list out; del out"'
build-release/os9/kernel/os9run shell "echo hello ! tee out; list out; del out"
echo "--- an OS-9 shell of your own:  build-release/os9/kernel/os9run   (help lists the commands)"
