#!/usr/bin/env bash
# Installs what is missing, builds the converter (Release, in build/) and converts the sample
# scene shipped in the repository (with its settings file), or the FBX file given, into
# out/<name>/: the scene file <name>.xml beside its resource directory <name>_Data.
#
#   scripts/run-sample.sh [file.fbx [settings.xml]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD:-$root/build}
input=${1:-$root/tests/data/samples/sample.fbx}
if [[ $# -eq 0 ]]; then
  settings=("$root/tests/data/samples/sample_settings.xml")
else
  settings=(${2:+"$2"})
fi

"$root/scripts/install-deps.sh"
# The program alone: the tests need the fixtures beside the repository, which a fresh clone lacks.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF \
      -DKESTROVA_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target Kestrova

# Embedded media are extracted beside the file read: convert a copy in the output folder.
name=$(basename "$input" .fbx)
output=$root/out/$name
mkdir -p "$output"
cp "$input" "$output/"
# The shipped sample's textures lie beside it, where its relative names point.
[[ -z "${1:-}" ]] && cp "$root"/tests/data/samples/*.png "$output/"
"$build/converter/Kestrova" "$output/$(basename "$input")" "$output/$name.xml" "${settings[@]}"
echo "Converted $input into $output/$name.xml with its resources in $output/${name}_Data/"
