#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing.
# Usage: tools/install-deps.sh [extra-package ...]
set -euo pipefail
want=(cmake g++ make libgtest-dev libbenchmark-dev zlib1g-dev chromium "$@")
missing=()
for p in "${want[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
