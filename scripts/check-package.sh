#!/usr/bin/env bash
# Builds the .deb into a folder of its own and runs lintian on it: any error
# fails, warnings are listed.
#   check-package.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/purso_*_amd64.deb)
echo "Built $(basename "$deb")"
lintian --fail-on error --tag-display-limit 0 "$deb"
