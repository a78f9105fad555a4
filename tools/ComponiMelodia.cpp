// Writes the program's background tune, "Dezeriredudi", as a standard MIDI file:
//
//     ComponiMelodia <file>      (the project's data/Dezeriredudi.mid)
//
// The tune is composed note by note in the music library, so the file can be written again
// at any time and comes out the same, byte for byte.

#include <cstdio>
#include <fstream>

#include "Melodia.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: ComponiMelodia <file.mid>\n");
        return 2;
    }
    const std::vector<std::uint8_t> byte = MelodiaDezeriredudi();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(byte.data()),
               static_cast<std::streamsize>(byte.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "impossibile scrivere %s\n", argv[1]);
        return 1;
    }
    return 0;
}
