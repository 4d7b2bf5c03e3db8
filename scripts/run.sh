#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Marlix.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARLIX_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"

if [ -x build/src/ui/marlix ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        exec xvfb-run -a build/src/ui/marlix "$@"
    fi
    exec build/src/ui/marlix "$@"
fi
exec build/src/cli/marlix-cli "${@:---help}"
