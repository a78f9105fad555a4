#!/usr/bin/env bash
# Times `velmora-cli batch` over a corpus of a million codes written by GeneraCorpus:
# wall time of five runs (median first), then the peak memory of one run.
#
#   bench/misura_batch.sh [BUILD_DIR] [RIGHE]
#
# The corpus and the answers go to $TMPDIR (default /tmp). Each run writes a new answer
# file: the previous one is removed before the clock starts, since truncating a large
# file costs the file system more than writing it. Uses hyperfine when it is installed,
# otherwise times the runs itself.
set -euo pipefail

BIN="${1:-build}/bin"
RIGHE="${2:-1000000}"
TMP="${TMPDIR:-/tmp}"
CORPUS="$TMP/velmora-corpus-$RIGHE.txt"
RISPOSTE="$TMP/velmora-batch-risposte.txt"

[ -x "$BIN/velmora-cli" ] || { echo "manca $BIN/velmora-cli: compilare prima" >&2; exit 2; }
[ -f "$CORPUS" ] || "$BIN/GeneraCorpus" "$CORPUS" "$RIGHE"

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --warmup 1 --runs 5 --prepare "rm -f '$RISPOSTE'" \
        "'$BIN/velmora-cli' batch < '$CORPUS' > '$RISPOSTE'"
else
    "$BIN/velmora-cli" batch <"$CORPUS" >"$RISPOSTE" # warm-up
    tempi=()
    for _ in 1 2 3 4 5; do
        rm -f "$RISPOSTE"
        inizio=$(date +%s%N)
        "$BIN/velmora-cli" batch <"$CORPUS" >"$RISPOSTE"
        fine=$(date +%s%N)
        tempi+=("$(( (fine - inizio) / 1000 ))")
    done
    ordinati=($(printf '%s\n' "${tempi[@]}" | sort -n))
    printf 'wall (us): mediana %s  min %s  max %s\n' "${ordinati[2]}" "${ordinati[0]}" "${ordinati[4]}"
fi

rm -f "$RISPOSTE"
/usr/bin/time -v "$BIN/velmora-cli" batch <"$CORPUS" 2>&1 >"$RISPOSTE" |
    grep -E 'Maximum resident|Elapsed'
