#!/usr/bin/env bash
# Smoke test of the real program under Xvfb: starts `tevra FILE`, finds the main window by its
# caption, presses Enter on the focused button ("T&ests..." after the file was read), answers the
# input box, takes screenshots, and ends the program through its File menu.
#   smoke.sh TEVRA DATAFILE OUTDIR
set -euo pipefail
tevra=$1 data=$2 out=$3

if [ "${1:-}" != "--inner" ] && [ -z "${TEVRA_SMOKE_INNER:-}" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb), so the program cannot be started"
    exit 77
  fi
  for tool in xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "smoke: $tool is missing"; exit 1; }
  done
  mkdir -p "$out"
  export TEVRA_SMOKE_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

config=$(mktemp -d)
trap 'rm -rf "$config"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
export XDG_CONFIG_HOME=$config
unset QT_QPA_PLATFORM

# Waits up to 20 s for a window with exactly this caption and prints its id.
find_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  echo "smoke: no window \"$1\"" >&2
  return 1
}

"$tevra" "$data" &
pid=$!
main=$(find_window "TEVRA")
# The file given on the command line is read before the window takes keys.
sleep 1
xdotool windowfocus --sync "$main"
import -window root "$out/main.png"

# Enter presses the focused button, "T&ests...": the input box asks for the randomizations.
xdotool key --clearmodifiers Return
box=$(find_window "Randomization Iterations")
import -window root "$out/input.png"
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "99"
xdotool key --clearmodifiers Return
# The summary box.
summary=$(find_window "Information")
import -window root "$out/summary.png"
xdotool windowfocus --sync "$summary"
xdotool key --clearmodifiers Return

# File > Exit ends the program and stores the recent-files list.
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key --clearmodifiers x
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "smoke: the program did not end after File > Exit"
  exit 1
fi
wait "$pid" || { echo "smoke: the program ended with status $?"; exit 1; }
pid=
grep -q "^F0=.*$(basename "$data")\$" "$config/tevra/KESTOL.INI" ||
  { echo "smoke: the recent-files list was not stored"; exit 1; }
echo "smoke: OK (screenshots in $out)"
