#!/usr/bin/env bash
# Makes the pictures of the user manual with the program itself, so they
# show the windows as they are: docs/manual/images/op-CODE.png for every
# operation, and the main window's picture.
# Usage: docs/make-screenshots.sh [path/to/marlix]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
marlix=${1:-$here/../build/src/ui/marlix}
images=$here/manual/images
data=$here/screenshot-data
# A fixed folder, so the names in the pictures stay the same from run to run.
work=${TMPDIR:-/tmp}/marlix-manual
rm -rf "$work"
trap 'rm -rf "$work"' EXIT

mkdir -p "$images" "$work/config" "$work/data"
cp "$data"/* "$work/data/"
# Settings of their own, so the pictures never depend on the user's.
export XDG_CONFIG_HOME=$work/config
# A screen of a common desktop size, so that the plot dialogs open as large
# as they would for a user (the offscreen screen is 800 x 800 by default).
cat >"$work/screen.json" <<'EOF'
{"windowFrameMargins": true,
 "screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
EOF
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen:configfile=$work/screen.json}

output_for() {
    case $1 in
        4|17) echo "$work/results/result.qmx" ;;
        9|10|11|15) echo "$work/results/result.qmx" ;;
        18) echo "$work/results/images.csv" ;;
        19) echo "$work/results/part.lmk" ;;
        *) echo "$work/results/result.lmk" ;;
    esac
}

for code in $(seq 0 20); do
    input=$work/data/sample.lmk
    [ "$code" = 9 ] && [ -f "$work/data/sample.qmx" ] && input=$work/data/sample.qmx
    # The plot dialogs show one specimen: one with more landmarks shows more.
    case $code in 6|10|11|12|15) input=$work/data/landmarks12.lmk ;; esac
    # Building an LMK file starts from any image of a directory.
    [ "$code" = 2 ] && input=$work/data/wing-01.jpg
    rm -rf "$work/results" && mkdir -p "$work/results"
    rm -f "$images/op-$code"*.png
    # A refused operation still leaves its picture; its message is shown here.
    "$marlix" --screenshot "$code" "$input" "$(output_for "$code")" "$images/op-$code.png" \
        || echo "operation $code: refused (picture taken anyway)" >&2
    if [ -f "$images/op-$code-1.png" ]; then
        mv "$images/op-$code-1.png" "$images/op-$code.png"
        n=2
        while [ -f "$images/op-$code-$n.png" ]; do
            mv "$images/op-$code-$n.png" "$images/op-$code-dialog$((n - 1)).png"
            n=$((n + 1))
        done
    fi
done
cp "$images/op-0.png" "$images/main-window.png"
echo "pictures written to $images"
