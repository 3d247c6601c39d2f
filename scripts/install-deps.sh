#!/usr/bin/env bash
# Installs the Debian packages the build needs; quiet when all are present.
set -euo pipefail

packages=(cmake ninja-build g++ zlib1g-dev libxml2-dev libgtest-dev libpugixml-dev libpng-dev
          libbenchmark-dev libdeflate-dev nettle-dev
          clang libclang-rt-14-dev) # clang and its libFuzzer runtime, for the fuzz runs

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
