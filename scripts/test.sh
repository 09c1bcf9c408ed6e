#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test; then builds the tests of the threaded folders (device link, scene, control
# kit, automation, motion) with ThreadSanitizer in build-tsan and runs them again there.
# Pass CTest arguments to narrow the first run; the ThreadSanitizer run is then left out:
#   scripts/test.sh -L devlink
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON
cmake --build build-test
(cd build-test && ctest --output-on-failure -j "$(nproc)" "$@")
if [ $# -gt 0 ]; then
  exit 0
fi

# Only the five test programs and what they link: no benchmarks, fuzz targets or programs (the
# fuzz targets' seed runs carry their folder's label too, hence -LE).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=thread -DVANTREL_BENCH=OFF
cmake --build build-tsan --target devlink_tests scene_tests widgets_tests automation_tests motion_tests
cd build-tsan
ctest --output-on-failure -j "$(nproc)" -L '^(devlink|scene|widgets|automation|motion)$' -LE '^fuzz$'
