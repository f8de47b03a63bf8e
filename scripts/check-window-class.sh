#!/usr/bin/env bash
# Docks and task bars match a running window to its menu entry by the
# entry's StartupWMClass: Purso is started on an X server of its own and the
# class its window carries (the second string of WM_CLASS) must be that one.
#   check-window-class.sh PURSO PURSO_INITDB DESKTOP_FILE
set -euo pipefail
purso=$1
initdb=$2
desktop=$3
wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if [ -z "$wanted" ]; then
  echo "$desktop has no StartupWMClass" >&2
  exit 1
fi
work=$(mktemp -d)
server=
app=
# Ends what this script started, by its process id, and waits until it is gone.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}
cleanup() {
  stop "$app"
  stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT
# A portable copy on a ledger of its own, under the installed program's name.
cp "$purso" "$work/Purso"
"$initdb" "$work" >/dev/null
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 </dev/null &
server=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(tr -d '\n' <"$work/display")
HOME="$work" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$work/Purso" >/dev/null 2>&1 </dev/null &
app=$!
window=
for _ in $(seq 600); do
  window=$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null |
    awk '/"Purso V1\.2"/ { print $1; exit }')
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "no Purso window came up on $display" >&2
  exit 1
fi
class=$(DISPLAY="$display" xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS([^)]*) = "[^"]*", "\([^"]*\)"$/\1/p')
if [ "$class" != "$wanted" ]; then
  echo "the window's class is \"$class\", the menu entry's StartupWMClass \"$wanted\"" >&2
  exit 1
fi
echo "The window's class \"$class\" is the menu entry's StartupWMClass."
