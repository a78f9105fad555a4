#pragma once

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "Elenco.h"
#include "TabellaLocalita.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;
class QTimer;
class ModelloElenco;
struct CorsaElenco;

// The list window: a spreadsheet's list of people or codes worked through by the same list
// work as `velmora-cli elenco` (compute the codes, check them, or tell whether each code
// belongs to its person). The work runs on a thread of its own, the window showing how far
// it is and staying ready to stop it; then the answered rows, filtered to the ones with a
// problem if asked, can be saved as the command line would write them, and a double click
// brings a row into the main window as the archive's recall does.

// A row brought into the main window.
struct RichiamoElenco
{
    enum class Tipo {
        Persona,  // person and code: the card, as the archive's recall with the card
        SoloDati, // a person without a code: the data only
        Codice,   // a code alone: checked in check mode
    };
    Tipo tipo = Tipo::Codice;
    QString codice;
    QString cognome;
    QString nome;
    QString sesso;
    QString data; // DD/MM/YYYY when it is a date
    QString luogo;
    QString provincia;
};

class TfrmElenco : public QDialog
{
    Q_OBJECT
public:
    // `tabelle` are the main window's; each run works on a copy of its own.
    TfrmElenco(const TabelleLocalita &tabelle, QWidget *parent = nullptr);
    ~TfrmElenco() override;

    // What a double click on a row does.
    void ImpostaRichiamo(std::function<void(const RichiamoElenco &)> richiamo);
    // The row of the table on show as the main window would receive it.
    RichiamoElenco RichiamoDellaRiga(int riga) const;
    bool InCorso() const;

    void btnSfogliaClick();
    void btnEseguiClick();
    void btnFermaClick();
    void chkProblemiClick();
    void btnSalvaClick();
    void btnChiudiClick();
    void stgRisultatiDblClick(const QModelIndex &indice);
    void timAvanzamentoTimer();

    QLineEdit *edtFile;
    QPushButton *btnSfoglia;
    QComboBox *cmbLavoro;
    QPushButton *btnEsegui;
    QPushButton *btnFerma;
    QProgressBar *pbrAvanzamento;
    QCheckBox *chkProblemi;
    QLabel *lblConteggi;
    QTableView *stgRisultati;
    QPushButton *btnSalva;
    QPushButton *btnChiudi;
    QTimer *timAvanzamento;

    ModelloElenco *Modello() const { return m_modello; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Raccogli();
    void Concludi();
    void Pulsanti();
    void FermaEAttendi();

    const TabelleLocalita &m_tabelle;
    ModelloElenco *m_modello;
    std::shared_ptr<CorsaElenco> m_corsa;
    QThread *m_thread = nullptr;
    bool m_intestazioneMostrata = false;
    std::function<void(const RichiamoElenco &)> m_richiamo;
};
