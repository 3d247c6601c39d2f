#!/usr/bin/env bash
# check_deep_chain.sh <scene_summary> <deep_chain_file>
#
# Writes a file of models nested 20 000 deep and summarises it on a 512 KiB stack: the summary
# must list every node once, without recursing once per level.
set -euo pipefail
program=$1 writer=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$writer" "$scratch"
(ulimit -s 512 && "$program" "$scratch/deep_chain.fbx") >"$scratch/summary.txt"
nodes=$(grep -c '^node ' "$scratch/summary.txt")
deepest=$(grep '^node ' "$scratch/summary.txt" | tail -1 | cut -d' ' -f2)
if [ "$nodes" != 20001 ] || [ "$deepest" != 20000 ] ||
   ! tail -1 "$scratch/summary.txt" | grep -q '^nodes=20001 '; then
    echo "expected 20001 nodes down to depth 20000, got $nodes down to $deepest:"
    tail -3 "$scratch/summary.txt"
    exit 1
fi
