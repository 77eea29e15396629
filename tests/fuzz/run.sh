#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (every library instrumented, see the
# top CMakeLists.txt) and runs each from its seed corpus in
# tests/fuzz/corpus/<name>/ and its working corpus in build-fuzz/corpus/<target>/,
# which is kept from run to run.
#
#   tests/fuzz/run.sh [TARGET...]         bounded: FUZZ_SECONDS each (default
#                                         20; the whole stage stays near four
#                                         minutes on two cores)
#   tests/fuzz/run.sh --long [TARGET...]  FUZZ_RUNS executions each (default
#                                         10^7), no time limit
#   tests/fuzz/run.sh --save [TARGET...]  as --long, then merges what the
#                                         working corpus adds into the seeds
#
# After fuzzing, each target is run once over its corpus with coverage
# printed: every source file named on a "// Covers:" line of the harness must
# have covered functions, so a target whose libraries lost their counters (or
# whose input never reaches the code it is meant for) fails. Every library of
# the build must carry coverage counters (nm). A crash leaves its input under
# build-fuzz/crashes/ and prints the fuzzer's whole report.
set -euo pipefail
cd "$(dirname "$0")/../.."

mode=bounded
case "${1:-}" in
  --long) mode=long; shift ;;
  --save) mode=save; shift ;;
  --*) echo "usage: tests/fuzz/run.sh [--long|--save] [TARGET...]" >&2; exit 2 ;;
esac
seconds=${FUZZ_SECONDS:-20}
runs=${FUZZ_RUNS:-10000000}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVELLA_FUZZ=ON -DCORVELLA_BENCH=OFF -DCORVELLA_WERROR=ON >/dev/null
if (($#)); then
  targets="$*"
else
  targets=$(cd tests/fuzz && ls ./*_fuzz.cpp 2>/dev/null | sed 's|^\./||; s/\.cpp$//' || true)
fi
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets -j "$(nproc)"

# Every library of the fuzz build carries coverage counters.
libraries=$(find build-fuzz -name 'libcorvella_*.a' | sort)
[ -n "$libraries" ] || { echo "fuzz: no libraries built"; exit 1; }
for lib in $libraries; do
  if ! nm -A "$lib" 2>/dev/null | grep -c '__sanitizer_cov' >/dev/null; then
    echo "fuzz: $lib has no coverage counters: the fuzz build does not instrument it" >&2
    exit 1
  fi
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build-fuzz/crashes build-fuzz/logs

for t in $targets; do
  name=${t%_fuzz}
  exe=build-fuzz/tests/fuzz/$t
  work=build-fuzz/corpus/$t
  log=build-fuzz/logs/$t.log
  mkdir -p "$work"
  seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds=("tests/fuzz/corpus/$name")
  limits=(-max_total_time="$seconds")
  [ "$mode" = bounded ] || limits=(-runs="$runs")
  echo "fuzz: $t (${limits[0]#-})"
  if ! "$exe" "${limits[@]}" -max_len=70000 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/crashes/$t-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    cat "$log"
    echo "fuzz: $t failed; its input is in build-fuzz/crashes/ (run: $exe FILE)" >&2
    exit 1
  fi
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
  echo "fuzz:   ${executed:-?} executions, ${coverage:-no coverage figures}"
  if [ "$mode" = save ] && [ -n "${seeds[*]}" ]; then
    "$exe" -merge=1 "tests/fuzz/corpus/$name" "$work" >>"$log" 2>&1
    echo "fuzz:   seeds merged into tests/fuzz/corpus/$name"
  fi

  # The coverage counters span the code the target is meant for.
  covers=$(sed -n 's|^// Covers: *||p' "tests/fuzz/$t.cpp")
  if [ -z "$covers" ]; then
    echo "fuzz: tests/fuzz/$t.cpp names no file on a '// Covers:' line" >&2
    exit 1
  fi
  "$exe" -runs=0 -print_coverage=1 "$work" "${seeds[@]}" >"$log.cov" 2>&1 || {
    cat "$log.cov"; echo "fuzz: $t failed on its own corpus" >&2; exit 1; }
  report=""
  for file in $covers; do
    functions=$(grep '^COVERED_FUNC:' "$log.cov" | grep -c "/$file:" || true)
    if [ "$functions" -eq 0 ]; then
      echo "fuzz: $t covers no function of $file (coverage counters missing, or the input never gets there)" >&2
      exit 1
    fi
    report+=" $file:$functions"
  done
  echo "fuzz:   covered functions per file:$report"
done
echo "fuzz: all targets ran clean"
