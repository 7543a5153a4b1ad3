#!/usr/bin/env bash
# Measures MPGE encoder libraries against LAME's command-line encoder by hand: stream validity,
# objective quality (tools/encoder_quality) and single-thread speed, on the benchmark's own noise
# and on music rendered with fluidsynth from a MIDI piece the tool writes.
#
#   tools/encoder_quality/run_comparison.sh [--seconds S] [--rounds R] [--cpu N] [--bitrate K]
#                                           [--no-validity] [--no-speed] [LIBRARY.so ...]
#
# Without libraries it measures the ones the Release build in build/tools-release holds: lumo.so
# (the project's own engine) and lumo-lame.so (LAME). Speed: every case runs once per round, the rounds alternate the cases, all on one
# processor (taskset), and the table shows the median and the range over the rounds; the LAME
# figures include its process start and file reading (under 0.02 s against 30 s of audio).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"

seconds=30 rounds=5 cpu=2 bitrate=128 validity=1 speed=1
libraries=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --bitrate) bitrate=$2; shift 2 ;;
    --no-validity) validity=0; shift ;;
    --no-speed) speed=0; shift ;;
    -*) echo "run_comparison: unknown option $1" >&2; exit 2 ;;
    *) libraries+=("$(realpath "$1")"); shift ;;
  esac
done

# What the measurements need beyond the project's own build.
PACKAGES=(lame ffmpeg mpg123 mp3val fluidsynth fluid-soundfont-gm cmake ninja-build g++)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
  echo "run_comparison: installing ${missing[*]}" >&2
  as_root apt-get update -qq >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

build=build/tools-release
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELIN_TESTS=OFF >&2
fi
ninja -C "$build" >&2
bin=$build/tools/bin
if [ ${#libraries[@]} -eq 0 ]; then
  for name in lumo.so lumo-lame.so; do
    [ -f "$build/bin/$name" ] && libraries+=("$(realpath "$build/bin/$name")")
  done
fi

work=$(mktemp -d /tmp/run_comparison.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$bin/mpge-encode" --write-noise "$seconds" "$work/noise.raw"
"$bin/encoder-quality" --write-midi "$work/piece.mid" "$seconds"
fluidsynth -ni -q -g 0.7 -r 44100 -T raw -O s16 -F "$work/music.raw" /usr/share/sounds/sf2/FluidR3_GM.sf2 \
  "$work/piece.mid" >/dev/null 2>&1
inputs=(noise music)

offered() {  # the unit mask a library reports, as mpge-encode prints it
  "$bin/mpge-encode" --library "$1" --psy off "$work/noise.raw" "$work/probe.mp3" | sed -n 's/.*units offered 0x\([0-9a-f]*\).*/\1/p'
}

# The cases: name|command prefix. A library that offers units gets one case per unit step.
cases=()
for lib in "${libraries[@]}"; do
  name=$(basename "$lib" .so)
  mask=$((16#$(offered "$lib")))
  steps=(all)
  if [ "$mask" -ne 0 ]; then
    steps=(none)
    ((mask & 2)) && steps+=(mmx)
    ((mask & 8)) && steps+=(mmx,sse)
    ((mask & 128)) && steps+=(mmx,sse,sse2)
  fi
  for psy in on off; do
    for units in "${steps[@]}"; do
      cases+=("$name psy $psy units $units|lib|$lib|$psy|$units")
    done
  done
done
cases+=("lame -q 3|lame|3" "lame -q 7|lame|7")

encode() {  # encode CASE INPUT OUT.mp3 -> prints seconds of encoding
  local kind a b c in=$work/$2.raw out=$3
  IFS='|' read -r _ kind a b c <<<"$1"
  if [ "$kind" = lib ]; then
    taskset -c "$cpu" "$bin/mpge-encode" --library "$a" --psy "$b" --units "$c" --bitrate "$bitrate" "$in" "$out" |
      sed -n 's/.*(\([0-9.]*\) s for.*/\1/p'
  else
    local start end
    start=$(date +%s.%N)
    taskset -c "$cpu" lame --quiet --noreplaygain -r -s 44.1 --bitwidth 16 --signed --little-endian -b "$bitrate" \
      -q "$a" "$in" "$out" 2>/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
  fi
}

median_range() {  # numbers on stdin -> "median (min-max)"
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.1f (%.1f-%.1f)", m, v[1], v[NR] }'
}

echo "## Quality at $bitrate kbps ($seconds s, 44.1 kHz stereo)"
echo
echo "| case | input | NMR dB | seg. SNR dB | bandwidth Hz |"
echo "|---|---|---|---|---|"
for c in "${cases[@]}"; do
  label=${c%%|*}
  for input in "${inputs[@]}"; do
    encode "$c" "$input" "$work/q.mp3" >/dev/null
    ffmpeg -v error -y -i "$work/q.mp3" -f s16le -ac 2 -ar 44100 "$work/q.raw"
    read -r _ nmr _ _ snr _ _ bw _ < <("$bin/encoder-quality" "$work/$input.raw" "$work/q.raw")
    echo "| $label | $input | $nmr | $snr | $bw |"
  done
done
echo

if [ "$speed" -eq 1 ]; then
  echo "## Speed, single thread on processor $cpu, the benchmark's noise ($rounds rounds, median (range), x real time)"
  echo
  declare -A times
  for ((r = 0; r < rounds; r++)); do
    for c in "${cases[@]}"; do
      t=$(encode "$c" noise "$work/s.mp3")
      times[$c]+="$(echo "$seconds / $t" | bc -l) "
    done
  done
  echo "| case | speed |"
  echo "|---|---|"
  for c in "${cases[@]}"; do
    echo "| ${c%%|*} | $(tr ' ' '\n' <<<"${times[$c]}" | grep . | median_range) |"
  done
  echo
fi

if [ "$validity" -eq 1 ]; then
  echo "## Stream validity (ffmpeg -err_detect crccheck+bitstream+buffer, mpg123 -t, mp3val)"
  echo
  head -c $((44100 * 4 * 8)) "$work/noise.raw" >"$work/short.raw"
  for lib in "${libraries[@]}"; do
    checked=0 failed=0
    for rate in 32000 44100 48000; do
      for kbps in 32 40 48 56 64 80 96 112 128 160 192 224 256 320; do
        for mode in stereo joint mono; do
          for threads in 1 3; do
            out=$work/v.mp3
            if ! "$bin/mpge-encode" --library "$lib" --rate "$rate" --bitrate "$kbps" --mode "$mode" \
              --threads "$threads" "$work/short.raw" "$out" >/dev/null 2>"$work/v.err"; then
              echo "- $(basename "$lib"): $rate Hz $kbps kbps $mode x$threads refused: $(head -1 "$work/v.err")"
              failed=$((failed + 1)); checked=$((checked + 1)); continue
            fi
            problems=$(
              ffmpeg -v error -err_detect crccheck+bitstream+buffer -i "$out" -f null - 2>&1 | head -3
              mpg123 -q -t "$out" 2>&1 | head -3
              # A stream with no ID3 tag is what the library should write; mp3val warns of it anyway.
              mp3val "$out" 2>&1 | grep -E '^(WARNING|ERROR)' | grep -v 'No supported tags' | head -3
            ) || true
            if [ -n "$problems" ]; then
              echo "- $(basename "$lib"): $rate Hz $kbps kbps $mode x$threads: $(echo "$problems" | tr '\n' ' ' | cut -c1-200)"
              failed=$((failed + 1))
            fi
            checked=$((checked + 1))
          done
        done
      done
    done
    echo "- $(basename "$lib"): $checked streams, $failed with findings"
  done
fi
