#!/usr/bin/env bash
# Configures (once) and builds one preset: scripts/build.sh [preset] [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
if [[ ! -f "build/$preset/build.ninja" ]]; then
  cmake --preset "$preset" >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
if (($# > 0)); then
  cmake --build "build/$preset" -j"$jobs" --target "$@"
else
  cmake --build "build/$preset" -j"$jobs"
fi
