#!/usr/bin/env bash
# Formats the project's C++ files with .clang-format (clang-format 14).
#   scripts/format.sh fix     rewrites every file that is not formatted
#   scripts/format.sh check   lists every file that is not formatted; fails when there is one
# The files are the repository's own (tracked or new, not ignored): build folders are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}
JOBS=${JOBS:-$(nproc)}

files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
[ ${#files[@]} -eq 0 ] && exit 0

case "$mode" in
  fix)
    printf '%s\0' "${files[@]}" | xargs -0 -P "$JOBS" -n 16 clang-format -i --style=file
    ;;
  check)
    # One name per line for each file whose formatted text differs from what is on disk.
    unformatted=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$JOBS" -n 1 sh -c \
      'clang-format --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' sh | sort)
    if [ -n "$unformatted" ]; then
      echo "Not formatted (run 'make format'):"
      sed 's/^/  /' <<<"$unformatted"
      exit 1
    fi
    echo "format-check: ${#files[@]} files formatted"
    ;;
  *)
    echo "usage: $0 fix|check" >&2
    exit 2
    ;;
esac
