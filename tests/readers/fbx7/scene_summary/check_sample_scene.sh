#!/usr/bin/env bash
# check_sample_scene.sh <scene_summary> <sample_scene_files> <golden> [--update]
#
# Writes the sample scene as binary 7400 (32-bit records), binary 7500 (64-bit records) and
# ASCII into a temporary folder, and checks that each reads and that the three summaries,
# version line aside, equal the golden; with --update the golden is rewritten from the 7400
# file first.
set -euo pipefail
program=$1 writer=$2 golden=$3 mode=${4:-check}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$writer" "$scratch"

bad=0
for name in sample_scene_7400.fbx sample_scene_7500.fbx sample_scene_ascii.fbx; do
    if ! "$program" "$scratch/$name" >"$scratch/$name.txt"; then
        echo "$name: "; cat "$scratch/$name.txt"; bad=1; continue
    fi
    tail -n +2 "$scratch/$name.txt" >"$scratch/$name.body"
    if [ "$mode" = "--update" ] && [ "$name" = sample_scene_7400.fbx ]; then
        cp "$scratch/$name.body" "$golden"
    fi
    if ! diff -u "$golden" "$scratch/$name.body"; then
        echo "$name: summary differs from $golden"; bad=1
    fi
done
exit $bad
