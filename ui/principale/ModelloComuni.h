#pragma once

#include <QAbstractTableModel>

#include "TabellaLocalita.h"

// The municipality table as the locality list shows it: four text columns (name as stored,
// province, place code, change flag), read from the table on demand.
class QTableView;

// A locality list over the model as every place field shows it: only the name column, as
// wide as `larghezzaNome`, rows of 15 pixels, whole-row single selection, no headers, grid,
// editing or horizontal scrolling.
void ImpostaVistaComuni(QTableView *vista, int larghezzaNome);

class ModelloComuni : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelloComuni(const TabellaComuni &tabella, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Call after the table has been (re)loaded.
    void Ricarica();

private:
    const TabellaComuni &m_tabella;
};
