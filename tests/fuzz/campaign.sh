#!/bin/sh
# campaign.sh BIN_DIR TARGET SECONDS WORK_DIR: a long fuzzing campaign of one
# target, one process, starting from its corpus here. New inputs and crash
# inputs stay in WORK_DIR (corpus/, crash-*); the log is WORK_DIR/log. At
# the end the corpus here is merged with what was found, minimised
# (-merge=1 over edges, not hit counts, so that it stays small), into
# WORK_DIR/merged, ready to be copied back.
set -eu
bin=$1 target=$2 seconds=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
dict_option=""
[ -f "$here/$target.dict" ] && dict_option="-dict=$here/$target.dict"
mkdir -p "$work/corpus" "$work/merged"
status=0
"$bin/$target" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 -timeout=60 -rss_limit_mb=4096 \
  -artifact_prefix="$work/" $dict_option "$work/corpus" "$here/corpus/$target" >"$work/log" 2>&1 || status=$?
"$bin/$target" -merge=1 -use_counters=0 -close_fd_mask=3 "$work/merged" "$here/corpus/$target" "$work/corpus" >"$work/merge.log" 2>&1
exit $status
