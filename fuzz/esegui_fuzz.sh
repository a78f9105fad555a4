#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on its seed corpus; new inputs go to a scratch
# folder removed afterwards, a crashing input stays in the current folder.
#
#   fuzz/esegui_fuzz.sh TARGET CORPUS SECONDS [libFuzzer options...]
set -euo pipefail
bersaglio=$1 corpus=$2 secondi=$3
shift 3
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
"$bersaglio" -max_total_time="$secondi" -print_final_stats=1 -artifact_prefix="$PWD/" \
    "$@" "$lavoro" "$corpus"
