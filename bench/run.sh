#!/usr/bin/env bash
# Start-up benchmark: sonavik on a small MP3 and on a 4 GiB sparse file with
# the same first bytes, beside a static C program that makes only the same
# system calls. Prints median wall times, their ratio to that floor, and peak
# resident memory. Run from anywhere: bash bench/run.sh
#
# Environment:
#   SONAVIK  the executable to measure (default build/release/sonavik,
#            built with the release preset when missing)
#   RUNS     timed runs per command (default 2000)
#   WARMUP   untimed runs before them (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."

sonavik=${SONAVIK:-build/release/sonavik}
runs=${RUNS:-2000}
warmup=${WARMUP:-200}
sample=samples/sample.mp3

# Goals: median within this factor of the floor's, resident set below this.
max_ratio=1.3
max_rss_kib=2048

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

# Without a shell between hyperfine and the program: a shell's own start-up
# would be several times the floor and swamp the difference being measured.
hyperfine -N --warmup "$warmup" --runs "$runs" --output=null --style=basic \
  --export-csv "$tmp/times.csv" \
  -n floor "$floor $sample" \
  -n small "$sonavik $sample" \
  -n 4GiB "$sonavik $big" >"$tmp/hyperfine.log"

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

apparent() { stat -c %s "$1"; }
on_disk() { du -k "$1" | cut -f1; }

echo "sonavik:  $sonavik ($(apparent "$sonavik") bytes), report $report_bytes bytes"
echo "files:    small $(apparent "$sample") bytes; 4GiB $(apparent "$big") bytes" \
  "($(on_disk "$big") KiB on disk)"
echo "runs:     $runs timed, $warmup warm-up, hyperfine -N, output to /dev/null"
echo

# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, -v rf="$rss_floor" -v rs="$rss_small" -v rb="$rss_big" \
  -v max_ratio="$max_ratio" -v max_rss="$max_rss_kib" '
  NR == 1 { next }
  { name[NR] = $1; median[NR] = $4; sd[NR] = $3; min[NR] = $7 }
  END {
    rss["floor"] = rf; rss["small"] = rs; rss["4GiB"] = rb
    base = median[2]
    printf "%-8s %12s %10s %10s %9s %10s\n", "", "median ms", "stddev ms", "min ms", "x floor", "peak RSS"
    for (i = 2; i <= NR; i++)
      printf "%-8s %12.3f %10.3f %10.3f %9.2f %6.2f MiB\n", name[i], median[i] * 1000,
        sd[i] * 1000, min[i] * 1000, median[i] / base, rss[name[i]] / 1024
    small = median[3]; big = median[4]
    print ""
    printf "goal: small within %.1fx of floor:   %.2fx  %s\n", max_ratio, small / base,
      (small / base <= max_ratio ? "met" : "MISSED")
    printf "goal: 4GiB same as small:            %.2fx  (difference %+.3f ms)\n", big / small,
      (big - small) * 1000
    worst = (rs > rb ? rs : rb)
    printf "goal: peak RSS under %.1f MiB:        %.2f MiB  %s\n", max_rss / 1024, worst / 1024,
      (worst < max_rss ? "met" : "MISSED")
  }' "$tmp/times.csv"
