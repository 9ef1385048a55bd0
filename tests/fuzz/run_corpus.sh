#!/bin/sh
# run_corpus.sh TARGET CORPUS NEW_RUNS [DICT]: runs a fuzz target over every
# input of its corpus, then over NEW_RUNS new inputs grown from it (fixed
# seed, one process). New inputs go to a scratch directory, never into the
# corpus; a crash prints its report and input and fails the test.
set -eu
target=$1 corpus=$2 new_runs=$3 dict=${4:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-$(basename "$target").XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
dict_option=""
[ -n "$dict" ] && dict_option="-dict=$dict"

# libFuzzer runs the whole corpus first; -runs counts those runs too.
inputs=$(find "$corpus" -type f | wc -l)
mkdir "$scratch/new"
if ! "$target" -seed=1 -runs=$((inputs + new_runs)) -close_fd_mask=3 -artifact_prefix="$scratch/" \
    $dict_option "$scratch/new" "$corpus" >"$scratch/log" 2>&1; then
  cat "$scratch/log"
  exit 1
fi
grep -E '^#[0-9]+ +INITED|^Done' "$scratch/log"
