#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times bitplot against cat of its own stream, both writing into a pipe that
# cat empties, runs alternating, and prints a Markdown table. Given the
# Windows program and with wine present, it then times that under wine
# against the Linux build on some of the same pages, in a second table.
# First of all it times the start-up: rounds of loops of runs on icons,
# sandboxed and not, beside the same loops of cat of the icon and of a
# bare /bin/true, and the sandbox's set-up in-process. UNSANDBOXED names
# a build of the program without the sandbox; BASELINE another build (an
# earlier release, say) to time beside this one on the 8000 x 8000 page.
# Usage: bench/run.sh BUILD_DIR [RUNS [WINDOWS_EXE]]
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR [RUNS [WINDOWS_EXE]]}
runs=${2:-9}
windows_exe=${3:-}
unsandboxed=${UNSANDBOXED:-}
baseline=${BASELINE:-}
mkdir -p "$build/bench"
work=$(cd "$build/bench" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

# Seconds of wall time of one shell command line.
seconds() {
  local start end
  start=$(date +%s.%N)
  bash -c "$1"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.5f\n", e - s }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# median_less TIMES BASES: the median of each time less the start of the
# timing shell in its own round. One cost taken off every round, itself
# timed under another load, made the cat of a page of a few bytes come
# out at less than nothing.
median_less() {
  local -n times=$1 bases=$2
  local i
  for i in "${!times[@]}"; do
    awk -v t="${times[i]}" -v s="${bases[i]}" 'BEGIN { print t - s }'
  done | median
}

# What starting the timing shell costs, taken off the start-up's loops.
shell_runs=()
for _ in $(seq 11); do
  shell_runs+=("$(seconds true)")
done
shell=$(printf '%s\n' "${shell_runs[@]}" | median)

# Start-up. Each round times one loop of 200 runs of every command in
# turn, in one shell, so that the machine's load falls on all of them
# alike; each figure is the median of RUNS rounds, per run, and the ratio
# to /bin/true the median of the rounds' own ratios. /bin/true is run
# bare: given an operand, coreutils' true sets up its locale first.
loop() {
  seconds "for i in \$(seq 200); do $1 > /dev/null; done"
}
# per_run SECONDS...: the median, in ms a run of the loop.
per_run() {
  printf '%s\n' "$@" | median | awk -v s="$shell" '{ printf "%.3f\n", ($1 - s) / 200 * 1000 }'
}
if [ -x "$build/sandbox_setup" ]; then
  read -r setup least < <("$build/sandbox_setup")
else
  setup=none
fi
echo "Start-up, ms a run (loops of 200 runs, rounds of every command):"
echo
echo "| icon | bitplot | unsandboxed | sandbox's cost | baseline | cat | /bin/true | bitplot / true | bitplot - true, us |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for side in 1 64; do
  icon=$work/icon-$side.pbm
  [ -s "$icon" ] || "$build/make_image" noise "$side" "$side" > "$icon"
  bl=() ul=() ol=() cl=() tl=() ratio=() slower=0
  for _ in $(seq "$runs"); do
    bl+=("$(loop "'$build/bitplot' '$icon'")")
    if [ -n "$unsandboxed" ]; then
      ul+=("$(loop "'$unsandboxed' '$icon'")")
      # The rounds in which the unsandboxed loop took as long or longer.
      if awk -v b="${bl[-1]}" -v u="${ul[-1]}" 'BEGIN { exit !(b <= u) }'; then
        slower=$((slower + 1))
      fi
    fi
    [ -z "$baseline" ] || ol+=("$(loop "'$baseline' '$icon'")")
    cl+=("$(loop "cat '$icon'")")
    tl+=("$(loop /bin/true)")
    ratio+=("$(awk -v b="${bl[-1]}" -v t="${tl[-1]}" -v s="$shell" 'BEGIN { print (b - s) / (t - s) }')")
  done
  bm=$(per_run "${bl[@]}") tm=$(per_run "${tl[@]}") um=- om=-
  [ -z "$unsandboxed" ] || um=$(per_run "${ul[@]}")
  [ -z "$baseline" ] || om=$(per_run "${ol[@]}")
  r=$(printf '%s\n' "${ratio[@]}" | median)
  awk -v side="$side" -v b="$bm" -v u="$um" -v o="$om" -v c="$(per_run "${cl[@]}")" \
      -v t="$tm" -v r="$r" -v slower="$slower" -v runs="$runs" 'BEGIN {
    # Where a quarter of the rounds or more found no cost, the load moves
    # the loops by more than the sandbox costs, and the figure can come
    # out below zero: it is marked.
    cost = u == "-" ? "-" : sprintf("%.3f", b - u)
    if (u != "-" && (4 * slower >= runs || b - u <= 0)) cost = cost " (within noise)"
    printf "| %d x %d | %.3f | %s | %s | %s | %.3f | %.3f | %.2f | %.0f |\n", side, side, b, u, cost, o, c, t, r, (b - t) * 1000
  }'
done
batch=$(seconds "for i in \$(seq 10000); do '$build/bitplot' '$work/icon-64.pbm' > /dev/null; done")
batch_true=$(seconds "for i in \$(seq 10000); do /bin/true > /dev/null; done")
awk -v b="$batch" -v t="$batch_true" 'BEGIN {
  printf "\n10,000 icons of 64 x 64: %.1f s (/bin/true: %.1f s)\n\n", b, t
}'
case $setup in
none) echo "The sandbox's set-up: none in this build." ;;
*) echo "The sandbox's set-up, in-process: $setup microseconds, median of 1001 loads (least $least)." ;;
esac
echo

