#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

build=${MARLIX_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARLIX_WERROR=ON -DMARLIX_BUILD_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

# The whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer: memory errors, leaks and undefined behaviour
# fail the run. MARLIX_SKIP_SANITIZE=1 skips this stage.
if [ "${MARLIX_SKIP_SANITIZE:-0}" != 1 ]; then
    sanitize=${MARLIX_SANITIZE_BUILD_DIR:-build-sanitize}
    cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARLIX_WERROR=ON -DMARLIX_BUILD_TESTS=ON \
        -DMARLIX_SANITIZE=ON
    cmake --build "$sanitize" --parallel "$(nproc)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$sanitize" --output-on-failure --parallel "$(nproc)" --timeout 900
fi

# marlix-cli cross-built for Windows (mingw-w64) with the core and
# command-line suites run under wine. MARLIX_SKIP_WINDOWS=1 skips this stage.
if [ "${MARLIX_SKIP_WINDOWS:-0}" != 1 ]; then
    bash scripts/build-windows.sh
fi
