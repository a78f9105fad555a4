/*
 * Builds a standard MIDI file in memory and composes the background tune with it. ScrittoreMidi
 * collects events, each with an absolute tick and a small order key. Byte sorts the events and
 * writes a format-0, single-track file with variable-length delta times. The anonymous part writes
 * a 32-bar tune from text and chord tables onto four channels. MelodiaDezeriredudi sets tempo,
 * instruments and volumes, writes melody, accompaniment and drums, then fixes the end at the last
 * bar line.
 */
#include "Melodia.h"

#include <algorithm>
#include <array>
#include <string_view>

// Splits the value into 7-bit groups, most significant first, with the high bit set on every byte
// but the last. For example, 200 gives 0x48, then 200>>7 = 1 is put in front as 0x81, giving
// {0x81, 0x48}; 0 gives {0x00}.
std::vector<std::uint8_t> CodificaVariabile(std::uint32_t valore)
{
    std::vector<std::uint8_t> byte{static_cast<std::uint8_t>(valore & 0x7F)};
    for (valore >>= 7; valore > 0; valore >>= 7)
        byte.insert(byte.begin(), static_cast<std::uint8_t>(0x80 | (valore & 0x7F)));
    return byte;
}

ScrittoreMidi::ScrittoreMidi(int tickPerSemiminima) : m_tickPerSemiminima(tickPerSemiminima) {}

void ScrittoreMidi::Tempo(std::uint32_t tick, int battitiAlMinuto)
{
    // The set-tempo meta event stores microseconds per quarter note in three bytes. At 128 beats a
    // minute, 60000000/128 = 468750 = 0x07270E, written as 07 27 0E.
    const std::uint32_t microsecondi = 60000000u / static_cast<std::uint32_t>(battitiAlMinuto);
    m_eventi.push_back(
        {tick,
         1,
         {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsecondi >> 16),
          static_cast<std::uint8_t>(microsecondi >> 8), static_cast<std::uint8_t>(microsecondi)}});
}

void ScrittoreMidi::Programma(std::uint32_t tick, int canale, int strumento)
{
    // Program change: status 0xC0 with the channel in the low nibble, then the instrument. Like
    // tempo and controllers, it sorts with order 1.
    m_eventi.push_back(
        {tick,
         1,
         {static_cast<std::uint8_t>(0xC0 | canale), static_cast<std::uint8_t>(strumento)}});
}

void ScrittoreMidi::Controllo(std::uint32_t tick, int canale, int controllo, int valore)
{
    m_eventi.push_back({tick,
                        1,
                        {static_cast<std::uint8_t>(0xB0 | canale),
                         static_cast<std::uint8_t>(controllo), static_cast<std::uint8_t>(valore)}});
}

void ScrittoreMidi::Nota(std::uint32_t inizio, std::uint32_t durata, int canale, int nota,
                         int velocita)
{
    const auto c = static_cast<std::uint8_t>(canale);
    const auto n = static_cast<std::uint8_t>(nota);
    // Note-on has order 2 and the matching note-off order 0. At one tick, a note ending therefore
    // goes out before a note starting, so a repeated pitch is not cut off by its own previous
    // note-off.
    m_eventi.push_back(
        {inizio, 2, {static_cast<std::uint8_t>(0x90 | c), n, static_cast<std::uint8_t>(velocita)}});
    m_eventi.push_back({inizio + durata, 0, {static_cast<std::uint8_t>(0x80 | c), n, 0}});
    // m_fine follows the latest note end, so the end-of-track event never comes before a note-off.
    m_fine = std::max(m_fine, inizio + durata);
}

void ScrittoreMidi::Fine(std::uint32_t tick)
{
    // Only moves the end later, never earlier than the last note.
    m_fine = std::max(m_fine, tick);
}

