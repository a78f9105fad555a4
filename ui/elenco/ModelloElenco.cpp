/*
 * Table model over the answered rows of a list. Every row received is kept in m_righe, while
 * m_visibili holds the indexes of the rows on show, so view row r is m_righe[m_visibili[r]].
 * Inizia resets everything for a new list, Aggiungi appends a batch and inserts only the rows to
 * show, and ImpostaSoloProblemi rebuilds the index when the filter changes. Column 0 is the row
 * number, then come the list's own fields, then the answer's columns for the current work.
 */
#include "ModelloElenco.h"

#include <QBrush>
#include <QColor>

#include "TestoWin.h"

ModelloElenco::ModelloElenco(QObject *parent) : QAbstractTableModel(parent) {}

void ModelloElenco::Inizia(const std::vector<std::string> &intestazione, const FormatoCsv &formato,
                           LavoroElenco lavoro, const ColonneElenco &colonne)
{
    beginResetModel();
    m_intestazione = intestazione;
    m_formato = formato;
    m_lavoro = lavoro;
    m_colonne = colonne;
    m_righe.clear();
    m_visibili.clear();
    m_conteggi = {};
    endResetModel();
}

void ModelloElenco::Svuota()
{
    // Keeps the current work, so only the header, format and columns are emptied; with no header,
    // columnCount becomes 0.
    Inizia({}, {}, m_lavoro, {});
}

bool ModelloElenco::Mostrata(const RigaMostrata &riga) const
{
    return !m_soloProblemi || riga.esito != EsitoRiga::Valida;
}

void ModelloElenco::Aggiungi(std::vector<RigaMostrata> &&righe)
{
    std::vector<int> nuove;
    for (auto &riga : righe) {
        // The counts take every row, shown or not.
        m_conteggi.Conta(riga.esito);
        // The index is taken before push_back, so it is the position the row is about to have in
        // m_righe.
        if (Mostrata(riga))
            nuove.push_back(static_cast<int>(m_righe.size()));
        m_righe.push_back(std::move(riga));
    }
    if (nuove.empty())
        return;
    // Example: 3 rows kept and 2 shown, with the filter on. A batch of one valid and one invalid
    // row stores them at 3 and 4, shows only 4, and inserts view row 2.
    const int primo = static_cast<int>(m_visibili.size());
    beginInsertRows({}, primo, primo + static_cast<int>(nuove.size()) - 1);
    m_visibili.insert(m_visibili.end(), nuove.begin(), nuove.end());
    endInsertRows();
}

void ModelloElenco::ImpostaSoloProblemi(bool solo)
{
    // For an unchanged value there is no reset, so the view keeps its selection and scroll
    // position.
    if (solo == m_soloProblemi)
        return;
    beginResetModel();
    m_soloProblemi = solo;
    m_visibili.clear();
    for (std::size_t i = 0; i < m_righe.size(); ++i) {
        if (Mostrata(m_righe[i]))
            m_visibili.push_back(static_cast<int>(i));
    }
    endResetModel();
}

int ModelloElenco::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visibili.size());
}

int ModelloElenco::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_intestazione.empty())
        return 0;
    // For example, a header of 5 fields and 2 added columns give 8 columns.
    return 1 + static_cast<int>(m_intestazione.size() + ColonneAggiunte(m_lavoro).size());
}

const RigaMostrata &ModelloElenco::Riga(int riga) const
{
    // riga is a view row and must be below rowCount().
    return m_righe[static_cast<std::size_t>(m_visibili[static_cast<std::size_t>(riga)])];
}

QString ModelloElenco::Testo(const std::string &campo) const
{
    return DaWin(TestoCampo(campo, m_formato));
}

QVariant ModelloElenco::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RigaMostrata &riga = Riga(index.row());
    // Valid rows keep the view's default background; invalid and refused rows each get a tint of
    // their own.
    if (role == Qt::BackgroundRole) {
        switch (riga.esito) {
        case EsitoRiga::Valida:
            return {};
        case EsitoRiga::NonValida:
            return QBrush(QColor(0xFF, 0xD8, 0xD8));
        case EsitoRiga::Rifiutata:
            return QBrush(QColor(0xFF, 0xF0, 0xC0));
        }
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const auto colonna = static_cast<std::size_t>(index.column());
    if (colonna == 0)
        return QString::number(riga.riga);
    const std::size_t campi = m_intestazione.size();
    // colonna is at least 1 here, so colonna - 1 does not wrap. A row with fewer fields than the
    // header shows empty cells.
    if (colonna - 1 < campi)
        return colonna - 1 < riga.campi.size() ? Testo(riga.campi[colonna - 1]) : QString();
    const std::size_t aggiunta = colonna - 1 - campi;
    return aggiunta < riga.aggiunte.size() ? DaWin(riga.aggiunte[aggiunta]) : QString();
}

QVariant ModelloElenco::headerData(int sezione, Qt::Orientation orientamento, int role) const
{
    // Vertical headers and all other roles go to the base class.
    if (role != Qt::DisplayRole || orientamento != Qt::Horizontal || sezione < 0)
        return QAbstractTableModel::headerData(sezione, orientamento, role);
    const auto colonna = static_cast<std::size_t>(sezione);
    if (colonna == 0)
        return QStringLiteral("riga");
    if (colonna - 1 < m_intestazione.size())
        return Testo(m_intestazione[colonna - 1]);
    const auto &aggiunte = ColonneAggiunte(m_lavoro);
    const std::size_t aggiunta = colonna - 1 - m_intestazione.size();
    return aggiunta < aggiunte.size() ? QString::fromStdString(aggiunte[aggiunta]) : QVariant();
}
