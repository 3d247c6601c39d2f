#!/usr/bin/env bash
# update_goldens.sh <build folder>: rewrites the golden summary of every 7.x fixture and of the
# fixture writers' sample scene (tests/data/fbx7/summaries/) from the scene_summary and
# sample_scene_files of that build, and prints each file
# whose exit code or counts disagree with the fixture listing. Review `git diff` before
# committing the goldens.
set -euo pipefail
build=$(cd "${1:?usage: update_goldens.sh <build folder>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
program=$build/tests/readers/fbx7/scene_summary/scene_summary
fixtures=$root/../shared/fixtures/fbx
goldens=$root/tests/data/fbx7/summaries
[ -x "$program" ] || { echo "no $program: build the targets scene_summary and sample_scene_files first"; exit 1; }
mkdir -p "$goldens"

status=0
for name in $(awk -F'\t' 'NR > 1 && $2 >= 7100 && $2 <= 7700 { print $1 }' "$fixtures/EXPECTED.tsv"); do
    "$here/check_scene_summary.sh" "$program" "$fixtures" "$name" "$goldens" --update || status=1
done
"$here/check_sample_scene.sh" "$program" "$build/tests/readers/fbx7/scene_summary/sample_scene_files" \
    "$goldens/sample_scene.txt" --update || status=1
echo "goldens written to $goldens"
exit $status
