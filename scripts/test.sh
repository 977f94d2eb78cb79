#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (warnings as errors), runs every test in parallel, then builds the default Release
# configuration with warnings as errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
build=${LUMORA_TEST_BUILD:-"$here/build-test"}
# Line tables only and compressed debug sections: a sanitizer report still names file and
# line, and the tree (every test program links the whole suite) stays a few gigabytes.
"$here/scripts/build.sh" "$build" Debug -DLUMORA_SANITIZE=ON -DLUMORA_WERROR=ON -DLUMORA_BENCH=OFF \
  -DCMAKE_C_FLAGS_DEBUG="-g1 -gz" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz" \
  -DCMAKE_EXE_LINKER_FLAGS=-gz -DCMAKE_SHARED_LINKER_FLAGS=-gz -DCMAKE_MODULE_LINKER_FLAGS=-gz
ctest --test-dir "$build" -j "$(( $(nproc) + 2 ))" --output-on-failure --timeout 300 "$@"
# With LUMORA_PRUNE_BUILDS=1 (CI) each tree is removed once it has served, so the disk holds
# one build at a time.
prune() { if [ "${LUMORA_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$1"; fi; }
prune "$build"
# The default configuration a packager or a new user builds: Release with tests and
# benchmarks, where the optimiser's warnings (only reported at -O2 and above) stay errors.
release=${LUMORA_RELEASE_BUILD:-"$here/build-release"}
"$here/scripts/build.sh" "$release" Release -DLUMORA_WERROR=ON
prune "$release"
# A short, bounded fuzzing run of every reader of outside input in turn, on seeds from the
# fixtures and the program's own writers.
"$here/scripts/fuzz.sh" "${LUMORA_FUZZ_SECONDS:-20}"
