#!/usr/bin/env bash
# check_scene_summary.sh <scene_summary> <fixtures folder> <fixture name> <goldens folder> [--update]
#
# Runs scene_summary on a copy of the fixture in a temporary folder (the fixtures stay untouched:
# embedded media are written beside the file read), with that folder written as <scratch> in
# the text. Then:
# - the text must equal the fixture's golden <goldens folder>/<fixture name>.txt; with --update
#   the golden is rewritten instead;
# - the exit code must be 0 for a fixture the listing (EXPECTED.tsv) marks "ok", 1 for "fail";
# - every count of the last line that the listing has a column for must agree with it, and
#   "triangles" must equal indices - 2 * faces (a polygon of n corners makes n - 2 triangles).
# The fixture name "--missing-file" checks instead that a file that does not exist exits 1.
set -euo pipefail
program=$1 fixtures=$2 name=$3 goldens=$4 mode=${5:-check}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ "$name" = "--missing-file" ]; then
    set +e
    "$program" "$scratch/missing.fbx" >/dev/null
    code=$?
    set -e
    [ "$code" -eq 1 ] || { echo "missing file: exit code $code, expected 1"; exit 1; }
    exit 0
fi

cp "$fixtures/$name" "$scratch/"
set +e
"$program" "$scratch/$name" >"$scratch/raw.txt"
code=$?
set -e
sed "s|$scratch|<scratch>|g" "$scratch/raw.txt" >"$scratch/summary.txt"

golden="$goldens/$name.txt"
bad=0
if [ "$mode" = "--update" ]; then
    cp "$scratch/summary.txt" "$golden"
elif [ ! -f "$golden" ]; then
    echo "no golden $golden: write it with update_goldens.sh <build folder>"
    bad=1
elif ! diff -u "$golden" "$scratch/summary.txt"; then
    echo "summary differs from $golden (if the change is meant, run update_goldens.sh)"
    bad=1
fi

counts=$(tail -n 1 "$scratch/summary.txt")
awk -F'\t' -v file="$name" -v counts="$counts" -v code="$code" '
    NR == 1 { for (i = 1; i <= NF; ++i) column[i] = $i; next }
    $1 == file { for (i = 1; i <= NF; ++i) expected[column[i]] = $i; found = 1 }
    END {
        if (!found) { print "no listing row for " file; exit 1 }
        want = expected["reference_reader"] == "fail" ? 1 : 0
        if (code != want) { print file ": exit code " code ", expected " want; exit 1 }
        if (want) exit 0
        n = split(counts, pairs, " ")
        for (i = 1; i <= n; ++i) {
            split(pairs[i], kv, "=")
            got[kv[1]] = kv[2]
        }
        got["triangles"] = got["indices"] - 2 * got["faces"]
        for (key in got) {
            if ((key in expected) && expected[key] != got[key]) {
                print file ": " key " listed " expected[key] ", summary " got[key]; bad = 1
            }
        }
        exit bad
    }' "$fixtures/EXPECTED.tsv" || bad=1
exit $bad
