#pragma once

// The background music as the program switches it: on (open the audio output and play), off
// (stop at once and close the audio output), and kept going by the clock tick, which starts the
// tune again whenever it has ended.

#include "LettoreMidi.h"

class Sottofondo
{
public:
    explicit Sottofondo(LettoreMidi &lettore) : m_lettore(lettore) {}

    // Opens the player and starts it from the beginning. On failure the message comes back
    // and the music stays off, so that the clock tick does nothing until the next Accendi.
    ErroreMusica Accendi();
    // Stops the music at once and closes the player with its audio output.
    void Spegni();
    // The clock tick: while the music is on and the tune has ended, rewind and play again. A
    // failure here turns the music off without a message.
    void Mantieni();

    bool Acceso() const { return m_acceso; }
    // How many times the tick started the tune again since the last Accendi.
    int Ripartenze() const { return m_ripartenze; }

private:
    LettoreMidi &m_lettore;
    bool m_acceso = false;
    int m_ripartenze = 0;
};
