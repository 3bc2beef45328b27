#!/usr/bin/env bash
# The finder's page under load (--serve), headless, on the built-in receiver:
#  - the refresh period in the measurement mode with the server and no client, then with 50
#    event-stream clients on 127.0.0.1 (bench/web_clients);
#  - the delay from a refresh to a client holding its event, and to the page showing it;
#  - the page's weight: its files, and as served compressed.
#   bash bench/web_figures.sh [BUILD_DIR [SECONDS]]     (default: build/release, 30)
# The page's delay needs chromium and `npm ci` in tests/browser; without them it is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-30}
sim=$build/vevovuvado-desktop
clients=$build/bench/web_clients
for program in "$sim" "$clients"; do
  [[ -x $program ]] || { echo "web_figures: $program is not built" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# The port the program printed, once it has.
served_port() {
  for _ in $(seq 200); do
    port=$(sed -n 's|.*the finder.s page at http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$1" | head -1)
    [[ -n $port ]] && { echo "$port"; return; }
    sleep 0.05
  done
  echo "web_figures: no address from the program" >&2
  exit 1
}

echo "== the server and no client, --measure $seconds"
"$sim" --measure "$seconds" --headless --serve 127.0.0.1:0 --measure-json "$work/alone.json" \
  >"$work/alone.txt"
grep -E "refresh period|CPU|resident" "$work/alone.txt"

echo "== 50 event-stream clients, --measure $seconds"
"$sim" --measure "$seconds" --headless --serve 127.0.0.1:0 --measure-json "$work/loaded.json" \
  >"$work/loaded.txt" &
program=$!
port=$(served_port "$work/loaded.txt")
# The clients connect during the warm-up (1.5 s) and read for the measured stretch.
"$clients" --port "$port" --clients 50 --seconds "$seconds" --json "$work/clients.json"
wait "$program"
grep -E "refresh period|CPU|resident" "$work/loaded.txt"

# The page in chromium, beside 50 clients again: a browser starting takes both cores for a
# moment, so its run is apart from the one the refresh period above comes from.
if command -v chromium >/dev/null && [[ -d tests/browser/node_modules/playwright-core ]]; then
  echo "== a page in chromium and 50 event-stream clients, --measure $seconds"
  "$sim" --measure "$seconds" --headless --serve 127.0.0.1:0 >"$work/page-run.txt" &
  program=$!
  port=$(served_port "$work/page-run.txt")
  "$clients" --port "$port" --clients 50 --seconds "$seconds" >/dev/null &
  node bench/web_page_latency.mjs "http://127.0.0.1:$port/" "$((seconds - 3))" "$work/page.json"
  wait
  grep -E "refresh period" "$work/page-run.txt"
else
  echo "== (the page's delay needs chromium and npm ci in tests/browser)"
fi

echo "== the page's weight"
"$sim" --measure 3 --headless --serve 127.0.0.1:0 >"$work/weight.txt" &
program=$!
port=$(served_port "$work/weight.txt")
raw=0
for file in / /finder.css /finder.js; do
  plain=$(curl -s -o /dev/null -w '%{size_download}' "http://127.0.0.1:$port$file")
  gzip=$(curl -s -o /dev/null -H 'Accept-Encoding: gzip' -w '%{size_download}' "http://127.0.0.1:$port$file")
  br=$(curl -s -o /dev/null -H 'Accept-Encoding: br' -w '%{size_download}' "http://127.0.0.1:$port$file")
  printf '  %-12s %6d bytes, gzip %5d, brotli %5d\n' "$file" "$plain" "$gzip" "$br"
  raw=$((raw + plain))
done
event=$(curl -s -m 1.2 "http://127.0.0.1:$port/events" | awk '/^event: reading/ { getline; print length($0) + 16; exit }' || true)
echo "  in all       $raw bytes; a reading's event about ${event:-?} bytes"
wait "$program" >/dev/null