std::vector<std::uint8_t> ScrittoreMidi::Byte() const
{
    // Sorting a copy keeps Byte const, so it can be called again and give the same bytes.
    std::vector<Evento> eventi = m_eventi;
    // Equal tick and equal order keep insertion order, because the sort is stable. For example, at
    // tick 0 tempo and programs (order 1) come before the first note-ons (order 2).
    std::stable_sort(eventi.begin(), eventi.end(), [](const Evento &a, const Evento &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.ordine < b.ordine;
    });
    std::vector<std::uint8_t> traccia;
    std::uint32_t ultimo = 0;
    auto accoda = [&traccia](const std::vector<std::uint8_t> &byte) {
        traccia.insert(traccia.end(), byte.begin(), byte.end());
    };
    for (const Evento &e : eventi) {
        // Delta times between consecutive events; the first is measured from tick 0.
        accoda(CodificaVariabile(e.tick - ultimo));
        accoda(e.dati);
        ultimo = e.tick;
    }
    // The end-of-track meta event FF 2F 00 goes at m_fine, after its own delta.
    accoda(CodificaVariabile(m_fine - ultimo));
    accoda({0xFF, 0x2F, 0x00});

    auto dueByte = [](int v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v)};
    };
    auto quattroByte = [](std::size_t v) {
        return std::vector<std::uint8_t>{
            static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    };
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    auto aggiungi = [&file](const std::vector<std::uint8_t> &byte) {
        file.insert(file.end(), byte.begin(), byte.end());
    };
    // Header chunk: length 6, format 0, one track, then ticks per quarter note as the time
    // division.
    aggiungi(quattroByte(6));
    aggiungi(dueByte(0));
    aggiungi(dueByte(1));
    aggiungi(dueByte(m_tickPerSemiminima));
    aggiungi({'M', 'T', 'r', 'k'});
    aggiungi(quattroByte(traccia.size()));
    aggiungi(traccia);
    return file;
}

