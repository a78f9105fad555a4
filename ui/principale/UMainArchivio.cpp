// The main window's archive commands: Salva, the archive window (Vedi) and the recall of a
// stored person from it.
#include "UMain.h"

#include <QLabel>
#include <QTableView>

#include "Analisi.h"
#include "Eccezioni.h"
#include "RecordArchivio.h"
#include "TestoWin.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UStore.h"

namespace {

const QString TitoloSalva = QStringLiteral("Velmora - Salva in Archivio");

} // namespace

// Creates the archive window on first use, with the main window as parent and the archive file,
// then reuses it, so Vedi and Salva share one window and one list.
TfrmStore *TfrmMain::Store()
{
    if (!m_frmStore)
        m_frmStore = new TfrmStore(this, m_fileArchivio);
    return m_frmStore;
}

void TfrmMain::mnuVediClick()
{
    Store()->exec();
}

void TfrmMain::mnuSalvaClick()
{
    const PersonaArchivio persona{
        AWin(edtCognome->text()), AWin(edtNome->text()),           AWin(CodiceEtichetta()),
        AWin(edtSesso->text()),   AWin(edtLuogoDiNascita->text()), AWin(edtProvincia->text()),
        AWin(TestoData())};
    // A duplicate code stores nothing. A save can succeed and still carry a warning, which is
    // shown after the confirmation.
    const EsitoSalvataggio esito = Store()->SalvaPersona(VoceArchivio::DaPersona(persona));
    switch (esito.tipo) {
    case EsitoSalvataggio::Tipo::Duplicato:
        MostraMessageBox(this, QMessageBox::Warning, TitoloSalva,
                         QStringLiteral("Codice Fiscale già presente in archivio!"));
        break;
    case EsitoSalvataggio::Tipo::Errore:
        // Nothing reached the file and the list did not take the person.
        MostraEccezione(EInOutError(esito.errore->Messaggio()));
        break;
    case EsitoSalvataggio::Tipo::Salvato:
        MostraMessageBox(this, QMessageBox::Information, TitoloSalva,
                         QStringLiteral("Il Codice Fiscale è stato memorizzato in archivio!"));
        // The person is in the archive; a step after the save failed.
        if (esito.avviso)
            MostraEccezione(EInOutError(esito.avviso->Messaggio()));
        break;
    }
}

void TfrmMain::RichiamaDaArchivio(const DatiRichiamo &dati, bool tesserino)
{
    ScriviCampoCodice(dati.codice);
    edtCognome->setText(dati.cognome);
    // Only the first 30 characters of the stored name go into the field.
    edtNome->setText(dati.nome.left(30));
    edtSesso->setText(dati.sesso);
    m_inCompletamento = true; // the program fills the place field: no completion
    // The stored province is written only for a card recall; a plain recall leaves it empty.
    edtProvincia->setText(tesserino ? dati.provincia : QString());
    edtLuogoDiNascita->setText(dati.luogo);
    m_inCompletamento = false;
    ScriviCampoData(dati.data);
    m_richiamato = true;
    m_luogoScelto = true;

    const std::string codice = AWin(TestoCodice());
    // The analysis rewrites the label; this copy is put back when no card is shown.
    const QString etichettaPrima = lblCodFisc->text();
    ApplicaAnalisi(
        AnalizzaCF(codice, codice, m_richiamato, m_tabelle.comuni, Adesso().date().year()));
    // After the analysis the place field is written again with the stored place, with completion
    // off.
    if (tesserino) {
        m_inCompletamento = true;
        edtLuogoDiNascita->setText(dati.luogo);
        m_inCompletamento = false;
    }
    ScriviCampoData(dati.data);

    if (tesserino) {
        m_dettagliDisponibili = m_sostituzioni != 0;
        // The label is kept across showing the card and the state change and written back after
        // them.
        const QString etichetta = lblCodFisc->text();
        MostraTesserino();
        ImpostaStato(Stato::RisultatoCalcolo);
        lblCodFisc->setText(etichetta);
    } else {
        m_sostituzioni = 0;
        m_dettagliDisponibili = false;
        lblCodFisc->setText(etichettaPrima);
    }

    DisponibilitaDettagli(' ');
    // Characters 12 to 15 of the code (index 11, four long) are the place code looked up in the
    // register; a code shorter than 15 gives an empty key.
    const LocalitaScelta scelta = CercaSiglaLocalitaArchivio(
        m_tabelle.comuni, codice.size() >= 15 ? std::string_view(codice).substr(11, 4) : "");
    m_dettagliDisponibili = scelta.dettagli;
    if (scelta.Trovata())
        m_luogoScelto = true;
    DisponibilitaDettagli(scelta.variazione);
    SelezionaLocalita(dati.luogo, dati.provincia);
}

void TfrmMain::NascondiListaAttiva()
{
    // The list is hidden only while it is enabled.
    if (stgLCLT->isEnabled())
        NascondiLista();
}
