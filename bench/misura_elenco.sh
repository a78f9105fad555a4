#!/usr/bin/env bash
# Times `velmora-cli elenco controlla` over a list of a million codes against `velmora-cli
# batch` over the same codes: the corpus written by GeneraCorpus, the list the same lines
# under a "codice_fiscale" header. The two run in turn, RIPETIZIONI times each; the answers
# go to new files in $TMPDIR (default /tmp), removed before each clock starts. Wall times
# are whole-process times in microseconds, median first, then the ratio of the medians; the
# peak memory of one run of each closes.
#
#   bench/misura_elenco.sh [BUILD_DIR] [RIGHE] [RIPETIZIONI]
set -euo pipefail

BIN="${1:-build}/bin"
RIGHE="${2:-1000000}"
RIPETIZIONI="${3:-11}"
TMP="${TMPDIR:-/tmp}"
CORPUS="$TMP/velmora-corpus-$RIGHE.txt"
ELENCO="$TMP/velmora-elenco-$RIGHE.csv"
RISPOSTE="$TMP/velmora-elenco-risposte.txt"
DATI="$(dirname "$0")/../data"

for programma in velmora-cli GeneraCorpus; do
    [ -x "$BIN/$programma" ] || { echo "manca $BIN/$programma: compilare prima" >&2; exit 2; }
done
[ -f "$CORPUS" ] || "$BIN/GeneraCorpus" "$CORPUS" "$RIGHE" >/dev/null 2>&1
[ -f "$ELENCO" ] || { echo codice_fiscale; cat "$CORPUS"; } >"$ELENCO"

# Runs the command once with the clock on; prints microseconds.
una() {
    local ingresso=$1
    shift
    rm -f "$RISPOSTE"
    local inizio fine
    inizio=$(date +%s%N)
    "$@" <"$ingresso" >"$RISPOSTE" 2>/dev/null
    fine=$(date +%s%N)
    echo $(((fine - inizio) / 1000))
}

mediana() {
    sort -n | awk '{t[NR] = $1} END {printf "%d %d %d\n", t[int((NR + 1) / 2)], t[1], t[NR]}'
}

# Warm-up of both, then the two in turn so that a drift of the machine touches both alike.
una "$CORPUS" "$BIN/velmora-cli" --data "$DATI" batch >/dev/null
una /dev/null "$BIN/velmora-cli" --data "$DATI" elenco controlla "$ELENCO" >/dev/null
TEMPI_BATCH=()
TEMPI_ELENCO=()
for _ in $(seq "$RIPETIZIONI"); do
    TEMPI_BATCH+=("$(una "$CORPUS" "$BIN/velmora-cli" --data "$DATI" batch)")
    TEMPI_ELENCO+=("$(una /dev/null "$BIN/velmora-cli" --data "$DATI" elenco controlla "$ELENCO")")
done
read -r MB MINB MAXB < <(printf '%s\n' "${TEMPI_BATCH[@]}" | mediana)
read -r ME MINE MAXE < <(printf '%s\n' "${TEMPI_ELENCO[@]}" | mediana)

echo "corpus $RIGHE righe, $RIPETIZIONI ripetizioni, $(nproc) core"
echo "batch:              mediana $MB  min $MINB  max $MAXB"
echo "elenco controlla:   mediana $ME  min $MINE  max $MAXE"
awk -v e="$ME" -v b="$MB" 'BEGIN {printf "rapporto elenco/batch: %.2f\n", e / b}'

rm -f "$RISPOSTE"
printf 'batch, memoria:     '
/usr/bin/time -v "$BIN/velmora-cli" --data "$DATI" batch <"$CORPUS" 2>&1 >"$RISPOSTE" |
    grep -E 'Maximum resident'
printf 'elenco, memoria:    '
/usr/bin/time -v "$BIN/velmora-cli" --data "$DATI" elenco controlla "$ELENCO" 2>&1 >"$RISPOSTE" |
    grep -E 'Maximum resident'
rm -f "$RISPOSTE"