images=(
  "noise 4000 4000"
  "noise 8000 8000"
  "noise 16000 16000"
  "document 16000 16000"
  "black 16000 16000"
  "sparse 16000 16000"
)

declare -A wall_of cpu_of
echo "| image | output MB | bitplot s | MB/s | cat s | ratio to cat | bitplot CPU s | peak RSS MiB | MiB allowed |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for entry in "${images[@]}"; do
  read -r kind cols rows <<< "$entry"
  name=$kind-${cols}x$rows
  image=$work/$name.pbm
  stream=$work/$name.plot
  [ -s "$image" ] || "$build/make_image" "$kind" "$cols" "$rows" > "$image"
  "$build/bitplot" "$image" > "$stream"
  bytes=$(stat -c %s "$stream")
  tool=() floor=() cpu=() base=() rss=0
  for _ in $(seq "$runs"); do
    base+=("$(seconds true)")
    tool+=("$(seconds "'$build/probe' '$build/bitplot' '$image' 2> '$work/probe' | cat > /dev/null")")
    read -r kib used < "$work/probe"
    cpu+=("$used")
    [ "$kib" -gt "$rss" ] && rss=$kib
    floor+=("$(seconds "cat '$stream' | cat > /dev/null")")
  done
  t=$(median_less tool base)
  c=$(median_less floor base)
  u=$(printf '%s\n' "${cpu[@]}" | median)
  wall_of[$name]=$t
  cpu_of[$name]=$u
  awk -v k="$kind ${cols}x$rows" -v b="$bytes" -v t="$t" -v c="$c" -v u="$u" \
      -v rss="$rss" -v px="$((cols * rows))" 'BEGIN {
    printf "| %s | %.0f | %.3f | %.0f | %.3f | %.2f | %.3f | %.1f | %.1f |\n",
      k, b / 1e6, t, b / 1e6 / t, c, t / c, u, rss / 1024, 1.1 * px / 1048576 + 16
  }'
done

