#!/usr/bin/env bash
# Checks that every C++ source the repository tracks is formatted with the repository's
# .clang-format. Prints the files that are not and exits 1; `--fix` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:fuzz/corpus/*')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One clang-format run over every file; its warnings name the files that differ.
mapfile -t bad < <(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ ${#bad[@]} -ne 0 ]; then
    printf 'Not formatted with .clang-format (run tools/setup/check-format.sh --fix):\n' >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
