#pragma once

#include <cstddef>
#include <vector>

#include <QAbstractTableModel>

#include "Archivio.h"
#include "OrdineArchivio.h"

// The archive list as the archive window shows it: one row per person of the archive, in
// the Italian order of the captions, six columns (caption, code, sex, place, province, date).
// The rows are positions in the archive's own list, so the texts are converted only when a
// row is drawn, and a large archive opens at once.
class ModelloArchivio : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelloArchivio(Archivio &archivio, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento,
                        int ruolo = Qt::DisplayRole) const override;

    const VoceArchivio &Voce(int riga) const;

    // Sorts the archive's list anew (after a read).
    void Ricostruisci();
    // No rows: the list shows nothing while the archive's list is being replaced, or after a
    // read that failed.
    void Svuota();
    // The rows are `righe`, the archive's list in order, sorted elsewhere.
    void Adotta(std::vector<std::size_t> righe);
    // The archive's last person was just appended: inserts its row in order, returns it.
    int Aggiunto();
    // Saves `voce` through the archive and follows the list; -1 unless it was saved, else the
    // new row.
    int Salva(const VoceArchivio &voce, EsitoSalvataggio &esito);
    // Deletes every record of `codice` through the archive and follows the list.
    EsitoEliminazione Elimina(std::string_view codice);

private:
    Archivio &m_archivio;
    OrdineArchivio m_ordine;
    std::vector<std::size_t> m_righe; // row -> position in the archive's list
};
