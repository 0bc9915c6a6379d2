#!/usr/bin/env bash
# Fails when a C++ file of the tree is not in the style of .clang-format.
# `bash scripts/check-format.sh --fix` formats them instead.
# The files are found on disk (src, tests, bench, tools), so the check also works
# in a copy of the tree without git; it fails when it finds none to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || {
  echo "check-format: clang-format is not installed (scripts/install-deps.sh --tests installs it)" >&2
  exit 1
}
mapfile -t files < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: found no C++ files under src, tests, bench or tools to check" >&2
  exit 1
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} files are not formatted (bash scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
