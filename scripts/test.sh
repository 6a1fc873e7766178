#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit tests and whole-program tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" debug
cd "$root"
ctest --preset debug -j "$(nproc)"
