#!/usr/bin/env bash
# Installs what is missing, builds (Release) and reads the sample scene shipped in the
# repository, printing its summary. Until the converter program exists, this is the way to see
# what an FBX file imports into.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD:-$root/build}
sample=${1:-$root/tests/data/samples/cube.fbx}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target scene_summary

# Embedded media are extracted beside the file read: read a copy in a folder of our own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$sample" "$scratch/"
"$build/tests/readers/fbx7/scene_summary/scene_summary" "$scratch/$(basename "$sample")"
