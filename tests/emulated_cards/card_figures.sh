#!/usr/bin/env bash
# The figures of the desktop program on emulated cards, per reading path (docs/performance.md,
# "A real card: one refresh per path"):
#   - the SNR the finder shows against the card's over a sweep of 0..18.97 dB in 0.07 dB steps
#     (each refresh's shown value against the SNR of the reading it showed, from the runner's
#     record);
#   - the tuning sequence of a high-band H transponder on DiSEqC port B, with its times;
#   - the cost of one refresh: the calls on the card's nodes (from the record), every system
#     call of the program (strace -c, the difference of a long and a short run, so start-up and
#     closing drop out), the CPU time of the program the same way, and the wall time from a
#     refresh's first call on the card to its last as the runner saw them.
# Usage: bash tests/emulated_cards/card_figures.sh [BUILD_DIR]   (default build/default)
# Needs strace and GNU time. Takes about 10 minutes; runs two cards at a time.
set -euo pipefail
build=${1:-build/default}
runner=$build/tests/emulated_cards/emulated_card
desktop=$build/vevovuvado-desktop
for tool in "$runner" "$desktop" "$(command -v strace || true)" /usr/bin/time; do
  [ -x "$tool" ] || { echo "card_figures: missing $tool" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
kinds="stv0299 stv0288 dvbs2-db relative dvbt"

where() {  # the options naming what the card receives
  if [ "$1" = dvbt ]; then echo "--region uk-CrystalPalace --playing 490"; else echo "--satellite Hotbird-13.0E"; fi
}

# The record's line for the reading each refresh showed its SNR from.
noise_reads() {
  case $1 in
    stv0299) grep ' i2c read 0x68 reg 0x24:' "$2" ;;
    stv0288) grep ' i2c read 0x68 reg 0x2d:' "$2" ;;
    *) grep ' get cnr=.* strength=' "$2" ;;
  esac
}

sweep() {
  local kind=$1 steps="" i
  for ((i = 0; i < 272; i++)); do
    steps+="${steps:+,}$((i * 250)):$(awk -v i=$i 'BEGIN { printf "%.2f", i * 0.07 }')"
  done
  printf 'wait 68500\n' >"$out/sweep.script"
  # shellcheck disable=SC2046
  "$runner" --card "$kind" --snr-steps "$steps" --timeout-ms 120000 --record "$out/sweep-$kind.rec" \
    -- "$desktop" --adapter 0 $(where "$kind") --headless --script "$out/sweep.script" \
    --csv "$out/sweep-$kind.csv" >/dev/null 2>&1
  noise_reads "$kind" "$out/sweep-$kind.rec" | sed 's/.* snr_db=\([0-9.-]*\).*/\1/' >"$out/sweep-$kind.db"
  # On the register paths the record holds the dB the chip's noise value stands for.
  noise_reads "$kind" "$out/sweep-$kind.rec" | awk '!/noise_db=/ { next } { n++ }
    { split($0, a, "snr_db="); split($0, b, "noise_db="); d = b[2] - a[2]; if (d < 0) d = -d
      if (d > worst) worst = d }
    END { if (n) printf "          the chip'"'"'s noise value against the card'"'"'s dB: largest difference %.4f dB\n", worst }'

  tail -n +2 "$out/sweep-$kind.csv" | cut -d, -f2,9 >"$out/sweep-$kind.shown"
  paste -d, "$out/sweep-$kind.db" "$out/sweep-$kind.shown" | awk -F, -v kind="$kind" \
    -v reads="$(wc -l <"$out/sweep-$kind.db")" -v rows="$(wc -l <"$out/sweep-$kind.shown")" '
    function abs(x) { return x < 0 ? -x : x }
    NF == 3 && $2 != "" {
      card = $1; text = $2; shown = text + 0
      # What the finder shows in dB: the dB figure, the relative one laid over 0..19.2 dB
      # (19.2/30 of the card dB), or the terrestrial percent of 0..30 dB.
      if (kind == "dvbt") { asDb = shown * 0.30; expected = card }
      else if (kind == "relative") { asDb = shown; expected = card * 19.2 / 30 }
      else { asDb = shown; expected = card }
      d = abs(asDb - expected); n++
      if (d > worst) { worst = d; at = card; atText = text }
      if ($3 == "1") { nl++; if (d > worstLocked) worstLocked = d }
      if (abs(asDb - card) > vsDb) vsDb = abs(asDb - card)
    }
    END {
      printf "%-9s rows %d (reads %d, rows %d) | largest |shown - expected| %.4f dB (card %.2f dB shown %s) | locked rows %d: %.4f dB | largest |shown - card dB| %.3f dB\n",
        kind, n, reads, rows, worst, at, atText, nl, worstLocked, vsDb
    }'
}

# Calls on the card's nodes per refresh, after lock (from 1.5 s to the close), from the record.
calls_per_refresh() {
  local kind=$1 rec=$2
  local refreshes
  refreshes=$(noise_reads "$kind" "$rec" | awk '$1 > 1500' | wc -l)
  awk -v n="$refreshes" -v kind="$kind" '
    $1 > 1500 && !/ (exit|open-at-exit|open-attempts|voltage|tone|unplug)/ {
      what = $2
      if (what == "i2c") what = "i2c-" $3
      count[what]++
      if (what == "open-attempt") count["close (not seen; as many as opens)"]++
    }
    END {
      total = 0
      for (w in count) { total += count[w]; line = line sprintf(" %s %.2f;", w, count[w] / n) }
      printf "%-9s %d refreshes: %.2f calls on the card per refresh:%s\n", kind, n, total / n, line
    }' "$rec"
}

