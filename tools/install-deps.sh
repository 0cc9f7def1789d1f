#!/bin/sh
# Installs the build tools this project needs when they are missing
# (Debian/Ubuntu, run as root or with sudo available).
set -e
missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v make >/dev/null 2>&1 || missing="$missing make"
# GoogleTest only for the test suite; the demo sets TAVO_NO_TESTS.
[ -n "$TAVO_NO_TESTS" ] || [ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
[ -n "$TAVO_NEED_CLANG" ] && { command -v clang++ >/dev/null 2>&1 || missing="$missing clang"; }
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y $missing
