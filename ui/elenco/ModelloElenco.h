#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <string>
#include <vector>

#include "Elenco.h"

// The answered rows of a list as the list window shows them: the row number, the list's own
// columns and the answer's, one table row per answered row. Only the rows on show are
// indexed, so that turning the filter on or off over a long list stays quick.

// One answered row as the window keeps it.
struct RigaMostrata
{
    long long riga = 0;
    EsitoRiga esito = EsitoRiga::Rifiutata;
    std::vector<std::string> campi;    // the list's fields, in the file's bytes
    std::vector<std::string> aggiunte; // the answer's columns (engine text)
};

class ModelloElenco : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelloElenco(QObject *parent = nullptr);

    // Starts a new list: its first row, format and work; no rows.
    void Inizia(const std::vector<std::string> &intestazione, const FormatoCsv &formato,
                LavoroElenco lavoro, const ColonneElenco &colonne);
    void Svuota();
    void Aggiungi(std::vector<RigaMostrata> &&righe);
    // Shows only the rows that are not valid (invalid, not corresponding or refused).
    void ImpostaSoloProblemi(bool solo);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int role) const override;

    // The row kept for table row `riga` (as shown).
    const RigaMostrata &Riga(int riga) const;
    const std::vector<RigaMostrata> &Righe() const { return m_righe; }
    const std::vector<std::string> &Intestazione() const { return m_intestazione; }
    const FormatoCsv &Formato() const { return m_formato; }
    LavoroElenco Lavoro() const { return m_lavoro; }
    const ColonneElenco &Colonne() const { return m_colonne; }
    const ConteggiElenco &Conteggi() const { return m_conteggi; }

private:
    bool Mostrata(const RigaMostrata &riga) const;
    QString Testo(const std::string &campo) const;

    std::vector<std::string> m_intestazione;
    FormatoCsv m_formato;
    LavoroElenco m_lavoro = LavoroElenco::Controlla;
    ColonneElenco m_colonne;
    std::vector<RigaMostrata> m_righe;
    std::vector<int> m_visibili; // rows on show, in order
    bool m_soloProblemi = false;
    ConteggiElenco m_conteggi;
};
