#!/usr/bin/env bash
# Builds the library and runs ormo-demo, which writes out/<name>.brep and prints a table.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
"$root/scripts/setup.sh" "$build" -DORMO_BUILD_TESTS=OFF -DORMO_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target ormo-demo
mkdir -p "$root/out"
cd "$root"
"$build/examples/ormo-demo"
