#!/usr/bin/env bash
# marlix --screenshot: a refused operation exits 1 with the error box's text
# on stderr and still leaves its picture; bad arguments exit 2.
set -u
marlix=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=offscreen
printf 'LM=1\r\n1 2\r\nID=a\r\n' > "$work/a.lmk"
failed=0

"$marlix" --screenshot 9 "$work/a.lmk" "$work/b.qmx" "$work/shot.png" 2> "$work/err"
rc=$?
[ "$rc" = 1 ] || { echo "refused operation: exit $rc, expected 1"; failed=1; }
grep -qx 'Input file type must be .QMX.' "$work/err" || { echo "refused operation: stderr was:"; cat "$work/err"; failed=1; }
[ "$(head -c 8 "$work/shot.png" | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] || { echo "no PNG written"; failed=1; }

"$marlix" --screenshot nine "$work/a.lmk" "$work/b.qmx" "$work/x.png" 2> "$work/err"
rc=$?
[ "$rc" = 2 ] || { echo "bad code: exit $rc, expected 2"; failed=1; }

exit $failed
