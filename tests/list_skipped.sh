#!/bin/sh
# SPDX-License-Identifier: MIT
# Lists the tests a ctest run skipped, each with its reason, which names
# the Debian package that would run it where one would: the line a shell
# test printed before its exit 77, or the message of GoogleTest's
# GTEST_SKIP. make check prints it last, so the list is not lost among
# the passes. Prints nothing when every test ran.
# Usage: tests/list_skipped.sh JUNIT_XML (ctest --output-junit)
set -eu
[ -f "$1" ] || exit 0
awk '
  function text(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    skipped = 0; reason = ""; after_skip = 0; last = ""; inside = 0
  }
  /<skipped/ { skipped = 1 }
  /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
  inside {
    line = $0
    done = sub(/<\/system-out>.*/, "", line)
    # GoogleTest: the message is the line after "FILE:LINE: Skipped".
    if (after_skip && reason == "") reason = line
    if (line ~ /: Skipped$/) after_skip = 1
    if (line != "") last = line
    if (done) inside = 0
  }
  /<\/testcase>/ && skipped {
    if (reason == "") reason = last
    if (!count++) print "Skipped tests, and what would run them:"
    print "  " name ": " text(reason)
  }
' "$1"
