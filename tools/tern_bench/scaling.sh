#!/usr/bin/env bash
# Scaling of the project's own engine's workers (tern/, built as lumo.so) against LAME processes run at once, by hand:
#
#   tools/tern_bench/scaling.sh [--seconds S] [--rounds R] [--psy on|off] [--units U] [N ...]
#
# For each N, the engine with N workers encodes N x S seconds of the benchmark's noise (mpge-encode,
# the encode loop timed alone) and N `lame` processes encode S seconds each at once (wall time,
# process start and file reading included). The two alternate for R rounds; the table shows the
# median speed (x real time, all audio over the elapsed time) of each with its range, and the
# median of the per-round ratios. Uses the Release build in build/tools-release (as
# tools/encoder_quality/run_comparison.sh does).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"

seconds=30 rounds=3 psy=off units=all
counts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --psy) psy=$2; shift 2 ;;
    --units) units=$2; shift 2 ;;
    -*) echo "scaling: unknown option $1" >&2; exit 2 ;;
    *) counts+=("$1"); shift ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8 "$(nproc)")
quality=$([ "$psy" = on ] && echo 3 || echo 7)

build=build/tools-release
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIN_TESTS=OFF >&2
fi
ninja -C "$build" tern mpge-encode >&2
bin=$build/tools/bin
lib=$(realpath "$build/bin/lumo.so")

work=$(mktemp -d /tmp/tern_scaling.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$bin/mpge-encode" --write-noise "$seconds" "$work/noise.raw"

median_range() {  # numbers on stdin -> "median (min-max)"
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.1f (%.1f-%.1f)", m, v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "## The own engine's workers (lumo.so) against LAME processes at once (psy $psy, units $units; lame -q $quality)"
echo
echo "| N | lumo.so (tern), N workers (x) | N lame at once (x) | ratio (median) |"
echo "|---|---|---|---|"
for n in "${counts[@]}"; do
  for ((i = 0; i < n; i++)); do cat "$work/noise.raw"; done >"$work/long.raw"
  tern_speeds="" lame_speeds="" ratios=""
  for ((r = 0; r < rounds; r++)); do
    t=$("$bin/mpge-encode" --library "$lib" --psy "$psy" --units "$units" --threads "$n" "$work/long.raw" "$work/t.mp3" |
      sed -n 's/^speed \([0-9.]*\)x.*/\1/p')
    start=$(date +%s.%N)
    for ((i = 0; i < n; i++)); do
      lame --quiet --noreplaygain -r -s 44.1 --bitwidth 16 --signed --little-endian -b 128 -q "$quality" \
        "$work/noise.raw" "$work/l$i.mp3" 2>/dev/null &
    done
    wait
    end=$(date +%s.%N)
    l=$(echo "$n * $seconds / ($end - $start)" | bc -l)
    tern_speeds+="$t " lame_speeds+="$l " ratios+="$(echo "$t / $l" | bc -l) "
  done
  echo "| $n | $(tr ' ' '\n' <<<"$tern_speeds" | grep . | median_range) | $(tr ' ' '\n' <<<"$lame_speeds" | grep . | median_range) | $(tr ' ' '\n' <<<"$ratios" | grep . | median) |"
done
