#include "Analisi.h"

// TODO: the analysis is being written; these stubs keep the callers building meanwhile.

std::string_view EsitoForma::Messaggio() const
{
    return {};
}

EsitoForma ControllaFormaCF(std::string_view)
{
    return {};
}

int ScegliRigaSigla(const TabellaComuni &, std::span<const VoceIndiceSigla>)
{
    return -1;
}

LocalitaScelta CercaSiglaLocalita(const TabellaComuni &, std::string_view)
{
    return {};
}

LocalitaScelta CercaSiglaLocalitaArchivio(const TabellaComuni &, std::string_view)
{
    return {};
}

std::string VerdettoCF::Data() const
{
    return {};
}

RisultatoAnalisi AnalizzaCF(std::string_view, std::string_view, bool, const TabellaComuni &, int)
{
    return {};
}

VerdettoCF EsaminaCF(std::string_view, const TabellaComuni &, int)
{
    return {};
}

RisultatoAnalisi CompilaRisultato(const VerdettoCF &, std::string_view, bool, const TabellaComuni &)
{
    return {};
}

std::string_view PrimoProblema(const VerdettoCF &)
{
    return {};
}

AnalizzatoreCF::AnalizzatoreCF(const TabellaComuni &tabella, int annoCorrente)
    : m_tabella(tabella), m_anno(annoCorrente)
{
}

int AnalizzatoreCF::RigaSigla(std::string_view) const
{
    return -1;
}

VerdettoCF AnalizzatoreCF::Esamina(std::string_view) const
{
    return {};
}

RisultatoAnalisi AnalizzatoreCF::Analizza(std::string_view, std::string_view, bool) const
{
    return {};
}

EsitoRapido AnalizzatoreCF::Verifica(std::string_view) const
{
    return {};
}
