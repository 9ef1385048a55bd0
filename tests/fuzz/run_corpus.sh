#!/bin/sh
# run_corpus.sh TARGET CORPUS NEW_RUNS [DICT]: runs a fuzz target over every
# input of its corpus, then over NEW_RUNS new inputs grown from it (fixed
# seed, one process). New inputs go to a scratch directory, never into the
# corpus; a crash leaves its input in that directory and fails the test.
set -eu
target=$1 corpus=$2 new_runs=$3 dict=${4:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-$(basename "$target").XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
dict_option=""
[ -n "$dict" ] && dict_option="-dict=$dict"

# Every corpus input once, as a regression test.
"$target" -runs=0 -close_fd_mask=3 "$corpus" >"$scratch/corpus.log" 2>&1 || { cat "$scratch/corpus.log"; trap - EXIT; exit 1; }
tail -n 1 "$scratch/corpus.log"

# Then new inputs. -runs counts the corpus too.
inputs=$(find "$corpus" -type f | wc -l)
mkdir "$scratch/new"
if ! "$target" -seed=1 -runs=$((inputs + new_runs)) -close_fd_mask=3 -artifact_prefix="$scratch/" \
    $dict_option "$scratch/new" "$corpus" >"$scratch/new.log" 2>&1; then
  cat "$scratch/new.log"
  echo "crash input kept in $scratch" >&2
  trap - EXIT
  exit 1
fi
tail -n 1 "$scratch/new.log"
