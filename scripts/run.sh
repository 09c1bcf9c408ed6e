#!/usr/bin/env bash
# Installs what is missing, builds the program folder, and starts vantrel418 with the simulated
# unit. Extra arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
cmake --build build
export VANTREL418_UNIT="${VANTREL418_UNIT:-simulated}"
exec build/program/vantrel418 "$@"
