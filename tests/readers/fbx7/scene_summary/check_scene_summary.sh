#!/usr/bin/env bash
# Runs scene_summary on a copy of one fixture (the fixtures stay untouched: embedded media are
# written beside the file read) and checks the exit code, the last line's counts against the
# fixture listing where it has the column, and that a missing file exits 1.
set -euo pipefail
program=$1 fixtures=$2 name=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$fixtures/$name" "$scratch/"

"$program" "$scratch/$name" >"$scratch/summary.txt" || { echo "exit code $?"; exit 1; }
counts=$(tail -n 1 "$scratch/summary.txt")
echo "$counts"

# Column name -> value of the file's row in the listing; then every shared key must agree.
awk -F'\t' -v file="$name" -v counts="$counts" '
    NR == 1 { for (i = 1; i <= NF; ++i) column[i] = $i; next }
    $1 == file { for (i = 1; i <= NF; ++i) expected[column[i]] = $i; found = 1 }
    END {
        if (!found) { print "no listing row for " file; exit 1 }
        n = split(counts, pairs, " ")
        for (i = 1; i <= n; ++i) {
            split(pairs[i], kv, "=")
            if ((kv[1] in expected) && expected[kv[1]] != kv[2]) {
                print kv[1] ": listed " expected[kv[1]] ", summary " kv[2]; bad = 1
            }
        }
        exit bad
    }' "$fixtures/EXPECTED.tsv"

set +e
"$program" "$scratch/missing.fbx" >"$scratch/missing.txt"
code=$?
set -e
if [ "$code" -ne 1 ]; then
    echo "missing file: exit code $code, expected 1"
    exit 1
fi
