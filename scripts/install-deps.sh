#!/usr/bin/env bash
# Installs the Debian packages this project builds and tests with, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libace-dev libboost-dev libboost-regex-dev
    libpng-dev zlib1g-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2
    libzxing-dev
    librsvg2-bin ghostscript emf2svg libwmf-bin imagemagick
    xvfb xauth xclip xdotool x11-utils
    python3-fonttools python3-pil fontconfig
    g++-multilib
    locales
    fonts-liberation openbox
    clang libclang-rt-dev llvm clang-format
    # Benchmark only: zint is the yardstick of bench/SideBySide.cpp; nothing else uses it.
    libzint-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
