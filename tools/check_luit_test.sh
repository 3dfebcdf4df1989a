#!/bin/sh
# Tests tools/check_luit.sh against stand-ins for luit, on a pseudo-terminal of
# script(1): one that converts, one that crashes on output as a luit without its
# encodings does (leaving the terminal raw), and one that ends quietly with status 0
# and converts nothing. Also without a terminal and without luit.
#
#   tools/check_luit_test.sh    status 0 when every case gives the verdict it should
set -u
check=$(cd "$(dirname "$0")" && pwd)/check_luit.sh
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    printf 'FAIL: %s\n' "$1"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
}

# Every line that the check wrote (up to its status, after which stty speaks) fits an
# 80-column terminal: bytes are counted, which are never fewer than the columns.
fits() {
    tr -d '\r' <"$work/out" |
        LC_ALL=C awk '/^status=/ { exit } length > 80 { bad = 1 } END { exit bad }' ||
        fail "$1: a line wider than 80 columns"
}

# luit -encoding SJIS -olog FILE COMMAND...: the stand-in for a luit that converts.
mkdir "$work/converts" "$work/crashes" "$work/quiet"
cat >"$work/converts/luit" <<'EOF'
#!/bin/sh
shift 2; log=$2; shift 2
"$@" | iconv -f CP932 -t UTF-8 | tee "$log"
EOF
cat >"$work/crashes/luit" <<'EOF'
#!/bin/sh
stty raw -opost
kill -SEGV $$
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/quiet/luit"
chmod +x "$work"/*/luit

# Runs the check on a terminal with the stand-in of folder $1 first on the PATH, then
# shows whether the terminal still turns a line feed into CR LF (opost).
on_terminal() {
    PATH="$work/$1:$PATH" script -qec "sh '$check'; echo \"status=\$?\"; stty -a" \
        /dev/null >"$work/out" 2>&1 </dev/null
}

on_terminal converts
grep -q '^yes: ' "$work/out" && grep -q 'status=0' "$work/out" ||
    fail 'a luit that converts is not a yes'
fits 'a luit that converts'

on_terminal crashes
grep -q '^no: luit ended with status 139' "$work/out" && grep -q 'status=1' "$work/out" ||
    fail 'a luit that crashes is not a no'
grep -Eq '(^| )opost' "$work/out" || fail 'the terminal stays raw after a luit that crashed'
fits 'a luit that crashes'

on_terminal quiet
grep -q '^no: luit wrote something other' "$work/out" && grep -q 'status=1' "$work/out" ||
    fail 'a luit that ends quietly with status 0 is not a no'
fits 'a luit that ends quietly'

PATH="$work/converts:$PATH" sh "$check" </dev/null >"$work/out" 2>&1
status=$?
[ "$status" -eq 1 ] && grep -q '^no: luit needs a terminal' "$work/out" ||
    fail 'without a terminal, the check is not a no'
fits 'without a terminal'

PATH=/nonexistent /bin/sh "$check" >"$work/out" 2>&1
status=$?
[ "$status" -eq 1 ] && grep -q '^no: luit is not installed' "$work/out" ||
    fail 'without luit, the check is not a no'
fits 'without luit'

[ "$failures" -eq 0 ] && echo 'tools/check_luit.sh: every case as it should be'
[ "$failures" -eq 0 ]
