#include "ModelloArchivio.h"

#include <algorithm>
#include <utility>

#include "TestoWin.h"

namespace {

enum Colonna {
    ColonnaNominativo,
    ColonnaCodice,
    ColonnaSesso,
    ColonnaLuogo,
    ColonnaProvincia,
    ColonnaData,
    Colonne
};

// A field as a cell shows it: the control characters of a damaged record as "?", so that
// its row keeps one line like every other.
QString Cella(std::string_view campo)
{
    QString testo = DaWin(campo);
    for (QChar &c : testo) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return testo;
}

} // namespace

ModelloArchivio::ModelloArchivio(Archivio &archivio, QObject *parent)
    : QAbstractTableModel(parent), m_archivio(archivio)
{
}

int ModelloArchivio::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_righe.size());
}

int ModelloArchivio::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Colonne;
}

const VoceArchivio &ModelloArchivio::Voce(int riga) const
{
    return m_archivio.Voci()[m_righe[static_cast<std::size_t>(riga)]];
}

QVariant ModelloArchivio::data(const QModelIndex &indice, int ruolo) const
{
    // No hint of its own per item: the list's hint shows instead.
    if (!indice.isValid() || indice.row() >= rowCount() || ruolo != Qt::DisplayRole)
        return {};
    const VoceArchivio &v = Voce(indice.row());
    switch (indice.column()) {
    case ColonnaNominativo:
        return Cella(v.Didascalia());
    case ColonnaCodice:
        return Cella(v.Codice());
    case ColonnaSesso:
        return Cella(v.Sesso());
    case ColonnaLuogo:
        return Cella(v.Luogo());
    case ColonnaProvincia:
        return Cella(v.Provincia());
    case ColonnaData:
        return Cella(v.Data());
    default:
        return {};
    }
}

QVariant ModelloArchivio::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return {};
    static const char *const Titoli[Colonne] = {
        "    Cognome e Nome", "Codice Fiscale", "Sex",
        "Luogo di nascita",   "Provincia",      "Data di nascita"};
    return sezione >= 0 && sezione < Colonne ? QString::fromLatin1(Titoli[sezione]) : QVariant();
}

void ModelloArchivio::Ricostruisci()
{
    Adotta(m_ordine.Ordina(m_archivio.Voci()));
}

void ModelloArchivio::Svuota()
{
    Adotta({});
}

void ModelloArchivio::Adotta(std::vector<std::size_t> righe)
{
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
}

int ModelloArchivio::Aggiunto()
{
    const std::size_t nuova = m_archivio.Voci().size() - 1;
    const std::string didascalia = m_archivio.Voci()[nuova].Didascalia();
    // After every equal caption: the later save comes later, as in a full sort.
    const auto dove = std::upper_bound(
        m_righe.begin(), m_righe.end(), didascalia, [&](const std::string &d, std::size_t r) {
            return m_ordine.Confronta(d, m_archivio.Voci()[r].Didascalia()) < 0;
        });
    const int riga = static_cast<int>(dove - m_righe.begin());
    beginInsertRows({}, riga, riga);
    m_righe.insert(dove, nuova);
    endInsertRows();
    return riga;
}

int ModelloArchivio::Salva(const VoceArchivio &voce, EsitoSalvataggio &esito)
{
    esito = m_archivio.Salva(voce);
    if (esito.riletto) {
        // The file had changed: the list follows the whole file, the new person included.
        Ricostruisci();
        if (esito.tipo != EsitoSalvataggio::Tipo::Salvato)
            return -1;
        const std::size_t nuova = m_archivio.Voci().size() - 1;
        return static_cast<int>(std::find(m_righe.begin(), m_righe.end(), nuova) - m_righe.begin());
    }
    if (esito.tipo != EsitoSalvataggio::Tipo::Salvato)
        return -1;
    return Aggiunto();
}

EsitoEliminazione ModelloArchivio::Elimina(std::string_view codice)
{
    const std::vector<VoceArchivio> &prima = m_archivio.Voci();
    std::vector<std::size_t> nuovaPosizione(prima.size());
    std::vector<bool> tolta(prima.size());
    std::size_t tolte = 0;
    for (std::size_t i = 0; i < prima.size(); ++i) {
        tolta[i] = prima[i].Codice() == codice;
        tolte += tolta[i];
        nuovaPosizione[i] = i - tolte;
    }

    const EsitoEliminazione esito = m_archivio.Elimina(codice);
    if (esito.errore && esito.eliminati == 0)
        return esito; // neither file nor list changed
    if (esito.riletto || esito.eliminati == 0) {
        Ricostruisci();
        return esito;
    }
    // The file held exactly the list: its rows lose every item of the code, in place.
    beginResetModel();
    std::vector<std::size_t> righe;
    righe.reserve(m_righe.size());
    for (std::size_t r : m_righe) {
        if (!tolta[r])
            righe.push_back(nuovaPosizione[r]);
    }
    m_righe = std::move(righe);
    endResetModel();
    return esito;
}
