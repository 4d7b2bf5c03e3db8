#!/usr/bin/env bash
# Builds marlix-cli in Release (build-bench/), generates LMK files of
# 10,000 / 100,000 / 1,000,000 specimens x 30 two-dimensional landmarks in a
# temporary directory (removed at the end) and prints one table of wall time,
# throughput (MB/s) and peak resident memory per command with their targets,
# next to the time `cat` needs to read the same file.
#
#   bench/run.sh                      the three sizes
#   bench/run.sh 10000 100000         chosen sizes
#   MARLIX_BENCH_DIR=/path bench/run.sh   put the temporary files elsewhere
#
# A command that marlix-cli does not offer yet is printed as n/a.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARLIX_BENCH_BUILD:-$root/build-bench}
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
    sizes=(10000 100000 1000000)
fi
landmarks=30

bash "$root/scripts/setup-deps.sh" time >/dev/null

echo "Building (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARLIX_BUILD_BENCH=ON \
    -DMARLIX_BUILD_TESTS=OFF -DMARLIX_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target marlix-cli make_lmk >/dev/null

cli=$build/src/cli/marlix-cli
gen=$build/bench/make_lmk

tmp=$(mktemp -d "${MARLIX_BENCH_DIR:-${TMPDIR:-/tmp}}/marlix-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Curve points for unbend: every fourth landmark along the arc (8 of 30).
printf '" curve points\r\n1 8 1 0\r\n1\r\n5\r\n9\r\n13\r\n17\r\n21\r\n25\r\n29\r\n' >"$tmp/curve.qmx"

now() { date +%s.%N; }

# Runs one command under /usr/bin/time -v; sets wall and cpu (user + system
# seconds) and rss (kB), or n/a when marlix-cli does not offer the command yet.
measure() {
    local start end status
    start=$(now)
    set +e
    /usr/bin/time -v -o "$tmp/time.txt" "$@" >/dev/null 2>"$tmp/err.txt"
    status=$?
    set -e
    end=$(now)
    # Exit status 2 is a usage error: a pending command, or options this
    # build does not know yet; pending operation cores say so.
    if [ $status -eq 2 ] || grep -q "not available yet" "$tmp/err.txt"; then
        wall=n/a
        cpu=n/a
        rss=n/a
        return
    fi
    if [ $status -ne 0 ]; then
        echo "FAILED ($status): $*" >&2
        sed 's/^/    /' "$tmp/err.txt" >&2
        wall=failed
        cpu=failed
        rss=failed
        return
    fi
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tmp/time.txt")
    cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f", u + s }' "$tmp/time.txt")
}

commands=("info" "convert to QMX" "convert to CSV" "convert to MATLAB" "convert to LMK" "convert QMX to LMK"
    "delete-landmarks" "scramble" "restore-order" "delete-specimens" "append" "split-lmk" "area" "unbend"
    "remove-image-paths" "list-images" "add-variable" "delete-outlines" "curves-to-landmarks")

# The targets: MB/s at least 500 for info and 150 for the others; peak memory
# at most 64 MB for the operations that need one specimen at a time, at most
# 0.3 x file + 50 MB for those that need the whole file in another order.
target_rate() {
    case $1 in
    "info") echo 500 ;;
    *) echo 150 ;;
    esac
}
target_peak() {
    local name=$1 bytes=$2
    case $name in
    "scramble" | "restore-order" | "delete-specimens" | "append")
        awk -v b="$bytes" 'BEGIN { printf "%.0f", 0.3 * b / 1048576 + 50 }' ;;
    *) echo 64 ;;
    esac
}

# Inputs some commands need, made from the generated file before the
# measurements: its QMX form, a scrambled copy, a keep file deleting every
# tenth specimen, a folder holding it for append, and a copy with a curve
# after every specimen. Sets inputBytes to the size of the file a command
# reads (the MB/s are of that file).
prepare_inputs() {
    local in=$1 n=$2
    "$cli" --no-progress --quiet convert "$in" "$tmp/in.qmx"
    "$cli" --no-progress --quiet scramble --seed 1 "$in" "$tmp/scrambled.lmk"
    awk -v n="$n" 'BEGIN { printf "\" keep\r\n1 %d 1 0\r\n", n; for (i = 1; i <= n; i++) printf "%d\r\n", (i % 10 != 0) }' >"$tmp/keep.qmx"
    mkdir -p "$tmp/parts"
    ln -f "$in" "$tmp/parts/a.lmk"
    sed 's/^\(ID=.*\)\r$/\1\r\nCURVES=1\r\nPOINTS=3\r\n1.5 2.5\r\n3.5 4.5\r\n5.5 6.5\r/' "$in" >"$tmp/curves.lmk"
}

input_bytes() {
    local in=$1 name=$2
    case $name in
    "convert QMX to LMK") stat -c %s "$tmp/in.qmx" ;;
    "restore-order") stat -c %s "$tmp/scrambled.lmk" ;;
    "curves-to-landmarks") stat -c %s "$tmp/curves.lmk" ;;
    *) stat -c %s "$in" ;;
    esac
}

