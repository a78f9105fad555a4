#include "Sottofondo.h"

ErroreMusica Sottofondo::Accendi()
{
    m_ripartenze = 0;
    m_acceso = false;
    ErroreMusica errore = m_lettore.Apri();
    if (!errore)
        errore = m_lettore.Suona();
    if (errore) {
        m_lettore.Chiudi();
        return errore;
    }
    m_acceso = true;
    return std::nullopt;
}

void Sottofondo::Spegni()
{
    m_acceso = false;
    // The audio output and the synthesiser go with the music: left open they would keep
    // rendering silence, a tenth of a core for nothing, until the program ends. Accendi
    // opens them again.
    m_lettore.Ferma();
    m_lettore.Chiudi();
}

void Sottofondo::Mantieni()
{
    if (!m_acceso || !m_lettore.Fermo())
        return;
    ErroreMusica errore = m_lettore.Riavvolgi();
    if (!errore)
        errore = m_lettore.Suona();
    if (errore) {
        m_acceso = false;
        return;
    }
    ++m_ripartenze;
}
