#include "Dati.h"

#include "AggiornamentoDati.h"
#include "Installazione.h"
#include "Uscita.h"
#include "VerificaDati.h"

std::string CartellaInstallata()
{
    return TrovaFile(CartellaRisorse(CartellaEseguibile()), "data");
}

SceltaDati SceltaDatiCli(const Argomenti &argomenti)
{
    SceltaDati scelta = ScegliCartellaDati(argomenti.cartellaDati, CartellaInstallata());
    // A per-user set that fails its manifest is reported as a damaged file is, and the
    // installed data are used instead.
    if (scelta.avviso)
        StampaErrore("velmora-cli: " + scelta.avviso->Messaggio() + '\n');
    return scelta;
}

std::string CartellaDati(const Argomenti &argomenti)
{
    return SceltaDatiCli(argomenti).cartella;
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

EsitoFile DatiLocalita::Periodi()
{
    if (!m_periodi) {
        if (auto errore = Comuni())
            m_periodi = errore;
        else
            m_periodi = m_tabelle.CaricaPeriodi();
    }
    return *m_periodi;
}
