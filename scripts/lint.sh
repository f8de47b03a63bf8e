#!/usr/bin/env bash
# The style checks: clang-format over every C++ file in the repository, then
# clang-tidy (.clang-tidy) over every source that BUILD's compile_commands.json
# compiles, apart from the files Qt generates.
#   scripts/lint.sh [BUILD] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}

git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: every file as .clang-format has it"

if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing; configure and build $build first" >&2
  exit 2
fi
mapfile -t files < <(python3 - "$build/compile_commands.json" "$PWD" <<'PY'
import json, os, sys
root = os.path.realpath(sys.argv[2])
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + "/") and "_autogen" not in path and path not in seen:
        seen.add(path)
        print(path)
PY
)
# The program's own headers at any depth below its folders, anchored at the
# checkout so that the headers Qt generates into the build tree stay out.
root=$(printf '%s' "$PWD" | sed 's/[.[\*^$+?(){}|]/\\&/g')
header_filter="^$root/(app|ui|report|exchange|store|common|platform|tools|tests|bench)/.*\.h\$"
# A source is named to run-clang-tidy as a pattern; an exact one, so that no
# other file matches by accident.
if command -v run-clang-tidy >/dev/null; then
  patterns=()
  for f in "${files[@]}"; do patterns+=("^$(printf '%s' "$f" | sed 's/[.[\*^$+?(){}|]/\\&/g')\$"); done
  run-clang-tidy -p "$build" -j "$jobs" -quiet -header-filter="$header_filter" "${patterns[@]}" >"$build/clang-tidy.log" 2>&1 ||
    { sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '^/.*(warning|error): ' | sort -u >&2
      echo "clang-tidy: findings above (the whole output: $build/clang-tidy.log)" >&2; exit 1; }
else
  printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --header-filter="$header_filter"
fi
echo "clang-tidy: ${#files[@]} sources, no findings"
