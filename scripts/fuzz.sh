#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for the given seconds.
# Each target first replays its committed corpus (fuzz_<name>_replay): a target that drives the
# emulated device fails there when no input reached the device, and the step stops.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
# Every input starts from the emulated device's default profile; no state file of another run.
unset ZVEMU_STATE
source scripts/deps.sh
# The emulated key of the fuzz build needs OpenSSL, as the tests do.
zv_install_linux_deps
zv_apt_install clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZV_FUZZ=ON -DZV_SANITIZE=ON -DZV_TESTS=OFF >/dev/null
targets=$(cd fuzz && ls fuzz_*.cc | sed 's/\.cc$//')
replays=$(for target in $targets; do echo "${target}_replay"; done)
# The targets that drive the device depend on the emulated device and key, which build with them.
cmake --build build-fuzz --target $targets $replays
# Handlers that write files (SJJJM) write them in this folder, under the names inputs give.
run="$PWD/build-fuzz/run"
mkdir -p "$run"
# A mutated input can name any absolute path for that file: run as root, a target could replace
# any file of this machine, so under root the targets run as an unprivileged user, who may write
# only in the run folder and the working corpora.
# Where that user cannot reach the build (a checkout in a folder closed to others), the step
# says so and runs the targets as they are.
as_fuzzer=()
if [[ $(id -u) -eq 0 ]]; then
  as_fuzzer=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  chown -R nobody:nogroup "$run"
  probe=$(ls "$PWD"/build-fuzz/lib/*.so 2>/dev/null | head -n 1)
  if ! "${as_fuzzer[@]}" test -x "$PWD/build-fuzz/bin/${targets%%[[:space:]]*}" -a -r "${probe:-$PWD/fuzz}" \
      -a -r "$PWD/fuzz/corpus"; then
    echo "fuzz: user nobody cannot read $PWD/build-fuzz; the targets run as root" >&2
    as_fuzzer=()
  fi
fi
for target in $targets; do
  echo "== replaying the corpus of $target"
  (cd "$run" && "${as_fuzzer[@]}" "../bin/${target}_replay" "../../fuzz/corpus/$target")
  work="$PWD/build-fuzz/corpus-$target"
  mkdir -p "$work"
  cp -n fuzz/corpus/$target/* "$work/" 2>/dev/null || true
  [[ ${#as_fuzzer[@]} -eq 0 ]] || chown -R nobody:nogroup "$run" "$work"
  echo "== fuzzing $target for ${seconds}s"
  # The coverage when the corpus is loaded (INITED) and at the end (DONE), then the statistics.
  (cd "$run" && "${as_fuzzer[@]}" "../bin/$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$run/crash-$target-" "$work" 2>&1) |
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|^==|ERROR|SUMMARY|^fuzz:' | tail -n 20
done
