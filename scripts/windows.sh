#!/usr/bin/env bash
# The 32-bit Windows DLL: cross-built with MinGW-w64 into build-win, its export table checked,
# and its tests run under Wine in a private prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zv_install_windows_deps
zv_install_gbk_locale

build=build-win
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=OFF
cmake --build "$build" -j4

scripts/check_dll_exports.sh "$build/bin/QEVOR_ZOVOC.dll"
scripts/check_key_exports.sh "$build/bin/Sm2Clt.dll" "$build/bin/decodecert.dll"

# The prefix and code page that ctest also gives each test (tests/windows_tests.cmake); set
# per command so that this shell keeps its own locale.
wine_env=(WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEARCH=win32 LANG=zh_CN.GBK LC_ALL=zh_CN.GBK)
mkdir -p "$build/wineprefix"
# Wine's helper processes inherit the standard streams and outlive the first program; started
# here with all three on /dev/null they cannot hold ctest's output pipes open. The first start
# also creates the prefix, which takes the longest.
env "${wine_env[@]}" wineserver -p </dev/null >/dev/null 2>&1 || true
env "${wine_env[@]}" wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
# Tests without their own environment (the fuzz corpora) get the same prefix.
env "${wine_env[@]}" ctest --test-dir "$build" --output-on-failure -j4 || status=$?
env "${wine_env[@]}" wineserver -k </dev/null >/dev/null 2>&1 || true
echo "Test programs not run under Wine:"
sed 's/^/  /' "$build/tests_not_run_under_wine.txt"
exit "$status"
