#!/usr/bin/env bash
# Installs what is missing, builds with ASan and UBSan, and runs every test.
#   ./test.sh            the Linux build and its tests
#   ./test.sh --windows  the 32-bit Windows DLL, cross-built, and its tests under Wine
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

if [[ "${1:-}" == "--windows" ]]; then
  exec scripts/windows.sh
fi

zv_install_linux_deps
zv_install_comma_locale
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BENCH=ON
cmake --build build
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build --output-on-failure -j"$(nproc)"
