#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (warnings as errors), runs every test in parallel, then builds the default Release
# configuration with warnings as errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
build=${LUMORA_TEST_BUILD:-"$here/build-test"}
"$here/scripts/build.sh" "$build" Debug -DLUMORA_SANITIZE=ON -DLUMORA_WERROR=ON -DLUMORA_BENCH=OFF
ctest --test-dir "$build" -j "$(( $(nproc) + 2 ))" --output-on-failure --timeout 300 "$@"
# The default configuration a packager or a new user builds: Release with tests and
# benchmarks, where the optimiser's warnings (only reported at -O2 and above) stay errors.
"$here/scripts/build.sh" "${LUMORA_RELEASE_BUILD:-"$here/build-release"}" Release -DLUMORA_WERROR=ON
# A short, bounded fuzzing run of the result-file reader on the fixtures' seed corpus.
"$here/scripts/fuzz.sh" "${LUMORA_FUZZ_SECONDS:-20}"  # every reader of outside input in turn
