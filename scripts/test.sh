#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, warnings as errors), runs every test in parallel, then builds the default Release
# configuration (the system compiler, GCC on Debian) with warnings as errors and runs every
# test of it in parallel too, then fuzzes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
# The tests run with a mark in their environment that every process they start inherits; the
# run fails when a marked process is still there once the tests are over (a program still
# closing gets a few seconds), and those left are ended.
ctest() {
  local mark status=0 left
  mark="lumora-test-run-$$-$(date +%s%N)"
  LUMORA_TEST_RUN="$mark" command ctest "$@" || status=$?
  marked() { grep -lzxs "LUMORA_TEST_RUN=$mark" /proc/[0-9]*/environ | cut -d/ -f3 || true; }
  left=$(marked)
  for _ in $(seq 20); do
    [ -z "$left" ] && break
    sleep 0.5
    left=$(marked)
  done
  if [ -n "$left" ]; then
    echo "The tests left these processes running:" >&2
    # shellcheck disable=SC2086
    ps -o pid,ppid,etime,args -p "$(echo $left | tr ' ' ',')" >&2 || true
    # shellcheck disable=SC2086
    kill -TERM $left 2>/dev/null || true
    sleep 2
    left=$(marked)
    # shellcheck disable=SC2086
    [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
    status=1
  fi
  return "$status"
}
build=${LUMORA_TEST_BUILD:-"$here/build-test"}
# Line tables only and compressed debug sections: a sanitizer report still names file and
# line, and the tree (every test program links the whole suite) stays a few gigabytes.
# Compiled with clang: its sanitised builds cost about a third less than GCC's, and its code
# runs the tests in less time; GCC's warnings stay errors in the Release build below, which
# compiles the same sources, tests included.
CC=${LUMORA_TEST_CC:-clang} CXX=${LUMORA_TEST_CXX:-clang++} "$here/scripts/build.sh" "$build" Debug -DLUMORA_SANITIZE=ON -DLUMORA_WERROR=ON -DLUMORA_BENCH=OFF \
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
# Its tests as well: optimised code without the sanitizers runs at other speeds, so a test that
# depends on when it looked shows here, and this is the build a packager tests.
ctest --test-dir "$release" -j "$(( $(nproc) + 2 ))" --output-on-failure --timeout 300 "$@"
prune "$release"
# A short, bounded fuzzing run of every reader of outside input in turn, on seeds from the
# fixtures and the program's own writers.
"$here/scripts/fuzz.sh" "${LUMORA_FUZZ_SECONDS:-20}"
