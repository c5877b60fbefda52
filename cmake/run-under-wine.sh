#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest. Wine's helper processes inherit the program's
# output and hold it open after the program ends, so a test would last until they stop; through
# a file of its own, a test ends when its program does.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" >"$output" 2>&1
status=$?
cat "$output"
exit $status
