#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs another build of the tool and the native one on the cross-check's
# inputs (cross/make_inputs.cpp) and the example, the random images as
# operands and everything else from standard input too, and fails on any
# stream, message or exit status of the other build that differs from the
# native one's, or on a last line of its --version other than VERSION.
# The other build is PROGRAM [ARG...], run in the inputs' directory; with
# --inputs DIR the inputs are written to DIR (an empty directory, say
# inside a chroot, where PROGRAM finds them), else to a scratch one.
# Usage: cross/compare.sh [--inputs DIR] NAME NATIVE_BUILD_DIR VERSION PROGRAM [ARG...]
set -euo pipefail
inputs=""
if [ "${1:-}" = --inputs ]; then
  inputs=$2
  shift 2
fi
usage="usage: cross/compare.sh [--inputs DIR] NAME NATIVE_BUILD_DIR VERSION PROGRAM [ARG...]"
name=${1:?$usage}
native=$(cd "${2:?$usage}" && pwd)
expected=${3:?$usage}
shift 3
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
other=("$@")
# The runs are made among the inputs: a relative path is the caller's.
case ${other[0]} in /*) ;; */*) other[0]=$PWD/${other[0]} ;; esac
src=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$inputs" ] || inputs=$work/inputs
mkdir -p "$inputs"
"$native/make_inputs" "$inputs"
cp "$src/examples/sun.pbm" "$inputs/"

# capture WHERE COMMAND...: runs the command among the inputs, with its
# standard input redirected from the file that $from names unless it is
# empty, leaving out, err and status in WHERE.
capture() {
  local where=$1
  shift
  mkdir -p "$where"
  set +e
  if [ -n "$from" ]; then
    (cd "$inputs" && "$@" < "$from") > "$where/out" 2> "$where/err"
  else
    (cd "$inputs" && "$@") > "$where/out" 2> "$where/err"
  fi
  echo $? > "$where/status"
  set -e
}

start=$(date +%s.%N)
failed=0
count=0
for path in "$inputs"/*; do
  file=$(basename "$path")
  # The random images as operands; the rest from standard input too.
  ways=(operand)
  case $file in raw-* | plain-*) ;; *) ways+=(input) ;; esac
  for way in "${ways[@]}"; do
    if [ "$way" = operand ]; then from="" args=("$file"); shown=$file
    else from=$file args=(); shown="< $file"; fi
    capture "$work/native" "$native/bitplot" ${args[@]+"${args[@]}"}
    capture "$work/other" "${other[@]}" ${args[@]+"${args[@]}"}
    count=$((count + 1))
    for part in status err out; do
      if ! difference=$(cd "$work" && cmp "native/$part" "other/$part" 2>&1); then
        echo "compare: $name: bitplot $shown: $difference" >&2
        failed=1
      fi
    done
  done
done
version=$("${other[@]}" --version | tail -n 1)
if [ "$version" != "$expected" ]; then
  echo "compare: $name: --version says '$version', not '$expected'" >&2
  failed=1
fi
awk -v s="$start" -v e="$(date +%s.%N)" -v n="$count" -v name="$name" \
  'BEGIN { printf "compare: %s: %d runs, and as many native, in %.1f s\n", name, n, e - s }'
exit $failed
