#!/usr/bin/env bash
# Runs two marlix-cli builds on every .lmk file of a folder, and on QMX forms
# of them that the old build makes, and compares what they write: exit
# status, listing, messages and the bytes of the output.
# Used to show that a change to how an operation runs keeps every byte.
#
#   bench/compare_outputs.sh OLD_CLI NEW_CLI FOLDER
#
# Prints one line per difference and a count of the runs compared; exit
# status 1 when anything differs.
set -uo pipefail

old=$1
new=$2
folder=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/marlix-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Curve points for unbend that fit any file of 5 landmarks or more.
printf '" curve points\r\n1 3 1 0\r\n1\r\n2\r\n4\r\n' >"$work/curve3.qmx"
printf '" curve points\r\n1 4 1 0\r\n1\r\n3\r\n2\r\n4\r\n' >"$work/curve4.qmx"

# Each run: output file name ("-" for a command without one), then the
# command's arguments before INPUT.
runs=(
    "out.qmx|convert"
    "out.qmx|convert --use-scale --labels id"
    "out.csv|convert"
    "out.csv|--decimal , convert --labels id"
    "out.qmx|--dim-header convert"
    "out.csv|convert --use-scale --labels id"
    "out.m|convert"
    "out.m|convert --use-scale"
    "out.lmk|convert"
    "out.qmx|area"
    "out.qmx|area --use-scale --landmarks 3,1,2"
    "out.lmk|scramble --seed 1"
    "out.lmk|scramble --seed 7"
    "out.lmk|split-lmk"
    "out.lmk|split-lmk --sizes @HALF,@REST"
    "out.lmk|split-lmk --sizes 0,@N,0"
    "out.lmk|split-lmk --sizes 1,@N"
    "out.lmk|outline-to-landmarks"
    "out.lmk|curves-to-landmarks"
    "out.lmk|delete-landmarks"
    "out.lmk|delete-landmarks --keep 3,1,2"
    "out.qmx|delete-landmarks --keep 3,1,2"
    "out.lmk|delete-landmarks --keep 0"
    "out.qmx|delete-landmarks --keep 9,2"
    "out.lmk|unbend --curve-points $work/curve3.qmx"
    "out.qmx|--dim-header unbend --curve-points $work/curve3.qmx"
    "out.lmk|unbend --method cubic --restore-size --curve-points $work/curve4.qmx"
    "out.qmx|unbend --method cubic --curve-points $work/curve4.qmx"
    "out.qmx|convert --separate-matrices"
    "out.qmx|--dim-header convert --separate-matrices"
    "out.m|--decimal , convert --labels id"
    "out.lmk|restore-order"
    "out.lmk|add-variable --name site --value 1"
    "out.qmx|variable-matrix"
    "out.csv|variable-matrix"
    "out.m|variable-matrix"
    "out.lmk|delete-outlines"
    "out.csv|list-images"
    "out.lmk|remove-image-paths"
    "out.lmk|delete-specimens --keep 2,1"
    "out.qmx|delete-specimens --keep 2,1"
    "out.qmx|make-links --links 1-2,2-3"
    "out.qmx|make-sliders --sliders 1:2:3"
    "out.qmx|make-pairs --pairs 1:2 --reflected reflected.lmk"
    "out.qmx|make-pairs --pairs 1:2 --reflected reflected.csv"
    "out.svg|plot"
    "out.lmk|repair"
    "-|check"
    "-|check --outliers"
    "-|info"
)

qmxRuns=(
    "out.qmx|convert"
    "out.qmx|convert --labels id --use-scale"
    "out.qmx|convert --separate-matrices"
    "out.csv|convert"
    "out.m|convert"
    "out.lmk|convert"
    "out.qmx|area"
    "out.qmx|area --landmarks 3,1,2"
    "out.lmk|delete-landmarks --keep 3,1,2"
    "out.qmx|delete-landmarks --keep 3,1,2"
    "out.lmk|unbend --curve-points $work/curve3.qmx"
    "out.qmx|unbend --method cubic --curve-points $work/curve4.qmx"
    "out.qmx|split-qmx --sizes @HALF,@REST"
    "out.qmx|delete-specimens --keep 2,1"
)

compared=0
differ=0
# Runs every run of the array named $2 on the input $1 with both builds;
# @N, @HALF and @REST stand for the input's specimens, half of them and the
# others.
compare_runs() {
    local input=$1
    local -n list=$2
    local n
    n=$("$old" --no-progress info "$input" 2>/dev/null | awk '/^specimens:/ { print $2 }')
    n=${n:-0}
    for run in "${list[@]}"; do
        run=${run//@N/$n}
        run=${run//@HALF/$((n / 2))}
        run=${run//@REST/$((n - n / 2))}
        out=${run%%|*}
        read -r -a args <<<"${run#*|}"
        for side in old new; do
            dir=$work/$side
            rm -rf "$dir"
            mkdir -p "$dir"
            cli=$old
            [ $side = new ] && cli=$new
            files=("$input" "$out")
            [ "$out" = - ] && files=("$input")
            (cd "$dir" && "$cli" --no-progress "${args[@]}" "${files[@]}" >stdout 2>stderr
                echo $? >status)
            sed -i "s|$dir|DIR|g" "$dir/stdout" "$dir/stderr"
        done
        compared=$((compared + 1))
        if ! diff -r -q "$work/old" "$work/new" >/dev/null; then
            differ=$((differ + 1))
            echo "DIFFERS: ${args[*]} $(basename "$input") $out: $(diff -r -q "$work/old" "$work/new" | tr '\n' ' ')"
        fi
    done
}
mkdir -p "$work/qmx"
for input in "$folder"/*.lmk; do
    compare_runs "$input" runs
    # The same data as QMX landmark rows, where the old build can convert it.
    qmx=$work/qmx/$(basename "$input" .lmk).qmx
    if "$old" --no-progress --quiet convert "$input" "$qmx" >/dev/null 2>&1; then
        compare_runs "$qmx" qmxRuns
    fi
done
echo "$compared runs compared on $(ls "$folder"/*.lmk | wc -l) files, $differ differ"
[ $differ -eq 0 ]
