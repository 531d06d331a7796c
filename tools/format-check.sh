#!/usr/bin/env bash
# Checks every C++ source and header of the tree against .clang-format and names the files that
# deviate (exit 1). With --fix it formats them in place instead.
#   tools/format-check.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
case "${1:-}" in
  --fix) fix=1 ;;
  "") ;;
  -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "format-check: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || {
  echo "format-check: clang-format is missing (Debian package clang-format)" >&2; exit 2; }

# The tracked files in a clone; every file outside the build folders otherwise.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . \( -name 'build*' -o -name node_modules -o -name .git \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
# A file deleted in the work tree but still in the index is not there to check.
present=()
for file in "${files[@]}"; do [ -f "$file" ] && present+=("$file"); done
files=("${present[@]}")
[ ${#files[@]} -gt 0 ] || { echo "format-check: no sources found" >&2; exit 2; }

if [ $fix -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i
  exit 0
fi
# clang-format names each deviation as FILE:LINE:COLUMN: warning: ...; the files, once each.
# A failure of clang-format itself (a broken .clang-format, an unreadable file) is no pass.
status=0
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format --dry-run 2>&1) || status=$?
if [ $status -ne 0 ]; then
  printf '%s\n' "$report" | grep -v 'warning: code should be clang-formatted' >&2 || true
  echo "format-check: clang-format failed (status $status)" >&2
  exit 2
fi
mapfile -t deviating < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: \(warning\|error\): .*/\1/p' | sort -u)
if [ ${#deviating[@]} -gt 0 ]; then
  echo "format-check: these files differ from .clang-format (make format fixes them):" >&2
  printf '  %s\n' "${deviating[@]}" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files follow .clang-format"
