#pragma once

// Standard MIDI files written from a list of notes, and the program's own background tune.

#include <cstdint>
#include <string>
#include <vector>

// A length or a delta time in the variable-length form of MIDI files: seven bits per byte,
// most significant first, every byte but the last with its top bit set. Values up to
// 0x0FFFFFFF (four bytes).
std::vector<std::uint8_t> CodificaVariabile(std::uint32_t valore);

// A format-0 MIDI file (one track) built note by note. Times are in ticks.
class ScrittoreMidi
{
public:
    explicit ScrittoreMidi(int tickPerSemiminima = 480);

    void Tempo(std::uint32_t tick, int battitiAlMinuto);
    void Programma(std::uint32_t tick, int canale, int strumento);
    void Controllo(std::uint32_t tick, int canale, int controllo, int valore);
    void Nota(std::uint32_t inizio, std::uint32_t durata, int canale, int nota, int velocita);
    // The end of the track, no earlier than the last note off.
    void Fine(std::uint32_t tick);

    // The whole file: header chunk and track chunk. At one tick, note offs come before
    // every other event, so a repeated note is released before it sounds again.
    std::vector<std::uint8_t> Byte() const;

private:
    struct Evento
    {
        std::uint32_t tick;
        int ordine; // 0: note off, 1: meta and controls, 2: note on
        std::vector<std::uint8_t> dati;
    };
    int m_tickPerSemiminima;
    std::uint32_t m_fine = 0;
    std::vector<Evento> m_eventi;
};

// "Dezeriredudi", the program's background tune: 32 bars of 4/4 at 128 beats a minute (one
// minute), flute melody, strings, bass and drums, written the same way on every call.
std::vector<std::uint8_t> MelodiaDezeriredudi();
inline constexpr double DurataDezeriredudi = 60.0; // seconds
inline constexpr const char *NomeFileMelodia = "Dezeriredudi.mid";
