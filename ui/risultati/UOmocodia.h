#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QShowEvent;

// The differentiated-codes dialog: the code on show and its 127 variants, from which the user
// picks the code actually issued. The caller hands in the code label's text before opening
// it and, after an OK, reads back the chosen code; applying it to the main window is the
// caller's job.

// The code the user chose, in both forms.
struct SceltaOmocodia
{
    int variante = 0;     // 0 the base code, 1..127 a variant
    QString visualizzato; // display form: groups of 3, 3, 5, 5 with single blanks
    QString codice;       // the 16 characters
};

class TfrmOmocodia : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOmocodia(QWidget *parent = nullptr);

    // The text of the code label (display form) that the list is built from at the next
    // activation. A variant yields the same list as its base code.
    void ImpostaEtichetta(const QString &etichetta);

    // The item selected now (after exec() returned Accepted: the code confirmed).
    SceltaOmocodia Scelta() const;

    // Rebuilds the list from the code label's text and selects the base code.
    void FormActivate();

    QLabel *lblPresentazione;
    QLabel *lblScelta;
    QComboBox *cmbOmocodia;
    QPushButton *btnConferma;
    QPushButton *btnAnnulla;
    QPushButton *btnhelp;

signals:
    // The Help button: the help topic to open.
    void AiutoRichiesto(const QString &argomento);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnConfermaClick();
    void btnAnnullaClick();
    void btnhelpClick();

    QString m_etichetta;
};
