#!/usr/bin/env bash
# Instructions per run under callgrind: the whole process of `sonavik` on the
# sample and on every fixture, beside the floor program on the sample. A count
# is deterministic for one binary, input and environment, so unlike a timing
# it can be held to a limit: this exits 1 when a run of sonavik exceeds
# MAX_INSTRUCTIONS, or when the executable exceeds MAX_BYTES.
#
# The C library's start-up reads the environment (GLIBC_TUNABLES is looked
# for in every variable), so each program runs with an empty environment; a
# shell's usual environment adds about 20,000 instructions to every program
# alike. Run from anywhere: bash bench/count.sh
#
# Environment:
#   SONAVIK           the executable (default build/release/sonavik, built
#                     with the release preset when missing)
#   MAX_INSTRUCTIONS  limit per run (default 100000)
#   MAX_BYTES         limit on the executable's size (default 1094280)
set -euo pipefail
cd "$(dirname "$0")/.."

sonavik=${SONAVIK:-build/release/sonavik}
max_instructions=${MAX_INSTRUCTIONS:-100000}
max_bytes=${MAX_BYTES:-1094280}

command -v valgrind >/dev/null || {
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq valgrind
}

if [ ! -x "$sonavik" ]; then
  cmake --preset release
  cmake --build --preset release
fi
sonavik=$(realpath "$sonavik")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -static -o "$tmp/floor" bench/floor.c

# The instructions of one run: valgrind's own summary line "I refs: N".
count() {
  env -i "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null "$@" \
    2>&1 >/dev/null | sed -n 's/.*I *refs: *\([0-9,]*\).*/\1/p' | tr -d ,
}

failed=0
printf '%-44s %12s\n' "run" "instructions"
printf '%-44s %12s\n' "floor samples/sample.mp3" "$(count "$tmp/floor" samples/sample.mp3)"
for f in samples/sample.mp3 tests/fixtures/*.mp3 tests/fixtures/*.mp2 tests/fixtures/*.aac; do
  n=$(count "$sonavik" "$f")
  mark=""
  if [ -z "$n" ] || [ "$n" -gt "$max_instructions" ]; then
    mark="  over the limit of $max_instructions"
    failed=1
  fi
  printf '%-44s %12s%s\n' "sonavik $f" "${n:-?}" "$mark"
done

bytes=$(stat -c %s "$sonavik")
mark=""
if [ "$bytes" -gt "$max_bytes" ]; then
  mark="  over the limit of $max_bytes"
  failed=1
fi
printf '%-44s %12s%s\n' "executable size (bytes)" "$bytes" "$mark"
exit "$failed"
