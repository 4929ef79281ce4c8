#!/bin/sh
# SPDX-License-Identifier: MIT
# The wine prefix of the Windows tests. start: make it, wait until every
# process its making started has ended (a run that overlaps them can see
# their messages or a half-written prefix), then leave one server running
# for all the runs. stop: end that server.
# Usage: wine_prefix.sh start|stop PREFIX
set -eu
export TMPDIR=/tmp LC_ALL=C WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
case $1 in
start)
  mkdir -p "$WINEPREFIX"
  wine cmd /c exit > /dev/null 2>&1 || { echo "wine does not start"; exit 1; }
  wineserver -w
  # Its own streams elsewhere: a server holding the test's output open would
  # keep the test from ending.
  wineserver -p < /dev/null > /dev/null 2>&1
  ;;
stop) wineserver -k || true ;;
esac
