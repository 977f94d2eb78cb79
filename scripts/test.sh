#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (warnings as errors), runs every test in parallel, then builds the default Release
# configuration with warnings as errors.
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
"$here/scripts/build.sh" "$build" Debug -DLUMORA_SANITIZE=ON -DLUMORA_WERROR=ON -DLUMORA_BENCH=OFF
ctest --test-dir "$build" -j "$(( $(nproc) + 2 ))" --output-on-failure --timeout 300 "$@"
# The default configuration a packager or a new user builds: Release with tests and
# benchmarks, where the optimiser's warnings (only reported at -O2 and above) stay errors.
"$here/scripts/build.sh" "${LUMORA_RELEASE_BUILD:-"$here/build-release"}" Release -DLUMORA_WERROR=ON
# A short, bounded fuzzing run of the result-file reader on the fixtures' seed corpus.
"$here/scripts/fuzz-resultfile.sh" "${LUMORA_FUZZ_SECONDS:-30}"
