#!/usr/bin/env bash
# Builds the desktop application and ui_timing in Release (build-bench-ui/)
# and times, on generated files, the waits a user of the window sees: list
# images and remove image paths (a listing line per specimen) from the main
# window against marlix-cli, the plot dialogs opening a file of many
# specimens, and the repaint of a specimen with many landmarks.
#
#   bench/run-ui.sh                       100,000 / 10,000 specimens, 2,000 landmarks
#   bench/run-ui.sh 100000 10000 2000     chosen sizes
#
# Runs under xvfb-run when it is installed and no display is set, otherwise
# on Qt's offscreen platform.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARLIX_BENCH_UI_BUILD:-$root/build-bench-ui}
bash "$root/scripts/setup-deps.sh" >/dev/null

echo "Building (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARLIX_BUILD_BENCH=ON \
    -DMARLIX_BUILD_TESTS=OFF -DMARLIX_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j2 --target ui_timing marlix-cli >/dev/null

echo "marlix $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores," \
    "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "${TMPDIR:-/tmp}"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bench/ui_timing" "$@"
else
    [ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
    "$build/bench/ui_timing" "$@"
fi
