#!/usr/bin/env bash
# Installs what is missing, builds the program folder, and starts vantrel418 with the simulated
# unit. Extra arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
cmake --build build
if [ ! -x build/program/vantrel418 ]; then
  echo "vantrel418 is not built yet: the program shell has not landed. Only the device link, its simulated unit and the tests exist so far." >&2
  exit 1
fi
export VANTREL418_UNIT="${VANTREL418_UNIT:-simulated}"
exec build/program/vantrel418 "$@"
