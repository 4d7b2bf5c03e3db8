#!/usr/bin/env bash
# Cross-builds marlix-cli.exe for 64-bit Windows with Debian's mingw-w64 and
# runs the core and command-line test suites under wine. Everything, the
# wine prefix included, stays in the build folder (default build-windows;
# MARLIX_WINDOWS_BUILD_DIR changes it). With --no-tests only the .exe is built.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
[ "${1:-}" = --no-tests ] && run_tests=0

bash scripts/setup-deps.sh cmake ninja-build libfmt-dev libcli11-dev googletest \
    g++-mingw-w64-x86-64-posix wine wine64

out=${MARLIX_WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$out/stage
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

# {fmt} (header-only mode) and CLI11 are header libraries: copy Debian's
# headers (not all of /usr/include, which is the Linux C library's) and
# describe them to find_package.
if [ ! -f "$stage/lib/cmake/CLI11/CLI11Config.cmake" ]; then
    mkdir -p "$stage/include" "$stage/lib/cmake/fmt" "$stage/lib/cmake/CLI11"
    cp -r /usr/include/fmt /usr/include/CLI "$stage/include/"
    cat >"$stage/lib/cmake/fmt/fmtConfig.cmake" <<'EOF'
if(NOT TARGET fmt::fmt)
    add_library(fmt::fmt INTERFACE IMPORTED)
    set_target_properties(fmt::fmt PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include"
        INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
endif()
EOF
    cat >"$stage/lib/cmake/CLI11/CLI11Config.cmake" <<'EOF'
if(NOT TARGET CLI11::CLI11)
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    set_target_properties(CLI11::CLI11 PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
EOF
fi

# GoogleTest from the sources Debian ships, built with the same compiler.
if [ "$run_tests" = 1 ] && [ ! -f "$stage/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_GMOCK=ON
    cmake --build "$out/googletest" --parallel 2
    cmake --install "$out/googletest"
fi

wine=wine
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
tests=OFF
[ "$run_tests" = 1 ] && tests=ON
# -Wno-restrict: GCC 12 warns wrongly about std::string copies at -O3.
cmake -S . -B "$out/marlix" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -Dfmt_DIR="$stage/lib/cmake/fmt" -DCLI11_DIR="$stage/lib/cmake/CLI11" \
    -DGTest_DIR="$stage/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
    -DMARLIX_WERROR=ON -DMARLIX_BUILD_GUI=OFF -DMARLIX_BUILD_TESTS=$tests -DCMAKE_CXX_FLAGS=-Wno-restrict
targets=(marlix-cli)
[ "$run_tests" = 1 ] && targets+=(model_tests formats_tests shell_tests operations_tests cli_tests)
cmake --build "$out/marlix" --parallel 2 --target "${targets[@]}"
echo "Built $out/marlix/src/cli/marlix-cli.exe"
[ "$run_tests" = 1 ] || exit 0

# A private, headless wine: no display, no downloads of add-ons, no menu
# entries, nothing under the home folder.
export WINEPREFIX=$out/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
[ -f "$WINEPREFIX/system.reg" ] || { "$wine" wineboot -i >/dev/null 2>&1; wineserver -w; }

status=0
for suite in model_tests formats_tests shell_tests operations_tests cli_tests; do
    exe=$(find "$out/marlix/tests" -name "$suite.exe" | head -n 1)
    echo "== $suite (wine)"
    (cd "$out/marlix/tests" && "$wine" "$exe" --gtest_brief=1) || status=1
done
wineserver -w
exit $status
