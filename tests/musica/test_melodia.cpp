// The MIDI writer and the program's tune: the variable-length numbers, the order of the
// events of one tick, and the committed tune file being exactly what the generator writes.

#include "Melodia.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes. A file that cannot be opened records a failure without stopping the
// test, and the returned vector is then empty, so the comparison that follows fails too.
std::vector<std::uint8_t> Leggi(const fs::path &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    EXPECT_TRUE(in) << percorso;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CasoVariabile
{
    std::uint32_t valore;
    std::vector<std::uint8_t> byte;
};

TEST(Melodia, CodificaVariabile)
{
    // Seven bits go in each byte, most significant group first, and every byte but the last has
    // its top bit set. For example, 0x80 splits into groups 1 and 0 and becomes 0x81 0x00; 0x3FFF
    // becomes 0x7F 0x7F and is written 0xFF 0x7F. Each case sits at the edge where one more byte
    // is needed.
    const CasoVariabile casi[] = {
        {0x00, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const CasoVariabile &caso : casi) {
        SCOPED_TRACE(caso.valore);
        EXPECT_EQ(CodificaVariabile(caso.valore), caso.byte);
    }
}

TEST(Melodia, UnaNotaRipetutaVieneRilasciataPrimaDiRisuonare)
{
    // The notes go in out of order and overlap at tick 96, so the writer must sort by tick and put
    // the first note's release before the second note's start at the same tick.
    ScrittoreMidi midi(96);
    midi.Nota(96, 96, 0, 60, 100); // the second note, added first
    midi.Nota(0, 96, 0, 60, 90);
    midi.Fine(300);
    // Five events of four bytes give the track length 20. Deltas: 96 is 0x60, and the end at 300
    // comes 108 (0x6C) ticks after the last release at 192. A release is written as 0x80 with
    // velocity 0.
    const std::vector<std::uint8_t> atteso{
        'M',  'T',  'h',  'd',  0, 0, 0, 6,  0, 0, 0, 1, 0, 96, // header
        'M',  'T',  'r',  'k',  0, 0, 0, 20,                    // track
        0x00, 0x90, 60,   90,                                   // on at 0
        0x60, 0x80, 60,   0,                                    // off at 96
        0x00, 0x90, 60,   100,                                  // on at 96
        0x60, 0x80, 60,   0,                                    // off at 192
        0x6C, 0xFF, 0x2F, 0x00,                                 // end at 300
    };
    EXPECT_EQ(midi.Byte(), atteso);
}

TEST(Melodia, IlFileConsegnatoEQuelloCheIlGeneratoreScrive)
{
    const fs::path consegnato = fs::path(VELMORA_SOURCE_DIR) / "data" / NomeFileMelodia;
    const std::vector<std::uint8_t> melodia = MelodiaDezeriredudi();
    EXPECT_EQ(Leggi(consegnato), melodia);
    // Calling the generator a second time checks that it gives the same bytes on every call.
    EXPECT_EQ(MelodiaDezeriredudi(), melodia);

    // The generator program writes the same bytes.
    const fs::path scritto =
        fs::temp_directory_path() / ("velmora-melodia-" + std::to_string(::getpid()) + ".mid");
    // The path is put in single quotes so the shell passes it as one argument.
    const std::string comando =
        (fs::path(VELMORA_BIN_DIR) / "ComponiMelodia").string() + " '" + scritto.string() + "'";
    ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
    EXPECT_EQ(Leggi(scritto), melodia);
    fs::remove(scritto);
}

TEST(Melodia, IlGeneratoreSenzaArgomentiSpiegaLUso)
{
    const std::string comando =
        (fs::path(VELMORA_BIN_DIR) / "ComponiMelodia").string() + " 2>/dev/null";
    // Standard error is discarded. Without an argument, the program must exit normally with status
    // 2.
    const int stato = std::system(comando.c_str());
    ASSERT_TRUE(WIFEXITED(stato));
    EXPECT_EQ(WEXITSTATUS(stato), 2);
}

} // namespace
