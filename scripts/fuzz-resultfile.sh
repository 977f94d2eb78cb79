#!/usr/bin/env bash
# Fuzzes the result-file reader for a bounded time on the seed corpus of its fixtures.
#   scripts/fuzz-resultfile.sh [seconds]   (default 60)
# Builds in its own tree with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer;
# fails on a crash or a sanitizer report.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${LUMORA_FUZZ_BUILD:-"$here/build-fuzz"}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMORA_FUZZ=ON -DLUMORA_BENCH=OFF -DLUMORA_WERROR=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target fuzz_resultfile -j "$(nproc)"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# A seed is a fixture with its plate kind in the first byte, as the target reads it.
kind() {
  case "$1" in
    *.384) echo 1 ;; *.r32|*.rlm) echo 2 ;; *.r48) echo 3 ;; *.192) echo 4 ;; *) echo 0 ;;
  esac
}
n=0
for f in "$here"/tests/resultfile/fixtures/*; do
  [ -f "$f" ] || continue
  { printf "\\$(printf '%03o' "$(kind "$f")")"; cat "$f"; } > "$corpus/seed$n"
  n=$((n + 1))
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/fuzz_resultfile" "$corpus" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=4096 \
  -timeout=20 -print_final_stats=1
