#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, ASan, UBSan) and runs each,
# one at a time, for SECONDS seconds (default 60). Corpora grow in
# build-fuzz/corpus/<target>; crashes land in build-fuzz/artifacts/<target>/.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true

# clang 16: clang 14 cannot compile the C++20 ranges of libstdc++ 12.
bash scripts/setup-deps.sh clang-16 libclang-rt-16-dev cmake ninja-build libfmt-dev libcli11-dev

build=build-fuzz
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DMARLIX_BUILD_FUZZ=ON -DMARLIX_BUILD_TESTS=OFF -DMARLIX_BUILD_GUI=OFF >/dev/null

all=(lmk_reader_dot_fuzz lmk_reader_comma_fuzz qmx_reader_fuzz split_qmx_reader_fuzz links_reader_fuzz
     sliders_reader_fuzz curve_points_reader_fuzz keep_delete_reader_fuzz group_n_reader_fuzz cli_lists_fuzz)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
cmake --build "$build" --parallel 2 --target "${targets[@]}"

# Seeds: the fixtures of the test suite, and real files where they are present.
seed() {  # seed TARGET GLOB...
    local dir=$build/seeds/$1
    shift
    mkdir -p "$dir"
    local f
    for f in "$@"; do
        [ -f "$f" ] && cp "$f" "$dir/$(echo "$f" | tr '/' '_')"
    done
    return 0
}
shopt -s nullglob globstar nocaseglob
realdata=${MARLIX_REAL_DATA_DIR:-../shared/realdata}
[ -d "$realdata" ] || realdata=/work/shared/realdata
lmks=(tests/data/**/*.lmk "$realdata"/**/*.lmk)
qmxs=(tests/data/**/*.qmx "$realdata"/**/*.qmx)
seed lmk_reader_dot_fuzz "${lmks[@]}"
seed lmk_reader_comma_fuzz "${lmks[@]}"
for t in qmx_reader_fuzz split_qmx_reader_fuzz links_reader_fuzz sliders_reader_fuzz curve_points_reader_fuzz \
         keep_delete_reader_fuzz group_n_reader_fuzz; do
    seed "$t" "${qmxs[@]}"
done
mkdir -p "$build/seeds/cli_lists_fuzz"
i=0
for v in '1,2,3' '12,1,5' '1-2,2-3,3-12' '1:2:3,4:5:6' '1:12,2:11' '3,1' '1,,3' '2,2' ''; do
    for c in 0 1 2 3 4 5 6; do
        printf "\\$(printf '%03o' "$c")%s" "$v" >"$build/seeds/cli_lists_fuzz/s$i"
        i=$((i + 1))
    done
done
shopt -u nullglob globstar nocaseglob

tmp=/tmp
[ -d /dev/shm ] && tmp=/dev/shm
export MARLIX_FUZZ_TMP=$tmp
command -v llvm-symbolizer >/dev/null && export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
summary=$build/summary.txt
: >"$summary"
status=0
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    log=$build/logs/$t.log
    mkdir -p "$(dirname "$log")"
    echo "== $t: ${seconds}s"
    set +e
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
        "$build/corpus/$t" "$build/seeds/$t" >"$log" 2>&1
    rc=$?
    set -e
    runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 || true)
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
    found=$(ls "$build/artifacts/$t" | wc -l)
    line="$t: exit $rc, executions ${execs:-?}, ${runs:-no final line}, artifacts $found"
    echo "$line" | tee -a "$summary"
    ((rc == 0)) || { status=1; tail -40 "$log"; }
    rm -f "$tmp"/marlix-fuzz-*
done
echo "summary in $root/$summary"
exit $status
