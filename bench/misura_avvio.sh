#!/usr/bin/env bash
# Whole-process times of velmora-cli as a script calls it, one process per code: `controlla`
# of one code, `piva`, `--help` and `--version`, beside the plain C floor
# `bench/ciclo_controllo.c` on the same code and a C program that does nothing; then the
# batch of a million codes (GeneraCorpus) to /dev/null and to a new file, beside the floor
# on the same corpus; then, when a display is set, the window program from its start until
# its main window is on the screen. Medians of several runs, wall times in microseconds
# (milliseconds for the window).
#
#   bench/misura_avvio.sh [BUILD_DIR] [RIPETIZIONI] [RIGHE]
#
# The corpus and the answers go to $TMPDIR (default /tmp). Each batch run to a file writes a
# new file: the previous one is removed before the clock starts.
set -euo pipefail

BIN="${1:-build}/bin"
RIPETIZIONI="${2:-51}"
RIGHE="${3:-1000000}"
TMP="${TMPDIR:-/tmp}"
DATI="$(dirname "$0")/../data"
CORPUS="$TMP/velmora-corpus-$RIGHE.txt"
UNO="$TMP/velmora-corpus-1.txt"
RISPOSTE="$TMP/velmora-avvio-risposte.txt"
NULLA="$TMP/velmora-nulla"

for programma in velmora-cli ciclo_controllo GeneraCorpus; do
    [ -x "$BIN/$programma" ] || { echo "manca $BIN/$programma: compilare prima" >&2; exit 2; }
done
[ -f "$CORPUS" ] || "$BIN/GeneraCorpus" "$CORPUS" "$RIGHE" >/dev/null
head -n 1 "$CORPUS" >"$UNO"
CODICE="$(cat "$UNO")"
printf 'int main(void) { return 0; }\n' | cc -O2 -x c -o "$NULLA" -

# Median, minimum and maximum wall time in microseconds of RIPETIZIONI runs of the command
# (after one run not counted), standard input from $1, output to $2. The clock is the shell's
# own (bash 5), so that no process is started around the one timed.
misura() {
    local ingresso=$1 uscita=$2
    shift 2
    "$@" <"$ingresso" >"$uscita" 2>/dev/null || true
    local tempi=()
    for _ in $(seq "$RIPETIZIONI"); do
        [ "$uscita" = /dev/null ] || rm -f "$uscita"
        local inizio fine
        inizio=${EPOCHREALTIME/[.,]/}
        "$@" <"$ingresso" >"$uscita" 2>/dev/null || true
        fine=${EPOCHREALTIME/[.,]/}
        tempi+=("$((fine - inizio))")
    done
    printf '%s\n' "${tempi[@]}" | sort -n |
        awk '{t[NR] = $1} END {printf "mediana %6d  min %6d  max %6d\n", t[int((NR + 1) / 2)], t[1], t[NR]}'
}

echo "$RIPETIZIONI ripetizioni, $(nproc) core, microsecondi"
printf 'programma vuoto (C):      '; misura /dev/null /dev/null "$NULLA"
printf 'ciclo C, un codice:       '; misura "$UNO" /dev/null "$BIN/ciclo_controllo"
printf 'controlla un codice:      '; misura /dev/null /dev/null "$BIN/velmora-cli" --data "$DATI" controlla "$CODICE"
printf 'piva:                     '; misura /dev/null /dev/null "$BIN/velmora-cli" piva 12345678903
printf -- '--help:                   '; misura /dev/null /dev/null "$BIN/velmora-cli" --help
printf -- '--version:                '; misura /dev/null /dev/null "$BIN/velmora-cli" --version
printf 'batch, un codice:         '; misura "$UNO" /dev/null "$BIN/velmora-cli" --data "$DATI" batch

RIPETIZIONI=$(((RIPETIZIONI + 4) / 5))
echo "corpus $RIGHE righe, $RIPETIZIONI ripetizioni"
printf 'ciclo C, /dev/null:       '; misura "$CORPUS" /dev/null "$BIN/ciclo_controllo"
printf 'batch, /dev/null:         '; misura "$CORPUS" /dev/null "$BIN/velmora-cli" --data "$DATI" batch
printf 'batch, file nuovo:        '; misura "$CORPUS" "$RISPOSTE" "$BIN/velmora-cli" --data "$DATI" batch
rm -f "$RISPOSTE" "$NULLA"

# The window: from the start of the process until its main window is mapped, on the display
# given (an X server with a window manager), the user's settings left alone.
if [ -n "${DISPLAY:-}" ] && [ -x "$BIN/velmora" ] && command -v xdotool >/dev/null; then
    CASA="$(mktemp -d)"
    tempi=()
    for _ in $(seq "$RIPETIZIONI"); do
        inizio=${EPOCHREALTIME/[.,]/}
        HOME="$CASA" XDG_CONFIG_HOME="$CASA" XDG_DATA_HOME="$CASA" "$BIN/velmora" &
        pid=$!
        xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmora 5\.00$' >/dev/null
        fine=${EPOCHREALTIME/[.,]/}
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        tempi+=("$(((fine - inizio) / 1000))")
    done
    rm -rf "$CASA"
    printf 'finestra principale (ms): '
    printf '%s\n' "${tempi[@]}" | sort -n |
        awk '{t[NR] = $1} END {printf "mediana %6d  min %6d  max %6d\n", t[int((NR + 1) / 2)], t[1], t[NR]}'
fi
