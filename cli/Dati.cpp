#include "Dati.h"

#include "Installazione.h"

std::string CartellaDati(const Argomenti &argomenti)
{
    if (argomenti.cartellaDati)
        return *argomenti.cartellaDati;
    return TrovaFile(CartellaRisorse(CartellaEseguibile()), "data");
}

const std::string &DatiLocalita::Cartella()
{
    if (!m_cartella)
        m_cartella = CartellaDati(m_argomenti);
    return *m_cartella;
}

EsitoFile DatiLocalita::Comuni()
{
    if (m_entrambe)
        return *m_entrambe;
    if (!m_comuni)
        m_comuni = m_tabelle.CaricaComuni(Cartella());
    return *m_comuni;
}

EsitoFile DatiLocalita::Tabelle()
{
    if (!m_entrambe) {
        // Both at once, in the order and with the checks the program loads them; after the
        // municipalities alone, the aggregations follow.
        if (m_comuni)
            m_entrambe = *m_comuni ? *m_comuni : m_tabelle.CaricaAggregazioni(Cartella());
        else
            m_entrambe = m_tabelle.Carica(Cartella());
    }
    return *m_entrambe;
}
