#!/bin/sh
# Runs a Windows program of the tests under Wine:
#
#   wine_launcher.sh WINE PROGRAM [ARGUMENT...]
#
# with WINEPREFIX and the rest in the environment. While many processes start at once,
# Wine now and then fails to start one: it ends with a failure before the program has
# printed anything. Such a start is tried again, three times in all. A program that
# printed anything has run, and its status stands whatever it is: a test that ran and
# failed is never run again. Every program run this way prints something when it runs
# (GoogleTest's first lines, or why it cannot run).
wine=$1
shift
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
attempt=1
while :; do
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -ge 3 ]; then
        break
    fi
    echo "wine_launcher.sh: start $attempt of $*: status $status and no output; starting again" >&2
    attempt=$((attempt + 1))
done
cat "$out"
cat "$err" >&2
exit "$status"
