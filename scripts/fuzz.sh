#!/usr/bin/env bash
# Fuzzes every reader of outside input for a bounded time, a few targets at a time, each on a
# seed corpus made from the test fixtures (or, where no fixture holds its input, from what the
# program's own writer gives).
#   scripts/fuzz.sh [seconds per target] [target ...]   (default 20 s; default every target)
# Builds in its own tree with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (line tables only: a report names file and line).
# Fails when a target crashes, hangs (one input longer than LUMORA_FUZZ_TIMEOUT seconds, 10 by
# default), runs out of memory, leaks or has a sanitizer report; the input that failed is kept
# in <build>/fuzz-artifacts/<target>/. With LUMORA_PRUNE_BUILDS=1 (CI) the build tree is removed
# at the end, all but those inputs when something was found.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift $(( $# > 0 ? 1 : 0 ))
build=${LUMORA_FUZZ_BUILD:-"$here/build-fuzz"}
timeout=${LUMORA_FUZZ_TIMEOUT:-10}

# target  largest input (bytes)
table="resultfile 200000
analysis 200000
plate 65536
testsfile 131072
groupimport 131072
program 16384
registry 16384
settings 16384
language 65536
snp4 8192
link 8192
usbwire 8192
lisxslt 16384"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  while read -r name _; do targets+=("$name"); done <<< "$table"
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMORA_FUZZ=ON -DLUMORA_BENCH=OFF -DLUMORA_WERROR=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# Every target the build defines has its line in the table above.
while read -r defined; do
  [ -n "$defined" ] || continue
  if ! grep -q "^${defined#fuzz_} " <<< "$table"; then
    echo "fuzz.sh: the build defines $defined, which the table of this script does not run" >&2
    exit 1
  fi
done < "$build/fuzz-targets.txt"
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j "${LUMORA_FUZZ_BUILD_JOBS:-$(nproc)}"

# A fixture with one byte in front, as the targets that take a choice in their first byte read it.
with_byte() { { printf "\\$(printf '%03o' "$1")"; cat "$2"; } > "$3"; }
kind_of() {
  case "$1" in
    *.384) echo 1 ;; *.r32|*.rlm) echo 2 ;; *.r48) echo 3 ;; *.192) echo 4 ;; *) echo 0 ;;
  esac
}
# The base64 texts of the SNP4 settings in the result file and test definitions fixtures.
snp4_texts() {
  grep -a -h -A1 '^\$My_Package Property:\$' "$here"/tests/resultfile/fixtures/* | awk -F'\t' 'NF > 1 { print $2 }'
  grep -a -h '^Property=' "$here"/tests/testdefs/fixtures/*.ini | cut -d= -f2-
}

seed() {
  local target=$1 corpus=$2 n=0 f
  case "$target" in
    resultfile|analysis)
      for f in "$here"/tests/resultfile/fixtures/* "$here"/data/app/*.r96; do
        with_byte "$(kind_of "$f")" "$f" "$corpus/fixture$((n++))"
        # fuzz_resultfile's other path (bit 0x20; 35 keeps the plate kind, the value modulo 5).
        if [ "$target" = resultfile ]; then with_byte $(( $(kind_of "$f") + 35 )) "$f" "$corpus/fixture$((n++))"; fi
      done ;;
    plate)
      for f in "$here"/tests/protocol/fixtures/*.xml; do
        with_byte 1 "$f" "$corpus/fixture$((n++))"
        # The same plate over the tests of the target's test definitions fixture.
        sed -e 's/"FluA"/"Hla"/; s/"HBV quant"/"Bio"/' "$f" > "$corpus/tmp"
        with_byte 1 "$corpus/tmp" "$corpus/fixture$((n++))"
        rm "$corpus/tmp"
      done ;;
    testsfile|groupimport)
      cp "$here"/tests/testdefs/fixtures/*.ini "$here"/tests/testdefs/ui/fixtures/*.ini "$corpus/"
      cp "$here"/data/app/Test_INFO.ini "$corpus/data_Test_INFO.ini" ;;
    program) cp "$here"/tests/programs/fixtures/* "$corpus/" ;;
    language)
      for f in "$here"/data/lang/*/*.ini "$here"/tests/shell/ui/fixtures/*.eng "$here"/tests/analysis/ui/fixtures/*.eng; do
        cp "$f" "$corpus/fixture$((n++))"
      done ;;
    snp4)
      while read -r text; do
        printf '\001%s' "$(printf '%s' "$text" | base64 -d 2>/dev/null)" > "$corpus/fixture$((n++))"
      done < <(snp4_texts) ;;
    lisxslt) cp "$here"/tests/export/fixtures/*.xsl "$corpus/" ;;
    registry|settings|link|usbwire)
      LUMORA_FUZZ_SEED_DIR="$corpus" "$build/fuzz/fuzz_$target" > "$corpus.seed.log" 2>&1 ||
        { echo "fuzz.sh: fuzz_$target could not write its seeds; see $corpus.seed.log" >&2; exit 1; } ;;
  esac
}

# The targets keep their files in a settings root under TMPDIR: in memory where the machine has
# it, so that the stores' fsync costs no disk round trip per input.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each target runs on one core for its bounded time; several run side by side (at most 4, so
# that their memory limits together stay well inside the machine's memory).
jobs=${LUMORA_FUZZ_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
fuzz_one() {
  local target=$1 maxlen=$2 corpus=$3 artifacts=$4 log=$5 rc=0
  # The outer bound only matters should the fuzzer itself stop answering.
  timeout --signal=KILL $((seconds + 5 * timeout + 60)) \
    "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len="$maxlen" -timeout="$timeout" \
    -rss_limit_mb=4096 -artifact_prefix="$artifacts/" -print_final_stats=1 > "$log" 2>&1 || rc=$?
  echo "$rc" > "$log.rc"
}
running=0
for target in "${targets[@]}"; do
  maxlen=$(awk -v t="$target" '$1 == t { print $2 }' <<< "$table")
  if [ -z "$maxlen" ]; then
    echo "fuzz.sh: no target $target" >&2
    exit 2
  fi
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seed "$target" "$corpus"
  log="$build/fuzz-artifacts/$target.log"
  rm -f "$log.rc"
  echo "== fuzz_$target: $seconds s on $(ls "$corpus" | wc -l) inputs"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" "$maxlen" "$corpus" "$artifacts" "$log" &
  running=$((running + 1))
done
wait
failed=()
summary=""
for target in "${targets[@]}"; do
  log="$build/fuzz-artifacts/$target.log"
  rc=$(cat "$log.rc" 2>/dev/null || echo "no exit code")
  runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
  if [ "$rc" != 0 ]; then
    failed+=("$target")
    echo "== fuzz_$target failed:"
    grep -E "ERROR|SUMMARY|Test unit written|runtime error|==[0-9]+==" "$log" | head -20 || true
    summary+="fuzz_$target: FAILED (exit $rc; $log)"$'\n'
  else
    summary+="fuzz_$target: ${runs:-?} runs, nothing found"$'\n'
  fi
done
printf '%s' "$summary"
if [ "${LUMORA_PRUNE_BUILDS:-0}" = 1 ]; then
  find "$build" -mindepth 1 -maxdepth 1 ! -name fuzz-artifacts -exec rm -rf {} +
  if [ ${#failed[@]} -eq 0 ]; then rm -rf "$build"; fi
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]}; the inputs are in $build/fuzz-artifacts/" >&2
  exit 1
fi
