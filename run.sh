#!/usr/bin/env bash
# Installs what is missing, builds, and walks the main road through the library on the emulated
# device and signing key: read the device, issue a VAT invoice, query it back, verify its
# signature. Each request file of tools/samples/ is printed with the library's answer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zv_install_linux_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=OFF >/dev/null
cmake --build build >/dev/null

# Each request runs in a process of its own; the emulated device and key keep their state in
# this file (and in its ".key" companion) in between. A fresh one makes the road repeatable:
# the invoice number of the issuing sample is still free.
export ZVEMU_STATE="$PWD/build/zvemu_road.state"
rm -f "$ZVEMU_STATE" "$ZVEMU_STATE.key" "$ZVEMU_STATE.bad"

for req in tools/samples/*.xml; do
  echo "== request $req"
  cat "$req"
  echo "== response"
  build/bin/zvdisk "$req"
done
