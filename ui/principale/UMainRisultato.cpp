// The main window's commands on a result: the differentiated codes, the details window with
// the place information, the notice and the two validity messages.
#include "UMain.h"

#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "Analisi.h"
#include "Comando.h"
#include "Eccezioni.h"
#include "StoricoLocalita.h"
#include "TestoWin.h"
#include "UDettagli.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UOmocodia.h"

namespace {

// Where the details window opens, from the main window's top left corner.
const QPoint ScostamentoDettagli(59, 22);

} // namespace

void TfrmMain::CreaFinestreRisultato()
{
    m_frmOmocodia = new TfrmOmocodia(this);
    // The dialog's help button opens its own topic of the help.
    connect(m_frmOmocodia, &TfrmOmocodia::AiutoRichiesto, this, Comando(this, &TfrmMain::ApriHelp));
    m_frmDettagli = new TfrmDettagli(this);
}

void TfrmMain::btnOmocodiaClick()
{
    m_frmOmocodia->ImpostaEtichetta(lblCodFisc->text());
    if (m_frmOmocodia->exec() != QDialog::Accepted)
        return;
    const SceltaOmocodia scelta = m_frmOmocodia->Scelta();
    lblCodFisc->setText(scelta.visualizzato);
    ScriviCampoCodice(scelta.codice);

    // The analysis decodes the chosen code into the fields. What the user entered stays: the
    // code holds only the letters and digits of surname, name and date, and its place code
    // may belong to several municipalities, of which the analysis would take the first.
    const QString cognome = edtCognome->text();
    const QString nome = edtNome->text();
    const QString data = TestoData();
    const QString luogo = edtLuogoDiNascita->text();
    const QString provincia = edtProvincia->text();
    const int riga = RigaCorrente();
    const bool luogoScelto = m_luogoScelto;
    const std::string codice = AWin(scelta.codice);
    ApplicaAnalisi(
        AnalizzaCF(codice, codice, m_richiamato, m_tabelle.comuni, Adesso().date().year()));
    edtCognome->setText(cognome);
    edtNome->setText(nome);
    ScriviCampoData(data);
    m_inCompletamento = true;
    edtLuogoDiNascita->setText(luogo);
    edtProvincia->setText(provincia);
    m_inCompletamento = false;
    ImpostaRigaCorrente(riga);
    m_luogoScelto = luogoScelto;

    // Details follow the analysis alone: a variant has its "differentiated" report.
    DisponibilitaDettagli(' ');
    MostraTesserino();
}

bool TfrmMain::AggiungiInformazioniLuogo()
{
    if (m_tabelle.comuni.Vuota())
        return true;
    std::vector<std::string> righe;
    if (const EsitoFile errore = InformazioniLocalita(m_tabelle, RigaCorrente(), righe)) {
        MostraEccezione(EInOutError(QString::fromStdString(errore->Messaggio())));
        return false;
    }
    // After a check the lines go once below its report; otherwise they are the whole list.
    if (m_dettagliDisponibili)
        m_infoLuogoInSospeso = false;
    else
        m_dettagli.clear();
    for (const std::string &riga : righe)
        m_dettagli << DaWin(riga);
    return true;
}

void TfrmMain::spbbtnDettagliClick()
{
    // An open locality list stays open behind the window.
    if (stgLCLT->isVisibleTo(this))
        m_grigliaEntrata = true;
    if (btnContinuaCalc->isVisibleTo(this) || btnCalcola->isVisibleTo(this)) {
        m_titoloDettagli = QStringLiteral(" Velmora - Informazioni sulla località");
        m_lblDettagli = QStringLiteral(" Informazioni sulla località");
    } else if (btnContinuaCont->isVisibleTo(this)) {
        m_titoloDettagli = QStringLiteral(" Velmora - Controllo e Analisi Codici Fiscali");
        m_lblDettagli = QStringLiteral(" Controllo e Analisi del Codice Fiscale");
    }
    m_frmDettagli->move(pos() + ScostamentoDettagli);
    if (m_luogoNoto && m_infoLuogoInSospeso && !AggiungiInformazioniLuogo())
        return;
    AggiungiRigheNascita();

    m_frmDettagli->Imposta({m_titoloDettagli, m_lblDettagli, m_dettagli, false});
    m_frmDettagli->exec();

    // Of the controls that can take the focus, the last in this order keeps it.
    for (QWidget *controllo :
         {static_cast<QWidget *>(btnContinuaCalc), static_cast<QWidget *>(btnContinuaCont),
          static_cast<QWidget *>(stgLCLT)})
        if (controllo->isVisibleTo(this) && controllo->isEnabled())
            controllo->setFocus();
}

void TfrmMain::spbAvvisoClick()
{
    m_titoloDettagli = QStringLiteral(" Velmora - Avviso");
    m_lblDettagli = QStringLiteral(" Titolarità del Ministero delle Finanze");
    m_frmDettagli->Imposta({m_titoloDettagli, m_lblDettagli, m_dettagli, true});
    m_frmDettagli->exec();
}

void TfrmMain::spbValidoClick()
{
    MostraMessaggio(QStringLiteral("Velmora - Avviso"),
                    QStringLiteral("        Questo Codice Fiscale è formalmente corretto. Ciò "
                                   "nonostante, \n        si ricorda che solo il  Ministero  "
                                   "delle  Finanze può stabilire \n        se esso esista e se "
                                   "sia attribuibile effettivamente alla\n        persona  "
                                   "indicata  o  se  risulti, invece,   comune a più soggetti\n"
                                   "        e quindi da differenziare secondo i criteri "
                                   "contenuti\n        nel D.M. 23 dicembre 1976 - Art. 6 \n\n"),
                    QStringLiteral("Info"));
}

void TfrmMain::spbNonValidoClick()
{
    MostraMessaggio(QStringLiteral("Velmora - Avviso"),
                    QStringLiteral("\n                       Codice Fiscale NON VALIDO.\n\n"
                                   "        Per maggiori informazioni, consultare il risultato "
                                   "dell'analisi,\n        effettuata e gli errori riscontrati, "
                                   "premendo il pulsante \"Dettagli\".\n"),
                    QStringLiteral("Info"));
}
