#!/usr/bin/env bash
# Sets up, builds and starts Doveded. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default doveded doveded-cli
exec build/default/src/app/doveded "$@"
