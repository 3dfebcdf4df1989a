#!/usr/bin/env bash
# Fails, listing them, when clang-format would change any C++ file of the repository.
# Needs clang-format 14 (Debian: clang-format-14): other versions lay some code out
# differently, so the check would not be the same.
#
#   tools/check_format.sh          check
#   tools/check_format.sh --fix    reformat the files in place instead
set -euo pipefail
cd "$(dirname "$0")/.."

format=
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null &&
        [[ $("$candidate" --version) =~ version\ 14\. ]]; then
        format=$candidate
        break
    fi
done
[[ -n $format ]] || { echo "needs clang-format 14 (Debian: apt-get install clang-format-14)" >&2; exit 2; }

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
    "$format" -i "${files[@]}"
    exit
fi
unformatted=()
for file in "${files[@]}"; do
    "$format" --dry-run -Werror "$file" 2>/dev/null || unformatted+=("$file")
done
if ((${#unformatted[@]})); then
    echo "clang-format would change these files (tools/check_format.sh --fix):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
