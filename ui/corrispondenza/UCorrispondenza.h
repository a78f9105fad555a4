#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "Completamento.h"
#include "StoriaSigle.h"
#include "TabellaLocalita.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class ModelloComuni;
class TCampo;
struct EsitoCorrispondenza;

// Whether the code just checked belongs to a person: the user types surname, name, sex, date
// and place of birth in the same fields as compute mode (same masks, the place completed
// against the locality list) and the dialog tells, field by field, what matches and what
// does not. The comparison is the engine's (Corrispondenza); the dialog only shows it.

// The lines the dialog shows for an answer, in plain Italian.
QStringList RigheCorrispondenza(const EsitoCorrispondenza &esito);

class TfrmCorrispondenza : public QDialog
{
    Q_OBJECT
public:
    TfrmCorrispondenza(const TabelleLocalita &tabelle, QWidget *parent = nullptr);

    // The code to compare (16 characters), shown at the top; the fields and the answer of a
    // previous code are cleared.
    void ImpostaCodice(const QString &codice);

    void btnVerificaClick();
    void btnChiudiClick();
    void edtSessoChange();
    void edtLuogoDiNascitaChange();
    void stgLCLTDblClick();

    QLabel *lblCodice;
    TCampo *edtCognome;
    TCampo *edtNome;
    TCampo *edtSesso;
    TCampo *edmDataNascita;
    TCampo *edtLuogoDiNascita;
    TCampo *edtProvincia;
    QTableView *stgLCLT;
    QListWidget *lsbEsito;
    QPushButton *btnVerifica;
    QPushButton *btnChiudi;

private:
    const StoriaSigle *Storia();

    const TabelleLocalita &m_tabelle;
    ModelloComuni *m_modello;
    QString m_codice;
    StatoLuogo m_luogo;
    bool m_inCompletamento = false;
    StoriaSigle m_storia;
    bool m_storiaLetta = false;
    bool m_storiaDisponibile = false;
};
