#!/usr/bin/env bash
# The desktop program at a million rows, driven under Xvfb with xdotool: how long each step holds
# the window and how soon Cancel answers. Writes N x 10 normal data as .nts and .csv, starts
# `tevra` with the further results on, and times, from the map and unmap events of the windows
# (a small Xlib watcher compiled here):
#   - opening the .nts file, and Cancel while it is read (the open data set stays);
#   - reading the .csv for the Import dialog;
#   - "Tests..." with R randomizations and "LDA", each probed once a second by opening the Options
#     menu (the delay until the menu shows is how long the window was held), and Cancel of each;
#   - "View Report..." (the text view) and the score chart.
# Screenshots go to OUT (default: a temporary folder, kept). Figures depend on the machine's load.
# Usage: bench/desktop_large.sh BUILD_DIR [N] [R] [OUT]   (a build without sanitizers; needs xvfb,
#        xdotool, imagemagick, a C compiler and the X11 headers)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 n=${2:-1000000} R=${3:-1000} out=${4:-$(mktemp -d)}
tevra=$build/src/shell/tevra
mkdir -p "$out/home/.config/tevra"
printf '[Options]\r\nFurther=1\r\n' >"$out/home/.config/tevra/TEVRA.INI"
python3 - "$n" "$out/big" <<'EOF'
import random, sys
n, base = int(sys.argv[1]), sys.argv[2]
random.seed(1)
rows = ["%d," % (1 if i < n // 2 else 2) + ",".join(
    "%.4f" % (random.gauss(0, 1) + (0.05 if i < n // 2 else 0)) for _ in range(10)) for i in range(n)]
open(base + ".csv", "w").write("group," + ",".join("x%d" % i for i in range(10)) + "\n" + "\n".join(rows) + "\n")
open(base + ".nts", "w").write("1 %d 11 0\n" % n + "\n".join(r.replace(",", " ") for r in rows) + "\n")
EOF
cat >"$out/mapwatch.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>
static double now(void) { struct timespec t; clock_gettime(CLOCK_REALTIME, &t); return t.tv_sec + t.tv_nsec / 1e9; }
static int ignore(Display* d, XErrorEvent* e) { (void)d; (void)e; return 0; }
int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(ignore);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  setvbuf(stdout, NULL, _IOLBF, 0);
  for (;;) {
    XEvent e; XNextEvent(d, &e);
    if (e.type == MapNotify) {
      XWindowAttributes a; XGetWindowAttributes(d, e.xmap.window, &a);
      printf("%.4f map 0x%lx %dx%d\n", now(), e.xmap.window, a.width, a.height);
    } else if (e.type == UnmapNotify) printf("%.4f unmap 0x%lx\n", now(), e.xunmap.window);
  }
}
EOF
cc -O2 -o "$out/mapwatch" "$out/mapwatch.c" -lX11

if [ -z "${TEVRA_BENCH_INNER:-}" ]; then
  export TEVRA_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$n" "$R" "$out"
fi

log=$out/maps.log
"$out/mapwatch" >"$log" &
watcher=$!
HOME=$out/home XDG_CONFIG_HOME=$out/home/.config "$tevra" >"$out/tevra.log" 2>&1 &
pid=$!
trap 'kill $pid $watcher 2>/dev/null || true' EXIT
now() { date +%s.%N; }
main() { xdotool search --name '^TEVRA$' | head -1; }
for _ in $(seq 100); do [ -n "$(main 2>/dev/null)" ] && break; sleep 0.1; done
sleep 1
eval "$(xdotool getwindowgeometry --shell "$(main)")"
MX=$X MY=$Y
click() { xdotool mousemove $((MX + $1)) $((MY + $2)); xdotool mousedown 1; xdotool mouseup 1; }
# The first window mapped after time $1 that is not the Options menu (169x68): "time size".
mapped_after() { awk -v t="$1" '$2 == "map" && $1 > t && $4 != "169x68" {print $1, $4; exit}' "$log"; }
unmapped() { awk -v w="$1" -v t="$2" '$2 == "unmap" && $3 == w && $1 > t {print $1; exit}' "$log"; }
# The first progress window (92 pixels high, as wide as its text) mapped after time $1.
window_of() { awk -v t="$1" '$2 == "map" && $1 > t && $4 ~ /x92$/ {print $3; exit}' "$log"; }
ms() { python3 -c "print('%.0f' % ((float('$2') - float('$1')) * 1000))"; }
wait_unmap() {  # wait_unmap WINDOW SINCE: waits for the window to go, prints when
  for _ in $(seq 1200); do t=$(unmapped "$1" "$2"); [ -n "$t" ] && { echo "$t"; return; }; sleep 0.1; done
}
# Opens the Options menu once a second while `$1` seconds pass; prints the longest delay.
probe() {
  local worst=0 t m d
  for _ in $(seq "$1"); do
    t=$(now); click 144 9
    sleep 0.3; m=$(awk -v t="$t" '$2 == "map" && $1 > t && $4 == "169x68" {print $1; exit}' "$log")
    [ -z "$m" ] && { sleep 2; m=$(awk -v t="$t" '$2 == "map" && $1 > t && $4 == "169x68" {print $1; exit}' "$log"); }
    d=$(ms "$t" "${m:-$t}"); [ "$d" -gt "$worst" ] && worst=$d
    click 144 9; sleep 0.6
    # The menu closed? Otherwise the next click would only close it.
    menu=$(awk '$2 == "map" && $4 == "169x68" {w = $3} END {print w}' "$log")
    [ -n "$menu" ] && [ -z "$(unmapped "$menu" "${m:-$t}")" ] && { click 144 9; sleep 0.3; }
  done
  echo "$worst"
}
open_file() {  # open_file PATH: Ctrl+O, the path typed, Enter; prints the time of Enter
  xdotool windowfocus "$(main)" 2>/dev/null; xdotool key ctrl+o; sleep 0.8
  xdotool windowfocus "$(xdotool search --name '^Open' | head -1)" 2>/dev/null; sleep 0.2
  xdotool type --delay 3 "$1"; now; xdotool key Return
}
cancel_progress() {  # cancel_progress SINCE: clicks Cancel of the progress window; prints ms
  local w="" t0 t1
  for _ in $(seq 60); do w=$(window_of "$1"); [ -n "$w" ] && break; sleep 0.05; done
  [ -z "$w" ] && { echo "none: the step ended before its progress window showed"; return; }
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 20)); sleep 0.05
  xdotool mousedown 1; t0=$(now); xdotool mouseup 1
  t1=$(wait_unmap "$w" "$t0"); ms "$t0" "$t1"
}
enter_count() {  # answers the randomization count box
  sleep 0.6; xdotool windowfocus "$(xdotool search --name '^Randomization' | head -1)" 2>/dev/null
  xdotool key ctrl+a; xdotool type "$1"; xdotool key Return
}
accept_box() { xdotool windowfocus "$(xdotool search --name "$1" | head -1)" 2>/dev/null; xdotool key Return; sleep 0.3; }

echo "== $n x 10, R = $R, $(nproc) cores (load $(cut -d' ' -f1 /proc/loadavg))"
t=$(open_file "$out/big.nts"); w=""
for _ in $(seq 600); do w=$(window_of "$t"); [ -n "$w" ] && break; sleep 0.05; done
done_at=$(wait_unmap "$w" "$t"); echo "open .nts: $(ms "$t" "$done_at") ms"
import -window root "$out/1-opened.png"
t=$(open_file "$out/big.nts"); echo "cancel reading the .nts: $(cancel_progress "$t") ms"
import -window root "$out/2-cancelled.png"
t=$(open_file "$out/big.csv")
for _ in $(seq 600); do m=$(awk -v t="$t" '$2 == "map" && $1 > t && $4 ~ /^600x/ {print $1; exit}' "$log"); [ -n "$m" ] && break; sleep 0.1; done
echo "read the .csv for the Import dialog: $(ms "$t" "$m") ms"
import -window root "$out/3-import.png"
xdotool windowfocus "$(xdotool search --name '^Import Data' | head -1)" 2>/dev/null; xdotool key Escape; sleep 0.5

t=$(now); click 60 187; enter_count "$R"
echo "cancel Tests: $(cancel_progress "$t") ms"
t=$(now); click 60 187; enter_count "$R"
echo "Tests, the window held at most (ms): $(probe 5)"
w=""; for _ in $(seq 300); do w=$(window_of "$t"); [ -n "$w" ] && break; sleep 0.05; done
e=$(wait_unmap "$w" "$t"); echo "Tests with $R randomizations: $(ms "$t" "$e") ms"
sleep 0.5; import -window root "$out/4-tests.png"; accept_box '^Information'
t=$(now); click 60 229
echo "cancel LDA: $(cancel_progress "$t") ms"
t=$(now); click 60 229
echo "LDA, the window held at most (ms): $(probe 3)"
w=""; for _ in $(seq 300); do w=$(window_of "$t"); [ -n "$w" ] && break; sleep 0.05; done
e=$(wait_unmap "$w" "$t"); echo "LDA with leave-one-out: $(ms "$t" "$e") ms"
sleep 1; echo "after LDA, the window held at most (ms): $(probe 2)"
t=$(now); click 273 106; sleep 2; m=$(mapped_after "$t"); echo "score chart: $(ms "$t" "${m% *}") ms"
import -window root "$out/5-scores.png"; xdotool key Escape; sleep 0.5
xdotool windowfocus "$(main)" 2>/dev/null; xdotool key alt+f; sleep 0.4; t=$(now); xdotool key v
for _ in $(seq 100); do m=$(awk -v t="$t" '$2 == "map" && $1 > t && $4 ~ /^427x/ {print $1; exit}' "$log"); [ -n "$m" ] && break; sleep 0.1; done
echo "report window (its default view, the document): $(ms "$t" "$m") ms"
import -window root "$out/6-report.png"
echo "screenshots in $out"
