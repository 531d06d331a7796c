#!/usr/bin/env bash
# Builds the tree for `make run` with no build noise: the progress on one line,
# the whole output in BUILD/build.log, shown only when the build fails.
# Usage: tools/quiet-build.sh BUILD [JOBS]
set -uo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
cd "$(dirname "$0")/.."
log="$build/build.log"
mkdir -p "$build"
: >"$log"
show_progress=0
[ -t 1 ] && show_progress=1
cmake --build "$build" -j "$jobs" 2>&1 | tee "$log" | {
  last=""
  while IFS= read -r line; do
    # CMake's lines start with the percentage done, as "[ 42%]".
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]] && [ "${BASH_REMATCH[1]}" != "$last" ]; then
      last=${BASH_REMATCH[1]}
      [ "$show_progress" -eq 1 ] && printf '\rBuilding the demo BBS... %3s%%' "$last"
    fi
  done
}
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  [ "$show_progress" -eq 1 ] && printf '\n'
  tail -n 40 "$log" >&2
  echo "The build failed; its whole output is in $log" >&2
  exit "$status"
fi
if [ "$show_progress" -eq 1 ]; then
  printf '\rBuilding the demo BBS... done.\n'
else
  echo "Building the demo BBS... done."
fi
