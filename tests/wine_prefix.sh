#!/bin/sh
# SPDX-License-Identifier: MIT
# The wine prefix of the Windows tests. start: make it, wait until every
# process its making started has ended (a run that overlaps them can see
# their messages or a half-written prefix), then leave one server running
# for all the runs, its session booted, until stop ends it.
# Usage: wine_prefix.sh start|stop PREFIX
set -eu
# The server's directory goes beside the prefix: wine leaves it behind,
# and the tests leave nothing in /tmp. Its menu builder, which would write
# the prefix's menu entries and file types into the user's HOME, is off.
export TMPDIR="$2-tmp" LC_ALL=C WINEPREFIX="$2" WINEDEBUG=-all \
  WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
case $1 in
start)
  mkdir -p "$WINEPREFIX" "$TMPDIR"
  # A server left by an earlier run that was cut short would keep the wait
  # below waiting.
  wineserver -k > /dev/null 2>&1 || true
  wine cmd /c exit > /dev/null 2>&1 || { echo "wine does not start"; exit 1; }
  # However long a loaded machine takes: ctest's TIMEOUT ends a hang.
  wineserver -w || { echo "wine's start-up did not end"; exit 1; }
  # Its own streams elsewhere: a server holding the test's output open would
  # keep the test from ending. Persistent, with no expiry, so that no gap
  # between two runs of wine, however long, lets it go and the next run
  # boot a session of its own. stop ends it; should the suite be cut short
  # before stop, the watch below ends it once ctest, which started this
  # script, has gone, with its session: the processes whose environment
  # carries this start's mark (wineserver -k cannot once the prefix is
  # gone, and a later suite in the same prefix has a mark of its own).
  export BITPLOT_WINE_START="$PPID.$$"
  wineserver -p < /dev/null > /dev/null 2>&1
  # shellcheck disable=SC2016 # the inner shell expands its own
  env -u BITPLOT_WINE_START setsid sh -c 'while kill -0 "$1" 2> /dev/null; do sleep 5; done
    for process in /proc/[0-9]*; do
      tr "\0" "\n" < "$process/environ" 2> /dev/null | grep -qxF "BITPLOT_WINE_START=$2" &&
        kill "${process#/proc/}"
    done' sh "$PPID" "$BITPLOT_WINE_START" < /dev/null > /dev/null 2>&1 &
  # The first process of a server boots its session, whose services go on
  # in the background with that process's streams: here, not in a test,
  # where they would hold the test's output files and could write into
  # them while later runs use the same files.
  wine cmd /c exit < /dev/null > /dev/null 2>&1
  ;;
stop) wineserver -k || true ;;
esac
