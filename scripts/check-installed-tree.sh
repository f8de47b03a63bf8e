#!/usr/bin/env bash
# The files `cmake --install` puts under /usr, compared with the list kept in
# the repository: a file that goes missing or turns up unasked fails.
#   check-installed-tree.sh BUILD_DIR EXPECTED_LIST
set -euo pipefail
build=$1
expected=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
actual=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
  echo "The installed tree differs from $expected (- expected, + installed)." >&2
  exit 1
fi
echo "The installed tree holds the $(wc -l <"$expected") expected files."
