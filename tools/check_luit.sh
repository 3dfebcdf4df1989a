#!/bin/sh
# Tells whether luit can show zetpa's Shift-JIS output on this terminal, before zetpa
# runs under it. luit converts the Shift-JIS bytes of the word "jackpot" (大当り), and
# what it sends to the terminal (its -olog copy) must be that word in UTF-8. Exit status
# 0 and a line "yes" when it is, 1 and a line "no", with the reason, when it is not.
#
# A luit that cannot convert gives no sign of it without output: Debian 12's x11-utils
# luit without xfonts-encodings runs "luit -encoding SJIS true" quietly with status 0,
# and crashes (status 139) on the first byte a program writes, leaving the terminal in
# raw mode. So the check makes luit write, and puts the terminal's settings back after.
#
#   tools/check_luit.sh
set -u

install='On Debian 12: where luit comes from x11-utils (dpkg -S "$(command -v luit)"),
apt-get install xfonts-encodings; elsewhere apt-get install luit (which removes
x11-utils). Meanwhile, read the output of zetpa through iconv (man ./zetpa.1,
NOTES).'

no() {
    printf 'no: %s\n%s\n' "$1" "${2:-$install}" >&2
    exit 1
}

command -v luit >/dev/null 2>&1 || no 'luit is not installed.'
[ -t 0 ] && [ -t 1 ] || no 'luit needs a terminal, and this is not one.' \
    'Run the check, and zetpa under luit, in a terminal; for files and pipes use
iconv.'

word_sjis='\221\345\223\226\202\350'            # 大当り in Shift-JIS
word_utf8='\345\244\247\345\275\223\343\202\212' # 大当り in UTF-8
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
settings=$(stty -g)

printf 'luit, shown the Shift-JIS of %b (jackpot), writes: ' "$word_utf8"
luit -encoding SJIS -olog "$log" printf "$word_sjis"
status=$?
stty "$settings"
printf '\n'

if [ "$status" -ne 0 ]; then
    no "luit ended with status $status, so it cannot convert Shift-JIS here."
fi
if [ "$(cat "$log")" != "$(printf %b "$word_utf8")" ]; then
    no 'luit wrote something other than the word: it cannot convert Shift-JIS here.'
fi
echo 'yes: luit converts Shift-JIS; zetpa can run under it.'
