#!/bin/bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in its own build folder and runs each for the given time, at most TVX_FUZZ_JOBS at once
# (default 10). Prints the executions and the findings of every target; the findings (crash-,
# timeout-, leak-, oom- files) stay in BUILD/fuzz-work/TARGET/findings/ for replaying:
#   BUILD/tests/fuzz/fuzz_TARGET FILE
#
#   tests/fuzz/run-all.sh SECONDS [TARGET ...]      (all targets when none is named)
#
# Environment: TVX_FUZZ_BUILD (build folder, default build-fuzz/clang in the repository),
# TVX_FUZZ_JOBS (fuzzers at once). The working corpus grows in BUILD/fuzz-work/TARGET/corpus
# and is kept between runs, so runs add up.
set -u
if [ $# -lt 1 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  [ $# -lt 1 ] && exit 2 || exit 0
fi
seconds=$1
shift
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${TVX_FUZZ_BUILD:-$repo/build-fuzz/clang}
jobs=${TVX_FUZZ_JOBS:-10}
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DTVX_FUZZ=ON -DTVX_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS=$sanitizers" "-DCMAKE_CXX_FLAGS=$sanitizers" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >"$build.configure.log" 2>&1 ||
  { echo "configure failed, see $build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target fuzz_all >"$build.build.log" 2>&1 ||
  { echo "build failed, see $build.build.log"; tail -20 "$build.build.log"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/tests/fuzz/fuzz_*; do
    targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
  done
fi

run_one() {
  local name=$1 work=$build/fuzz-work/$1 end=$((SECONDS + seconds)) runs=0 left n
  mkdir -p "$work/corpus" "$work/findings"
  : >"$work/last-run.log"
  # libFuzzer stops at a finding; start it again until the time is used up. Leaks are findings
  # too; a unit that takes 10 seconds is a hang.
  while left=$((end - SECONDS)); [ "$left" -gt 0 ]; do
    "$build/tests/fuzz/fuzz_$name" "$work/corpus" "$repo/tests/fuzz/corpus/$name" \
      -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$work/findings/" -print_final_stats=1 >"$work/one-run.log" 2>&1
    cat "$work/one-run.log" >>"$work/last-run.log"
    n=$(grep -h 'stat::number_of_executed_units' "$work/one-run.log" | awk '{print $2}')
    runs=$((runs + ${n:-0}))
  done
  echo "$runs" >"$work/this-run"
  echo "$name done"
}
export -f run_one
export build repo seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

echo
printf '%-24s %14s %10s  %s\n' target executions findings files
for name in "${targets[@]}"; do
  work=$build/fuzz-work/$name
  runs=$(cat "$work/this-run" 2>/dev/null)
  total=$(( $(cat "$work/executions" 2>/dev/null || echo 0) + ${runs:-0} ))
  echo "$total" >"$work/executions"
  files=$(ls "$work/findings" 2>/dev/null | tr '\n' ' ')
  count=$(ls "$work/findings" 2>/dev/null | wc -l)
  printf '%-24s %14s %10s  %s\n' "$name" "${runs:-?} ($total)" "$count" "$files"
done
echo "(executions: this run (all runs so far)); logs in $build/fuzz-work/TARGET/last-run.log"
