/*
 * Presents the municipality table to Qt views as a read-only, four-column flat model, and sets up
 * the views that show it. The model keeps only a reference to the table and reads each cell on
 * request. The table must therefore outlive the model, and Ricarica must follow any reload.
 */
#include "ModelloComuni.h"

#include <QHeaderView>
#include <QTableView>

#include "TestoWin.h"

void ImpostaVistaComuni(QTableView *vista, int larghezzaNome)
{
    vista->horizontalHeader()->hide();
    vista->verticalHeader()->hide();
    vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum is lowered before the default is set, so the 15-pixel rows are not raised to a
    // larger style minimum.
    vista->verticalHeader()->setMinimumSectionSize(15);
    vista->verticalHeader()->setDefaultSectionSize(15);
    vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vista->setColumnWidth(0, larghezzaNome);
    for (int colonna = 1; colonna < 4; ++colonna)
        vista->setColumnHidden(colonna, true);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setShowGrid(false);
    vista->setWordWrap(false);
    vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vista->setTabKeyNavigation(false);
}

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
    // Rows beyond the table's current count give an empty value, so a view asking before Ricarica
    // after the table shrank gets nothing.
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
        // The fourth column is the single byte at offset 40 of the stored row.
        return DaWin(std::string_view(&riga.dati[40], 1));
    }
}

void ModelloComuni::Ricarica()
{
    beginResetModel();
    endResetModel();
}
