#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page renders without a single warning.
# Usage: man_page_test.sh MANUAL_PAGE
set -eu
command -v groff > /dev/null || { echo "no groff (Debian package groff-base): skipped"; exit 77; }
warnings=$(groff -man -ww -z "$1" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
echo "manual page: no warnings"
