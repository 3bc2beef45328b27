#!/usr/bin/env bash
# The cost of one reading on each path, beside unmodified `dvb-fe-tool -m` on the same emulated
# card, in one run (docs/performance.md, "A real card: the cost of a reading"):
#   - the calls on the card's nodes per refresh (ioctl, read and write from the runner's
#     `calls` totals, plus opens and as many closes: umockdev sees no close), and
#   - the CPU time (user+sys, to the microsecond: cpu_time.py) per refresh,
# each as the difference of a long and a short run, so start-up and closing drop out; and the
# same for `dvb-fe-tool -m` per reading it prints. The ratio is the program's CPU per refresh
# over dvb-fe-tool's per reading. With a second program (BEFORE_DESKTOP=path), its figures too.
# Usage: bash tests/emulated_cards/card_cost.sh [BUILD_DIR]   (default build/default)
# Needs dvb-tools and python3. About 7 minutes (10 with BEFORE_DESKTOP); runs one thing at a
# time, so the CPU figures do not share the machine with each other.
set -euo pipefail
build=${1:-build/default}
runner=$build/tests/emulated_cards/emulated_card
desktop=$build/vevovuvado-desktop
before=${BEFORE_DESKTOP:-}
fetool=$(command -v dvb-fe-tool || true)
for tool in "$runner" "$desktop" "$fetool" ${before:+"$before"}; do
  [ -x "$tool" ] || { echo "card_cost: missing $tool" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
kinds=${KINDS:-"stv0299 stv0288 dvbs2-db relative dvbt"}
short=${SHORT_S:-4}
long=${LONG_S:-24}

where() {
  if [ "$1" = dvbt ]; then echo "--region uk-CrystalPalace --playing 490"; else echo "--satellite Hotbird-13.0E"; fi
}

# Calls on the card's nodes in a record: opens twice (open and close), ioctl/read/write once.
card_calls() {
  awk '/ open-attempts / { n += 2 * $NF } / calls / { n += $NF } END { print n + 0 }' "$1"
}

cpu() {  # user+sys seconds
  tail -n 1 "$1" | awk '{ print $1 + $2 }'
}

# The program on `kind` for `seconds`: its record, CPU time and CSV rows.
program_run() {
  local program=$1 kind=$2 seconds=$3 tag=$4
  printf 'wait %d000\n' "$seconds" >"$out/$tag.script"
  # shellcheck disable=SC2046
  "$runner" --card "$kind" --snr-db 11.96 --timeout-ms 120000 --record "$out/$tag.rec" \
    -- python3 "$(dirname "$0")/cpu_time.py" "$out/$tag.time" \
    "$program" --adapter 0 $(where "$kind") --headless --script "$out/$tag.script" \
    --csv "$out/$tag.csv" >/dev/null 2>&1
}

program_cost() {
  local program=$1 kind=$2 name=$3
  program_run "$program" "$kind" "$short" "$name-$kind-s"
  program_run "$program" "$kind" "$long" "$name-$kind-l"
  local rows calls cpuMs
  rows=$(($(wc -l <"$out/$name-$kind-l.csv") - $(wc -l <"$out/$name-$kind-s.csv")))
  calls=$(($(card_calls "$out/$name-$kind-l.rec") - $(card_calls "$out/$name-$kind-s.rec")))
  cpuMs=$(awk -v a="$(cpu "$out/$name-$kind-s.time")" -v b="$(cpu "$out/$name-$kind-l.time")" \
    -v n="$rows" 'BEGIN { printf "%.3f", (b - a) * 1000 / n }')
  echo "$rows $calls $cpuMs"
}

fetool_run() {
  local kind=$1 seconds=$2 tag=$3
  "$runner" --card "$kind" --snr-db 11.96 --timeout-ms 120000 --record "$out/$tag.rec" \
    -- python3 "$(dirname "$0")/cpu_time.py" "$out/$tag.time" \
    timeout -s INT "$seconds" "$fetool" -m >"$out/$tag.out" 2>&1 || true
}

fetool_cost() {
  local kind=$1
  fetool_run "$kind" "$short" "fe-$kind-s"
  fetool_run "$kind" "$long" "fe-$kind-l"
  local readings calls cpuMs
  readings=$(($(grep -c 'Signal=\|C/N=' "$out/fe-$kind-l.out") - $(grep -c 'Signal=\|C/N=' "$out/fe-$kind-s.out")))
  calls=$(($(card_calls "$out/fe-$kind-l.rec") - $(card_calls "$out/fe-$kind-s.rec")))
  cpuMs=$(awk -v a="$(cpu "$out/fe-$kind-s.time")" -v b="$(cpu "$out/fe-$kind-l.time")" \
    -v n="$readings" 'BEGIN { printf "%.3f", (b - a) * 1000 / n }')
  echo "$readings $calls $cpuMs"
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, kernel $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-9s | %-34s | %-34s | %s\n' kind "program: calls/refresh, CPU/refresh" \
  "dvb-fe-tool -m: calls/reading, CPU" "CPU ratio"
for kind in $kinds; do
  read -r rows calls cpuMs <<<"$(program_cost "$desktop" "$kind" now)"
  read -r readings feCalls feCpuMs <<<"$(fetool_cost "$kind")"
  line=$(awk -v k="$kind" -v r="$rows" -v c="$calls" -v p="$cpuMs" -v fr="$readings" -v fc="$feCalls" -v fp="$feCpuMs" \
    'BEGIN { printf "%-9s | %5.2f calls, %6.3f ms (%3d refreshes) | %5.2f calls, %6.3f ms (%2d readings) | %.2f",
             k, c / r, p, r, fc / fr, fp, fr, (fp > 0 ? p / fp : 0) }')
  if [ -n "$before" ]; then
    read -r bRows bCalls bCpuMs <<<"$(program_cost "$before" "$kind" before)"
    line+=$(awk -v r="$bRows" -v c="$bCalls" -v p="$bCpuMs" -v fp="$feCpuMs" \
      'BEGIN { printf " | before: %5.2f calls, %6.3f ms, ratio %.2f", c / r, p, (fp > 0 ? p / fp : 0) }')
  fi
  echo "$line"
done
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
