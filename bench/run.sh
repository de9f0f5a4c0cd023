#!/usr/bin/env bash
# Start-up benchmark: sonavik on a small MP3 and on a 4 GiB sparse file with
# the same first bytes, beside a static C program that makes only the same
# system calls. Prints median wall times, their ratio to that floor, peak
# resident memory, and the instructions per run (bench/count.sh). Run from
# anywhere: bash bench/run.sh
#
# Environment:
#   SONAVIK  the executable to measure (default build/release/sonavik,
#            built with the release preset when missing)
#   ROUNDS   hyperfine rounds (default 30)
#   RUNS     timed runs per command and round (default 100)
#   WARMUP   untimed runs per command and round (default 20)
#   CPU      the one CPU to run on (default the last); empty to not pin
set -euo pipefail
cd "$(dirname "$0")/.."

sonavik=${SONAVIK:-build/release/sonavik}
rounds=${ROUNDS:-30}
runs=${RUNS:-100}
warmup=${WARMUP:-20}
cpu=${CPU-$(($(nproc) - 1))}
sample=samples/sample.mp3

# Goals: median within this factor of the floor's, resident set below this.
max_ratio=1.15
max_rss_kib=1024

install_missing() {
  local missing=()
  command -v hyperfine >/dev/null || missing+=(hyperfine)
  [ -x /usr/bin/time ] || missing+=(time)
  command -v cc >/dev/null || missing+=(gcc libc6-dev)
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

install_missing

if [ ! -x "$sonavik" ]; then
  cmake --preset release
  cmake --build --preset release
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

big="$tmp/big.mp3"
cp "$sample" "$big"
truncate -s 4G "$big"

floor="$tmp/floor"
cc -O2 -static -o "$floor" bench/floor.c

# hyperfine would only say "non-zero exit code"; show what the program said.
for f in "$sample" "$big"; do
  if ! "$sonavik" "$f" >"$tmp/out" 2>"$tmp/err"; then
    echo "bench: $sonavik $f failed:" >&2
    cat "$tmp/err" >&2
    exit 1
  fi
done
report_bytes=$(wc -c <"$tmp/out")

# On a virtual machine a process that moves between CPUs while it starts
# costs more than the whole floor program; one CPU for all keeps that noise
# out of every command alike.
pin=()
pinned="not pinned"
if [ -n "$cpu" ]; then
  pin=(taskset -c "$cpu")
  pinned="all on CPU $cpu"
fi

names=(floor small 4GiB)
commands=("$floor $sample" "$sonavik $sample" "$sonavik $big")

# Several short rounds, each in a rotated order, in place of one long one:
# the machine's speed drifts over seconds, and a drift then falls on every
# command alike instead of on whichever ran last. hyperfine -N runs each
# command without a shell, whose own start-up would be several times the
# floor.
for ((r = 0; r < rounds; r++)); do
  args=()
  for ((k = 0; k < ${#names[@]}; k++)); do
    i=$(((k + r) % ${#names[@]}))
    args+=(-n "${names[i]}" "${commands[i]}")
  done
  "${pin[@]}" hyperfine -N --warmup "$warmup" --runs "$runs" --output=null --style=none \
    --export-csv "$tmp/round-$r.csv" "${args[@]}" 2>"$tmp/hyperfine.err" ||
    { cat "$tmp/hyperfine.err" >&2; exit 1; }
done

load=$(cut -d' ' -f1 /proc/loadavg)

# Peak resident set in KiB; the largest of a few runs, since it hardly varies.
peak_rss() {
  local max=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
    [ "$kib" -gt "$max" ] && max=$kib
  done
  echo "$max"
}

rss_floor=$(peak_rss "$floor" "$sample")
rss_small=$(peak_rss "$sonavik" "$sample")
rss_big=$(peak_rss "$sonavik" "$big")

echo "sonavik:  $sonavik ($(stat -c %s "$sonavik") bytes), report $report_bytes bytes"
echo "files:    small $(stat -c %s "$sample") bytes; 4GiB $(stat -c %s "$big") bytes," \
  "$(du -k "$big" | cut -f1) KiB on disk"
echo "runs:     $rounds rounds x $runs runs per command, hyperfine -N," \
  "output to /dev/null, $pinned"
echo "load:     $load (1-minute average after timing) on $(nproc) CPUs"
echo

# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
# Per command: the median of the rounds' medians and their range. Ratios are
# taken within each round, then their median, so drift between rounds cancels.
awk -F, -v rf="$rss_floor" -v rs="$rss_small" -v rb="$rss_big" \
  -v max_ratio="$max_ratio" -v max_rss="$max_rss_kib" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  FNR == 1 { rounds++; next }
  { med[rounds, $1] = $4 * 1000 }
  END {
    split("floor small 4GiB", names, " ")
    rss["floor"] = rf; rss["small"] = rs; rss["4GiB"] = rb
    printf "%-6s %10s %18s %9s %10s\n", "", "median ms", "round medians ms", "x floor", "peak RSS"
    for (k = 1; k <= 3; k++) {
      n = names[k]
      for (r = 1; r <= rounds; r++) { v[r] = med[r, n]; q[r] = med[r, n] / med[r, "floor"] }
      m = median(v, rounds); lo = v[1]; hi = v[rounds]
      ratio[n] = median(q, rounds)
      if (n == "floor") spread = hi / lo
      printf "%-6s %10.3f %8.3f .. %6.3f %9.2f %6.2f MiB\n", n, m, lo, hi, ratio[n], rss[n] / 1024
    }
    for (r = 1; r <= rounds; r++) q[r] = med[r, "4GiB"] / med[r, "small"]
    same = median(q, rounds)
    print ""
    printf "goal: small within %.2fx of floor: %5.2fx     %s\n", max_ratio, ratio["small"],
      (ratio["small"] <= max_ratio ? "met" : "MISSED")
    printf "goal: 4GiB same time as small:   %5.2fx\n", same
    worst = (rs > rb ? rs : rb)
    printf "goal: peak RSS under %.1f MiB:    %5.2f MiB  %s\n", max_rss / 1024, worst / 1024,
      (worst < max_rss ? "met" : "MISSED")
    if (spread > 1.25)
      printf "\nnote: the floor'"'"'s round medians differ by %.0f%%: the machine was busy and\n" \
        "the ratios are rough; run again on a quiet machine.\n", (spread - 1) * 100
  }' "$tmp"/round-*.csv

echo
SONAVIK="$sonavik" bash bench/count.sh || true