run_command() {
    local in=$1 name=$2 n=$3
    case $name in
    "info") measure "$cli" info "$in" ;;
    "convert to QMX") measure "$cli" convert "$in" "$tmp/out.qmx" ;;
    "convert to CSV") measure "$cli" convert "$in" "$tmp/out.csv" ;;
    "convert to MATLAB") measure "$cli" convert "$in" "$tmp/out.m" ;;
    "convert to LMK") measure "$cli" convert "$in" "$tmp/out.lmk" ;;
    "delete-landmarks") measure "$cli" delete-landmarks --keep 30,1,2,3,4,5,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28 "$in" "$tmp/out.lmk" ;;
    "scramble") measure "$cli" scramble --seed 1 "$in" "$tmp/out.lmk" ;;
    "area") measure "$cli" area --landmarks 1,5,10,15,20,25,30,28,22,16,8,3 "$in" "$tmp/out.qmx" ;;
    "unbend") measure "$cli" unbend --curve-points "$tmp/curve.qmx" "$in" "$tmp/out.lmk" ;;
    "remove-image-paths") measure "$cli" remove-image-paths "$in" "$tmp/out.lmk" ;;
    "list-images") measure "$cli" list-images "$in" "$tmp/out.csv" ;;
    "add-variable") measure "$cli" add-variable --name size --value 1 "$in" "$tmp/out.lmk" ;;
    "convert QMX to LMK") measure "$cli" convert "$tmp/in.qmx" "$tmp/out.lmk" ;;
    "restore-order") measure "$cli" restore-order "$tmp/scrambled.lmk" "$tmp/out.lmk" ;;
    "delete-specimens") measure "$cli" delete-specimens --keep-file "$tmp/keep.qmx" "$in" "$tmp/out.lmk" ;;
    "append") measure "$cli" append --group-n "$tmp/n.qmx" --group-id "$tmp/id.qmx" "$tmp/parts/a.lmk" "$tmp/out.lmk" ;;
    "split-lmk") measure "$cli" split-lmk --sizes "$((n / 2)),$((n - n / 2))" "$in" "$tmp/out.lmk" ;;
    "delete-outlines") measure "$cli" delete-outlines "$tmp/curves.lmk" "$tmp/out.lmk" ;;
    "curves-to-landmarks") measure "$cli" curves-to-landmarks "$tmp/curves.lmk" "$tmp/out.lmk" ;;
    esac
    rm -f "$tmp/out.qmx" "$tmp/out.lmk" "$tmp/out.csv" "$tmp/out.m" "$tmp"/out_*.lmk "$tmp/n.qmx" "$tmp/id.qmx"
}

declare -A perSpecimen perSpecimenCpu
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo "marlix-cli $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, $cpu, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Input: N specimens x $landmarks landmarks 2D (LMK, CR LF, IMAGE/ID/VARIABLES/SCALE lines); page cache warm."
echo "Targets: MB/s >= 500 (info), >= 150 (others); peak RSS <= 64 MB (one specimen at a time) or"
echo "<= 0.3 x file + 50 MB (scramble, restore-order, delete-specimens, append). MB/s = file / wall; cpu = user + system seconds; the listing goes to /dev/null."
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row() {
    printf '| %9s | %7s | %-19s | %8s | %7s | %7s | %7s | %8s | %8s | %6s | %11s |\n' "$@"
}
row specimens "file MB" command "wall s" "MB/s" "target" "cpu s" "peak MB" "limit MB" "cat s" "us/specimen"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' ----------: --------: :-------------------- ---------: --------: --------: --------: ---------: ---------: -------: ------------:
for n in "${sizes[@]}"; do
    in=$tmp/in_$n.lmk
    "$gen" "$n" "$landmarks" 2 "$in"
    bytes=$(stat -c %s "$in")
    mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
    cat "$in" >/dev/null
    start=$(now)
    cat "$in" >/dev/null
    end=$(now)
    catWall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    prepare_inputs "$in" "$n"
    for name in "${commands[@]}"; do
        run_command "$in" "$name" "$n"
        bytes=$(input_bytes "$in" "$name")
        mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
        limit=$(target_peak "$name" "$bytes")
        target=$(target_rate "$name")
        if [ "$wall" = n/a ] || [ "$wall" = failed ]; then
            row "$n" "$mb" "$name" "$wall" "$wall" "$target" "$cpu" "$rss" "$limit" "$catWall" "$wall"
            continue
        fi
        rate=$(awk -v b="$bytes" -v w="$wall" 'BEGIN { printf "%.0f", b / 1e6 / w }')
        peak=$(awk -v k="$rss" 'BEGIN { printf "%.0f", k / 1024 }')
        per=$(awk -v w="$wall" -v n="$n" 'BEGIN { printf "%.2f", w * 1e6 / n }')
        perSpecimen["$name,$n"]=$per
        perSpecimenCpu["$name,$n"]=$(awk -v c="$cpu" -v n="$n" 'BEGIN { printf "%.4f", c * 1e6 / n }')
        row "$n" "$mb" "$name" "$wall" "$rate" "$target" "$cpu" "$peak" "$limit" "$catWall" "$per"
    done
    rm -rf "$in" "$tmp/in.qmx" "$tmp/scrambled.lmk" "$tmp/keep.qmx" "$tmp/parts" "$tmp/curves.lmk"
done

first=${sizes[0]}
last=${sizes[${#sizes[@]} - 1]}
if [ "$first" != "$last" ]; then
    echo
    echo "Growth of time per specimen from $first to $last specimens (target < 1.3), wall and cpu:"
    for name in "${commands[@]}"; do
        a=${perSpecimen["$name,$first"]:-}
        b=${perSpecimen["$name,$last"]:-}
        c=${perSpecimenCpu["$name,$first"]:-}
        d=${perSpecimenCpu["$name,$last"]:-}
        if [ -n "$a" ] && [ -n "$b" ]; then
            printf '  %-19s %s  %s\n' "$name" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')" \
                "$(awk -v a="$c" -v b="$d" 'BEGIN { printf "%.2f", (a > 0) ? b / a : 0 }')"
        else
            printf '  %-19s n/a\n' "$name"
        fi
    done
fi