# The same page through another build, runs alternating, ratios to cat.
if [ -n "$baseline" ]; then
  image=$work/noise-8000x8000.pbm
  stream=$work/noise-8000x8000.plot
  this=() other=() floor=() base=()
  for _ in $(seq "$runs"); do
    base+=("$(seconds true)")
    this+=("$(seconds "'$build/bitplot' '$image' | cat > /dev/null")")
    other+=("$(seconds "'$baseline' '$image' | cat > /dev/null")")
    floor+=("$(seconds "cat '$stream' | cat > /dev/null")")
  done
  t=$(median_less this base)
  o=$(median_less other base)
  c=$(median_less floor base)
  awk -v t="$t" -v o="$o" -v c="$c" -v b="$baseline" 'BEGIN {
    printf "\nnoise 8000x8000 beside %s: this %.3f s (%.2f of cat), that %.3f s (%.2f of cat)\n", b, t, t / c, o, o / c
  }'
fi

# Linear in the pixels: each noise size has four times the pixels of the last.
for measure in wall cpu; do
  declare -n of=${measure}_of
  awk -v m="$measure" -v a="${of[noise-4000x4000]}" -v b="${of[noise-8000x8000]}" \
      -v c="${of[noise-16000x16000]}" 'BEGIN {
    printf "\nScaling of %s time (4x the pixels each): 8000x8000 / 4000x4000 = %.2f, 16000x16000 / 8000x8000 = %.2f\n", m, b / a, c / b
  }'
done

# The Windows program under wine against the Linux build, alternating, on
# pages made above. Wine's start (the wall time of --version, with its
# server kept running) is taken off, so that the ratio is of the work.
if [ -z "$windows_exe" ] || [ ! -f "$windows_exe" ] || ! command -v wine > /dev/null; then
  echo
  echo "No Windows comparison: it needs wine (Debian package wine) and the Windows program."
  exit 0
fi
# The prefix and wine's server directory in the benchmark's own folder,
# made and left with a server as the Windows tests do it: a fresh clone has
# neither, and a run that overlapped the prefix's making would be timed
# with it.
prefix=$work/wine-prefix
sh "$here/../tests/wine_prefix.sh" start "$prefix"
export WINEPREFIX=$prefix TMPDIR=$prefix-tmp WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
wine_runs=()
for _ in $(seq 11); do
  wine_runs+=("$(seconds "wine '$windows_exe' --version > /dev/null")")
done
wine_start=$(printf '%s\n' "${wine_runs[@]}" | median)
echo
echo "Windows program under wine (its start, $(awk -v s="$wine_start" 'BEGIN { printf "%.3f", s }') s, taken off):"
echo
echo "| image | to a file: Linux s | wine s | wine / Linux | to a pipe: Linux s | wine s | wine / Linux |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for name in noise-4000x4000 noise-16000x16000 document-16000x16000; do
  image=$work/$name.pbm
  linux_file=() windows_file=() linux_pipe=() windows_pipe=()
  for _ in $(seq "$runs"); do
    linux_file+=("$(seconds "'$build/bitplot' '$image' > '$work/out.plot'")")
    windows_file+=("$(seconds "wine '$windows_exe' '$image' > '$work/out.plot'")")
    linux_pipe+=("$(seconds "'$build/bitplot' '$image' | cat > /dev/null")")
    windows_pipe+=("$(seconds "wine '$windows_exe' '$image' | cat > /dev/null")")
  done
  rm -f "$work/out.plot"
  lf=$(printf '%s\n' "${linux_file[@]}" | median | awk -v s="$shell" '{ print $1 - s }')
  wf=$(printf '%s\n' "${windows_file[@]}" | median | awk -v s="$wine_start" '{ print $1 - s }')
  lp=$(printf '%s\n' "${linux_pipe[@]}" | median | awk -v s="$shell" '{ print $1 - s }')
  wp=$(printf '%s\n' "${windows_pipe[@]}" | median | awk -v s="$wine_start" '{ print $1 - s }')
  awk -v k="${name/-/ }" -v lf="$lf" -v wf="$wf" -v lp="$lp" -v wp="$wp" 'BEGIN {
    printf "| %s | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |\n", k, lf, wf, wf / lf, lp, wp, wp / lp
  }'
done
sh "$here/../tests/wine_prefix.sh" stop "$prefix"
