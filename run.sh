#!/usr/bin/env bash
# Installs what is missing, builds, and sends a real request through the library to the
# emulated device.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zv_install_linux_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=OFF >/dev/null
cmake --build build >/dev/null
for req in tools/samples/*.xml; do
  echo "== request $req"
  cat "$req"
  echo "== response"
  build/bin/zvdisk "$req"
done
