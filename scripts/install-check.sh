#!/usr/bin/env bash
# Installs the .deb into a throwaway root (dpkg -x) and runs what it
# installed: Purso's --version, and purso-cli verify against the installed-mode
# folder that its first start delivers under a temporary HOME.
#   install-check.sh PACKAGE.deb
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"
mkdir "$work/home"
run() { env -u XDG_DATA_HOME HOME="$work/home" "$@"; }
run "$work/root/usr/bin/Purso" --version
run "$work/root/usr/bin/purso-cli" --version
run "$work/root/usr/bin/purso-cli" verify
folder="$work/home/.local/share/Purso"
test "$(stat -c %a "$folder")" = 700
test "$(stat -c %a "$folder/Purso.conf")" = 600
test "$(stat -c %a "$folder/Data/db.data")" = 600
echo "install-check: the installed programs run; the ledger was delivered into ~/.local/share/Purso"