namespace {

// 480 ticks a quarter note, so a quaver is 240 and a 4/4 bar is 1920.
constexpr int Semiminima = 480;
constexpr int Croma = Semiminima / 2;
constexpr int Battuta = 4 * Semiminima;

// General MIDI plays percussion on the tenth channel, which is index 9.
enum Canale { Flauto = 0, Archi = 1, Basso = 2, Batteria = 9 };

// The melody, one text of eight quavers per bar: '1' to '9' are the degrees of the D major
// scale from D5 upwards (9 is E6), 'a' and 'b' are A4 and B4, '-' holds the previous note and
// '.' is a rest.
constexpr std::array<std::string_view, 32> Melodia{
    // A: the theme
    "1-3-5-3-", "6-5-3-2-", "4-3-2-4-", "3-2-1---", "1-3-5-8-", "7-6-5-3-", "4-6-5-2-", "1-------",
    // B: the answer, a step higher
    "5-6-7-8-", "7-5-3---", "6-7-8-9-", "8-6-4---", "3-4-5-3-", "2-3-4-2-", "1-2-3-b-", "a-------",
    // A again, livelier
    "1-3-5-3-", "6-5-3-2-", "4-3-2-4-", "3-2-1---", "13581358", "7-6-5-3-", "4-6-5-2-", "1---5---",
    // close, back to the start
    "8-7-6-5-", "4-3-2-1-", "6-5-4-3-", "2-3-2-a-", "b-1-2-3-", "4-3-2-b-", "1---5---", "1-------"};

// One chord a bar: the root in the bass octave and the triad for the strings.
struct Accordo
{
    int radice;
    std::array<int, 3> triade;
};
constexpr Accordo Re{38, {62, 66, 69}};
constexpr Accordo SiMinore{35, {59, 62, 66}};
constexpr Accordo Sol{43, {59, 62, 67}};
constexpr Accordo La{45, {61, 64, 69}};
constexpr Accordo FaDiesisMinore{42, {61, 66, 69}};
constexpr Accordo MiMinore{40, {59, 64, 67}};
constexpr std::array<Accordo, 32> Accordi{Re,       SiMinore, Sol,
                                          La,       Re,       FaDiesisMinore,
                                          Sol,      Re, // A
                                          Sol,      La,       FaDiesisMinore,
                                          SiMinore, MiMinore, La,
                                          Re,       La, // B
                                          Re,       SiMinore, Sol,
                                          La,       Re,       FaDiesisMinore,
                                          Sol,      Re, // A
                                          Sol,      Re,       SiMinore,
                                          La,       Sol,      MiMinore,
                                          La,       Re}; // close

int NotaDelGrado(char grado)
{
    constexpr std::array<int, 9> scala{74, 76, 78, 79, 81, 83, 85, 86, 88};
    if (grado == 'a')
        return 69;
    if (grado == 'b')
        return 71;
    // '1' gives scala[0] = 74 and '9' gives scala[8] = 88.
    return scala[static_cast<std::size_t>(grado - '1')];
}

void ScriviMelodia(ScrittoreMidi &midi)
{
    for (std::size_t b = 0; b < Melodia.size(); ++b) {
        const std::string_view battuta = Melodia[b];
        for (std::size_t i = 0; i < battuta.size(); ++i) {
            const char grado = battuta[i];
            if (grado == '-' || grado == '.')
                continue;
            // Counts the holds after the note, so the note lasts up to the next note or rest.
            std::size_t fine = i + 1;
            while (fine < battuta.size() && battuta[fine] == '-')
                ++fine;
            const auto inizio = static_cast<std::uint32_t>(b * Battuta + i * Croma);
            // Slightly detached, so that repeated notes are heard as such.
            const auto durata = static_cast<std::uint32_t>((fine - i) * Croma - 20);
            // Quavers 0 and 4 fall on beats one and three and get the stronger velocity.
            const int accento = i % 4 == 0 ? 96 : 84;
            midi.Nota(inizio, durata, Flauto, NotaDelGrado(grado), accento);
        }
    }
}

void ScriviAccompagnamento(ScrittoreMidi &midi)
{
    for (std::size_t b = 0; b < Accordi.size(); ++b) {
        const Accordo &accordo = Accordi[b];
        const auto inizio = static_cast<std::uint32_t>(b * Battuta);
        // The triad is held the whole bar less 10 ticks (1910), so the next bar's chord starts
        // afresh.
        for (int nota : accordo.triade)
            midi.Nota(inizio, Battuta - 10, Archi, nota, 52);
        // Bass: root on one and three, the fifth above on the last quaver.
        midi.Nota(inizio, Semiminima + Croma, Basso, accordo.radice, 90);
        midi.Nota(inizio + 2 * Semiminima, Semiminima, Basso, accordo.radice, 80);
        // The fifth is 7 semitones above the root, at tick 3*480+240 = 1680 in the bar; for Re, 38
        // gives 45.
        midi.Nota(inizio + 3 * Semiminima + Croma, Croma - 10, Basso, accordo.radice + 7, 72);
    }
}

void ScriviBatteria(ScrittoreMidi &midi)
{
    constexpr int Cassa = 36, Rullante = 38, Charleston = 42, Piatto = 49;
    for (std::uint32_t b = 0; b < Accordi.size(); ++b) {
        const std::uint32_t inizio = b * Battuta;
        // Bars 0, 8, 16 and 24 start the four sections, and each opens with a crash cymbal.
        if (b % 8 == 0)
            midi.Nota(inizio, Semiminima, Batteria, Piatto, 80);
        // Eight hi-hat quavers of 120 ticks, louder on the beat than off it.
        for (std::uint32_t q = 0; q < 8; ++q)
            midi.Nota(inizio + q * Croma, Croma / 2, Batteria, Charleston, q % 2 == 0 ? 70 : 50);
        midi.Nota(inizio, Croma, Batteria, Cassa, 100);
        midi.Nota(inizio + 2 * Semiminima, Croma, Batteria, Cassa, 90);
        midi.Nota(inizio + Semiminima, Croma, Batteria, Rullante, 85);
        midi.Nota(inizio + 3 * Semiminima, Croma, Batteria, Rullante, 85);
    }
}

} // namespace

std::vector<std::uint8_t> MelodiaDezeriredudi()
{
    ScrittoreMidi midi(Semiminima);
    // The tempo and program events are all at tick 0, so they precede every note.
    midi.Tempo(0, 128);
    midi.Programma(0, Flauto, 73); // flute
    midi.Programma(0, Archi, 48);  // string ensemble
    midi.Programma(0, Basso, 33);  // finger bass
    midi.Controllo(0, Archi, 7, 70);
    midi.Controllo(0, Flauto, 7, 110);
    ScriviMelodia(midi);
    ScriviAccompagnamento(midi);
    ScriviBatteria(midi);
    // 32 bars of 1920 ticks end the track at tick 61440, a whole number of bars, even though the
    // last notes stop 10 to 20 ticks earlier.
    midi.Fine(static_cast<std::uint32_t>(Accordi.size() * Battuta));
    return midi.Byte();
}