# The wall time of each refresh's calls: from its first event to its last (events closer than
# 100 ms to each other belong to one refresh).
refresh_span() {
  local kind=$1 rec=$2
  awk '$1 > 1500 && !/ (exit|open-at-exit|open-attempts|voltage|tone)/ {
      t = $1 + 0
      if (n && t - last > 100) { print last - first; first = t }
      if (!n) first = t
      last = t; n++
    }' "$rec" | sort -n | awk -v kind="$kind" '{ spans[++m] = $1 }
    END {
      printf "%-9s wall time of a refresh on the card (first call to last, %d refreshes): median %.3f ms, p90 %.3f ms, max %.3f ms\n",
        kind, m, spans[int(m / 2) + 1], spans[int(m * 0.9) + 1], spans[m]
    }'
}

cost() {
  local kind=$1 s
  for s in 5 25; do
    printf 'wait %d000\n' "$s" >"$out/cost-$kind-$s.script"
    # shellcheck disable=SC2046
    "$runner" --card "$kind" --snr-db 11.96 --timeout-ms 120000 --record "$out/cost-$kind-$s.rec" \
      -- /usr/bin/time -f '%U %S' -o "$out/cost-$kind-$s.time" \
      "$desktop" --adapter 0 $(where "$kind") --headless --script "$out/cost-$kind-$s.script" \
      --csv "$out/cost-$kind-$s.csv" >/dev/null 2>&1
    # shellcheck disable=SC2046
    "$runner" --card "$kind" --snr-db 11.96 --timeout-ms 120000 \
      -- strace -f -c -o "$out/strace-$kind-$s.txt" \
      "$desktop" --adapter 0 $(where "$kind") --headless --script "$out/cost-$kind-$s.script" \
      --csv "$out/strace-$kind-$s.csv" >/dev/null 2>&1
  done
  calls_per_refresh "$kind" "$out/cost-$kind-25.rec"
  refresh_span "$kind" "$out/cost-$kind-25.rec"
  local rows5 rows25
  rows5=$(($(wc -l <"$out/cost-$kind-5.csv") - 1))
  rows25=$(($(wc -l <"$out/cost-$kind-25.csv") - 1))
  awk -v kind="$kind" -v n=$((rows25 - rows5)) 'NR == FNR { u5 = $1 + $2; next } { u25 = $1 + $2 }
    END { printf "%-9s CPU time of the program per refresh: %.3f ms (user+sys, 25 s run less 5 s run, %d refreshes)\n",
          kind, (u25 - u5) * 1000 / n, n }' "$out/cost-$kind-5.time" "$out/cost-$kind-25.time"
  rows5=$(($(wc -l <"$out/strace-$kind-5.csv") - 1))
  rows25=$(($(wc -l <"$out/strace-$kind-25.csv") - 1))
  awk -v kind="$kind" -v n=$((rows25 - rows5)) '
    function calls(file, into,   line, f, k) {
      # strace -c: "% time, seconds, usecs/call, calls, [errors,] syscall"
      while ((getline line < file) > 0) {
        k = split(line, f, " ")
        if (f[1] ~ /^[0-9.]+$/ && f[4] ~ /^[0-9]+$/ && f[k] != "total") into[f[k]] = f[4] + 0
      }
    }
    BEGIN {
      calls(ARGV[1], a); calls(ARGV[2], b)
      for (s in b) { d = (b[s] - a[s]) / n; if (d >= 0.05) { line = line sprintf(" %s %.2f;", s, d); total += d } }
      printf "%-9s every system call of the program per refresh (strace -f -c, %d refreshes): %.1f:%s\n", kind, n, total, line
      exit
    }' "$out/strace-$kind-5.txt" "$out/strace-$kind-25.txt"
}

tuning() {
  printf '{\n  "satellites": [{"table": "Hotbird-13.0E", "diseqc": "B"}],\n  "playing": "11747H"\n}\n' \
    >"$out/dish.json"
  printf 'wait 1000\n' >"$out/tune.script"
  "$runner" --card stv0299 --record "$out/tune.rec" -- "$desktop" --adapter 0 \
    --installation "$out/dish.json" --headless --script "$out/tune.script" >/dev/null 2>&1
  echo "11747 MHz H, UNIVERSAL LNB, DiSEqC port B (ms since the runner started):"
  grep -E ' (voltage|tone|diseqc|burst|tune) ' "$out/tune.rec"
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, kernel $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== The tuning sequence"
tuning
echo "== The SNR shown against the card's (sweep)"
set -- $kinds
while [ $# -gt 0 ]; do
  sweep "$1" >"$out/sweep-$1.line" &
  [ $# -gt 1 ] && { sweep "$2" >"$out/sweep-$2.line" & }
  wait
  cat "$out/sweep-$1.line"
  [ $# -gt 1 ] && { cat "$out/sweep-$2.line"; shift; }
  shift
done
echo "== One refresh"
for kind in $kinds; do
  cost "$kind"
done
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
