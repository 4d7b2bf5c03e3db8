#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages, or only
# the packages named as arguments (the fuzzing script names its own).
# Idempotent: does nothing when all packages are present.
set -euo pipefail

packages=("$@")
((${#packages[@]})) || packages=(
    build-essential cmake ninja-build pkg-config
    libfmt-dev libcli11-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-svg-dev libgl-dev
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
