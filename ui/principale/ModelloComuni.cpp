#include "ModelloComuni.h"

#include "TestoWin.h"

ModelloComuni::ModelloComuni(const TabellaComuni &tabella, QObject *parent)
    : QAbstractTableModel(parent), m_tabella(tabella)
{
}

int ModelloComuni::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_tabella.Righe();
}

int ModelloComuni::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ModelloComuni::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_tabella.Righe())
        return {};
    const RigaComune &riga = m_tabella.Riga(index.row());
    switch (index.column()) {
    case 0:
        return DaWin(riga.Nome());
    case 1:
        return DaWin(riga.Provincia());
    case 2:
        return DaWin(riga.Sigla());
    default:
        return DaWin(std::string_view(&riga.dati[40], 1));
    }
}

void ModelloComuni::Ricarica()
{
    beginResetModel();
    endResetModel();
}
