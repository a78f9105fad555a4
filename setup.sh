#!/usr/bin/env bash
# Velmora set-up on Debian 12: installs what is missing, builds, then either
# starts the program (run) or runs every test (test).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config ccache
          qt6-base-dev qt6-base-dev-tools
          libgif-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-liberation2 qt6-translations-l10n)
# The sanitizer run of the tests and the fuzz targets: clang with its sanitizer and libFuzzer
# runtimes, and the symbolizer for readable reports.
PACKAGES+=(clang libclang-rt-14-dev llvm-14)
# Background music: the FluidSynth synthesiser and a small General MIDI sound font.
PACKAGES+=(libfluidsynth-dev timgm6mb-soundfont)
# Printing: the print system's client library, which tells whether a job was taken, and a
# real print system for the tests (their own cupsd with cups-pdf queues).
PACKAGES+=(libcups2-dev cups printer-driver-cups-pdf poppler-utils)
# The installed program's desktop entry, AppStream data and manual page are checked by the
# tests.
PACKAGES+=(desktop-file-utils appstream groff-base)
# The Debian package is checked by lintian, and its executables' hardening by
# hardening-check.
PACKAGES+=(lintian devscripts)
# The Italian order of the archive list: ICU's collator, opened when a list is sorted.
PACKAGES+=(libicu-dev)
# Lists of people and codes: the CSV reader.
PACKAGES+=(libcsv-dev)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD=${VELMORA_BUILD_DIR:-build}
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR=$WERROR >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"

case "${1:-run}" in
    run)
        exec "$BUILD/bin/velmora"
        ;;
    test)
        export QT_QPA_PLATFORM=offscreen
        ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 300
        # The whole suite again under AddressSanitizer, LeakSanitizer and
        # UndefinedBehaviorSanitizer, built with clang in a folder of its own, with a short
        # run of every fuzz target.
        ASAN=${VELMORA_ASAN_BUILD_DIR:-build-asan}
        cmake -S . -B "$ASAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
            -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON >/dev/null
        cmake --build "$ASAN" --parallel "$(nproc)"
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
        export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        ctest --test-dir "$ASAN" --output-on-failure --parallel "$(nproc)" --timeout 600
        ;;
    *)
        echo "uso: $0 [run|test]" >&2
        exit 2
        ;;
esac
