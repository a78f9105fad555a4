#!/usr/bin/env bash
# Times `velmora-cli batch` over a corpus of a million codes written by GeneraCorpus, side
# by side with the same batch on one core (VELMORA_BATCH_LAVORATORI=1) and with the plain C
# floor `ciclo_controllo`, which only reads the lines and computes the check character;
# then a single code, and the peak memory of one run on every core.
#
#   bench/misura_batch.sh [BUILD_DIR] [RIGHE] [RIPETIZIONI]
#
# The corpus and the answers go to $TMPDIR (default /tmp). Each run writes a new answer
# file: the previous one is removed before the clock starts, since truncating a large
# file costs the file system more than writing it. Wall times are whole-process times, in
# microseconds, median first.
set -euo pipefail

BIN="${1:-build}/bin"
RIGHE="${2:-1000000}"
RIPETIZIONI="${3:-11}"
TMP="${TMPDIR:-/tmp}"
CORPUS="$TMP/velmora-corpus-$RIGHE.txt"
UNO="$TMP/velmora-corpus-1.txt"
RISPOSTE="$TMP/velmora-batch-risposte.txt"
DATI="$(dirname "$0")/../data"

for programma in velmora-cli ciclo_controllo GeneraCorpus; do
    [ -x "$BIN/$programma" ] || { echo "manca $BIN/$programma: compilare prima" >&2; exit 2; }
done
[ -f "$CORPUS" ] || "$BIN/GeneraCorpus" "$CORPUS" "$RIGHE" >/dev/null
head -n 1 "$CORPUS" >"$UNO"

# Median, minimum and maximum wall time of RIPETIZIONI runs of the command, input $1.
misura() {
    local ingresso=$1
    shift
    "$@" <"$ingresso" >"$RISPOSTE" # warm-up
    local tempi=()
    for _ in $(seq "$RIPETIZIONI"); do
        rm -f "$RISPOSTE"
        local inizio fine
        inizio=$(date +%s%N)
        "$@" <"$ingresso" >"$RISPOSTE"
        fine=$(date +%s%N)
        tempi+=("$(((fine - inizio) / 1000))")
    done
    printf '%s\n' "${tempi[@]}" | sort -n |
        awk '{t[NR] = $1} END {printf "mediana %d  min %d  max %d\n", t[int((NR + 1) / 2)], t[1], t[NR]}'
}

echo "corpus $RIGHE righe, $RIPETIZIONI ripetizioni, $(nproc) core"
printf 'batch, tutti i core:  '
misura "$CORPUS" "$BIN/velmora-cli" --data "$DATI" batch
printf 'batch, un core:       '
VELMORA_BATCH_LAVORATORI=1 misura "$CORPUS" "$BIN/velmora-cli" --data "$DATI" batch
printf 'ciclo C:              '
misura "$CORPUS" "$BIN/ciclo_controllo"
printf 'un codice, tutti:     '
misura "$UNO" "$BIN/velmora-cli" --data "$DATI" batch
printf 'un codice, un core:   '
VELMORA_BATCH_LAVORATORI=1 misura "$UNO" "$BIN/velmora-cli" --data "$DATI" batch

rm -f "$RISPOSTE"
/usr/bin/time -v "$BIN/velmora-cli" --data "$DATI" batch <"$CORPUS" 2>&1 >"$RISPOSTE" |
    grep -E 'Maximum resident'
rm -f "$RISPOSTE"
