#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   scripts/test.sh             build/ (RelWithDebInfo)
#   scripts/test.sh --sanitize  build-sanitize/ with AddressSanitizer and UBSan
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build="$root/build"
args=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  args+=(-DORMO_SANITIZE=ON -DORMO_BUILD_BENCHMARKS=OFF)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

"$root/scripts/setup.sh" "$build" "${args[@]}"
jobs="$(nproc)"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
