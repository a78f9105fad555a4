// The main window's state and flow: ImpostaStato and the command groups, the card, the
// entry fields, the place field with its locality list.
#include "UMain.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "Analisi.h"
#include "Colori.h"
#include "Completamento.h"
#include "Eccezioni.h"
#include "TestoWin.h"
#include "UMainTesti.h"

// --- States ---

void TfrmMain::Acceso(QWidget *controllo, bool acceso)
{
    // A control switched off is also hidden and one switched on is also shown, so the two never
    // disagree; a disabled widget cannot take the focus either.
    controllo->setEnabled(acceso);
    controllo->setVisible(acceso);
}

void TfrmMain::ComandiStampa(bool attivi)
{
    // The menu entry, the popup entry and the speed button of each command are switched together,
    // so no route to a command stays open when the others are closed.
    mnuStampaCF->setEnabled(attivi);
    popStampaCF->setEnabled(attivi);
    spbStampaCF->setEnabled(attivi);
    mnuEsportaPDF->setEnabled(attivi);
    mnuSalvaImmagine->setEnabled(attivi);
}

void TfrmMain::ComandiCopia(bool attivi)
{
    mnuCopia->setEnabled(attivi);
    popCopia->setEnabled(attivi);
    spbCopia->setEnabled(attivi);
}

void TfrmMain::ComandiCopiaImmagine(bool attivi)
{
    mnuCopiaImmagine->setEnabled(attivi);
    popCopiaImmagine->setEnabled(attivi);
    spbCopiaImmagine->setEnabled(attivi);
}

void TfrmMain::ComandiIncolla(bool attivi)
{
    mnuIncolla->setEnabled(attivi);
    popIncolla->setEnabled(attivi);
    spbIncolla->setEnabled(attivi);
}

void TfrmMain::ComandiSalva(bool attivi)
{
    // Only the button is hidden with the command; the speed button and the menu entry stay visible
    // and are just greyed.
    Acceso(btnSalva, attivi);
    spbSalva->setEnabled(attivi);
    mnuSalva->setEnabled(attivi);
}

void TfrmMain::ComandiArchivio(bool attivi)
{
    Acceso(btnVedi, attivi);
    spbVedi->setEnabled(attivi);
    mnuVedi->setEnabled(attivi);
}

void TfrmMain::ComandiDettagli(bool attivi)
{
    spbDettagli->setEnabled(attivi);
    Acceso(pnlDettagli, attivi);
}

void TfrmMain::PannelloValidita(bool attivo)
{
    Acceso(pnlValidoOMeno, attivo);
}

void TfrmMain::ImpostaStato(Stato stato)
{
    // A computed result counts as valid, so it shows the valid mark in the block below and then
    // goes on to its own branch further down.
    const bool calcolo = stato == Stato::Calcolo;
    const bool controllo = stato == Stato::Controllo;
    const bool risultato = stato == Stato::RisultatoCalcolo;
    const bool valido = stato == Stato::Valido || risultato;
    const bool nonValido = stato == Stato::NonValido;
    const bool prompt = stato == Stato::PromptPartitaIVA || stato == Stato::PromptStampa ||
                        stato == Stato::PromptAnno;

    // The prompt states return before m_stato is written, so m_stato still names the state on show
    // before the prompt; the status text they overwrite is kept in m_statoLavoroSalvato.
    if (prompt) {
        // The input box is prepared by the command that shows it (DatiInputBox); here only
        // the status panel and the purpose change.
        m_statoLavoroSalvato = pnlJobState->text();
        switch (stato) {
        case Stato::PromptPartitaIVA:
            m_scopoInput = ScopoInput::PartitaIVA;
            pnlJobState->setText(QStringLiteral(" Controllo Partita I.V.A. "));
            break;
        case Stato::PromptStampa:
            m_scopoInput = ScopoInput::PercentualeStampa;
            pnlJobState->setText(QStringLiteral(" Stampa Codice Fiscale "));
            break;
        // Only PromptAnno reaches here, since prompt is true for just the three prompt states.
        default:
            m_scopoInput = ScopoInput::AnnoEmissione;
            pnlJobState->setText(QStringLiteral(" Modifica Anno di emissione "));
            break;
        }
        // None of the prompt texts equals the birth warning, so the status turns blue here.
        AggiornaColoreStato();
        return;
    }

    // Whether a checked code belongs to a person: only while a check's result is on show.
    mnuCorrispondenza->setEnabled((stato == Stato::Valido || stato == Stato::NonValido) &&
                                  m_ultimoLavoro == Lavoro::Controllo);

    // Valido and NonValido only set the marks and stop here; the fields, buttons and card stay as
    // they were. RisultatoCalcolo falls through to its branch below.
    if (valido || nonValido) {
        // The validity marks; a computed result shows the valid mark.
        PannelloValidita(true);
        Acceso(spbValido, valido);
        Acceso(spbNonValido, nonValido);
        Acceso(imgNonValido, nonValido);
        if (!risultato) {
            m_stato = stato;
            return;
        }
    }

    // Entering the compute job resets what a previous check or result set: the analysis flags, the
    // details list, the card and the birth warning.
    if (calcolo) {
        m_sostituzioni = 0;
        m_luogoNoto = true;
        // With m_luogoNoto and m_infoLuogoInSospeso true and m_dettagliDisponibili false, the
        // first press of Dettagli builds the list from the place information alone, since
        // AggiungiInformazioniLuogo clears m_dettagli in that case.
        m_infoLuogoInSospeso = true;
        m_dettagliDisponibili = false;
        m_dettagli.clear();
        NascondiLista();
        ComandiDettagli(false);
        m_lblDettagli = QStringLiteral(" Informazioni sulla località");
        CancellaDatiTesserino();
        Acceso(btnCalcola, true);
        Acceso(btnNuovo, true);
        for (QWidget *w :
             {static_cast<QWidget *>(btnControlla), static_cast<QWidget *>(btnRinunciaCont),
              static_cast<QWidget *>(btnContinuaCalc), static_cast<QWidget *>(btnContinuaCont),
              static_cast<QWidget *>(btnOmocodia), static_cast<QWidget *>(spbTip)})
            Acceso(w, false);
        PannelloValidita(false);
        // The stamp of an invalid code does not stay over the empty card.
        Acceso(imgNonValido, false);
        ComandiSalva(false);
        ComandiArchivio(true);
        ComandiStampa(false);
        ComandiCopia(false);
        ComandiCopiaImmagine(false);
        lblCodFisc->clear();
        // The code is not typed in this job: the edit field is hidden and read-only, and a
        // computed code shows in lblCodFisc.
        edmCodiceFiscale->setReadOnly(true);
        edmCodiceFiscale->hide();
        // The person's fields become editable and visible; the province field is only shown and
        // framed here, its read-only state left as it was.
        for (TCampo *c : {edtCognome, edtNome, edtSesso, edtLuogoDiNascita, edmDataNascita}) {
            c->setReadOnly(false);
            c->unsetCursor();
            c->setFrame(true);
            c->show();
        }
        edtProvincia->unsetCursor();
        edtProvincia->setFrame(true);
        edtProvincia->show();
        ComandiIncolla(false);
        // Forgetting the birth warning also clears the status tooltip; the new status text differs
        // from the warning, so the colour turns blue.
        DimenticaNascita();
        pnlJobState->setText(StatoCalcolo);
        AggiornaColoreStato();
        PannelloValidita(false);
        edtCognome->setFocus();
    } else if (controllo) {
        CancellaDatiTesserino();
        // The entered data are kept only when the previous job was already a check, so a second
        // check starts from the last code; otherwise the fields and code are emptied.
        if (m_ultimoLavoro != Lavoro::Controllo)
            PulisciCampi();
        for (QWidget *w :
             {static_cast<QWidget *>(btnCalcola), static_cast<QWidget *>(btnContinuaCont),
              static_cast<QWidget *>(btnContinuaCalc), static_cast<QWidget *>(btnOmocodia)})
            Acceso(w, false);
        PannelloValidita(false);
        Acceso(spbValido, false);
        Acceso(spbNonValido, false);
        Acceso(imgNonValido, false);
        ComandiStampa(false);
        ComandiCopia(false);
        Acceso(spbTip, false);
        ComandiSalva(false);
        ComandiArchivio(false);
        ComandiCopiaImmagine(false);
        m_lblDettagli = QStringLiteral(" Controllo e Analisi del Codice Fiscale");
        Acceso(btnNuovo, true);
        Acceso(btnControlla, true);
        Acceso(btnRinunciaCont, true);
        edmCodiceFiscale->setReadOnly(false);
        edmCodiceFiscale->setFrame(true);
        edmCodiceFiscale->unsetCursor();
        // A check works on the code alone: the person's fields are hidden and read-only until a
        // result fills them.
        for (TCampo *c : {edtCognome, edtNome, edtLuogoDiNascita, edtSesso, edmDataNascita}) {
            c->setReadOnly(true);
            c->hide();
        }
        NascondiLista();
        ComandiDettagli(false);
        PannelloValidita(false);
        edtProvincia->hide();
        edmCodiceFiscale->show();
        edmCodiceFiscale->setFocus();
        // Paste is offered only if the clipboard holds non-empty text at the moment the check
        // starts.
        ComandiIncolla(ClipboardHaTesto());
        DimenticaNascita();
        pnlJobState->setText(StatoControllo);
        AggiornaColoreStato();
    } else if (risultato) {
        // A computed result freezes the entry: Calcola and Nuovo go, print, copy, save and the
        // differentiation command appear, and the focus moves to Continua.
        Acceso(btnCalcola, false);
        Acceso(btnNuovo, false);
        ComandiStampa(true);
        ComandiCopia(true);
        ComandiCopiaImmagine(true);
        Acceso(spbTip, true);
        ComandiSalva(true);
        ComandiArchivio(false);
        Acceso(btnOmocodia, true);
        Acceso(btnContinuaCalc, true);
        btnContinuaCalc->setFocus();
        lblCodFisc->setText(QStringLiteral(" "));
    }
    // m_stato is written here only for the states that reach the end; Valido and NonValido wrote
    // it above and the prompts never do.
    m_stato = stato;
}

void TfrmMain::PulisciCampi()
{
    CancellaDatiTesserino();
    lblCodFisc->setText(QStringLiteral(" "));
    ScriviCampoCodice(QString());
    // The previous value is restored afterwards rather than false, so a caller already inside a
    // program write keeps its guard.
    const bool prima = m_inCompletamento;
    m_inCompletamento = true; // the program empties the place field: no completion
    for (TCampo *c : {edtCognome, edtNome, edtSesso, edtLuogoDiNascita, edtProvincia})
        c->clear();
    m_inCompletamento = prima;
    ScriviCampoData(QString());
    m_luogoScelto = false;
    // The selection goes back to the first locality row; with an empty table ImpostaRigaCorrente
    // does nothing.
    ImpostaRigaCorrente(0);
}

// --- Card ---

DatiTesserino TfrmMain::DatiCampi() const
{
    // The card's code comes from the result label and the other data from the entry fields, the
    // date padded to ten characters by TestoData.
    DatiTesserino dati;
    dati.codice = lblCodFisc->text();
    dati.cognome = edtCognome->text();
    dati.nome = edtNome->text();
    dati.sesso = edtSesso->text();
    dati.luogo = edtLuogoDiNascita->text();
    dati.provincia = edtProvincia->text();
    dati.dataNascita = TestoData();
    return dati;
}

void TfrmMain::CancellaDatiTesserino()
{
    // The card is redrawn with the current field data but white for both the code and the other
    // data, where MostraTesserino uses the configured colours.
    m_tesserino.DisegnaDati(DatiCampi(), Qt::white, Qt::white, m_classe);
    AggiornaImmagineTesserino();
}

void TfrmMain::MostraTesserino()
{
    // The entry fields are hidden so only the card's drawn data show; the code field is not among
    // them.
    for (TCampo *c :
         {edtCognome, edtNome, edtSesso, edtLuogoDiNascita, edtProvincia, edmDataNascita})
        c->hide();
    m_tesserino.MostraDati(DatiCampi(), m_impostazioni.cfColor, m_impostazioni.altriDatiColor,
                           m_classe);
    AggiornaImmagineTesserino();
}

void TfrmMain::AggiornaImmagineTesserino()
{
    // m_immagineTesserino always holds the image at ratio 1, while the screen may get a separate
    // rendering.
    m_immagineTesserino = m_tesserino.Immagine();
    // On the screen the card is drawn at the screen's own pixel ratio, its texts as sharp as
    // the fields beside it.
    const qreal rapporto = imgCardCF->devicePixelRatioF();
    // At ratio 1 the stored image is reused; at any other ratio, such as 2, the card is rendered
    // again at that ratio. qFuzzyCompare keeps rounding from missing 1.0.
    imgCardCF->setPixmap(QPixmap::fromImage(
        qFuzzyCompare(rapporto, 1.0) ? m_immagineTesserino : m_tesserino.Immagine(rapporto)));
}

void TfrmMain::DisegnaPiede()
{
    // The footer takes the year from lblAnnoCard and the user's text, its colour resolved by
    // ColoreImpostazione from the stored setting.
    m_tesserino.DisegnaPiede(lblAnnoCard->text(), m_impostazioni.userText,
                             QColorDaColore(ColoreImpostazione(Impostazione::UserTextColor,
                                                               m_impostazioni.userTextColor)),
                             m_metriche, m_classe);
    AggiornaImmagineTesserino();
}

void TfrmMain::ApplicaColoreCodice()
{
    const QColor colore =
        QColorDaColore(ColoreImpostazione(Impostazione::CFColor, m_impostazioni.cfColor));
    // Both roles are set on both widgets: Text colours the edit field, WindowText the label.
    for (QWidget *w :
         {static_cast<QWidget *>(edmCodiceFiscale), static_cast<QWidget *>(lblCodFisc)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, colore);
        p.setColor(QPalette::WindowText, colore);
        w->setPalette(p);
    }
}

// --- Fields ---

namespace {

// The 16 positions of a code shown in display form: its characters 1-3, 5-7, 9-13 and
// 15-19, a blank for each one the text does not reach.
QString CodiceDaMostrato(const QString &testo)
{
    // Padding to 19 keeps every mid() in range. Example: "ABC DEF" becomes 19 characters, and the
    // slices give "ABC", "DEF" and two runs of five blanks, 16 characters in all; positions 3, 7
    // and 13, the separators, are dropped.
    const QString mostrato = testo.leftJustified(19, QLatin1Char(' '));
    return mostrato.mid(0, 3) + mostrato.mid(4, 3) + mostrato.mid(8, 5) + mostrato.mid(14, 5);
}

} // namespace

QString TfrmMain::TestoCodice() const
{
    // displayText keeps the mask's blanks in place of unfilled positions, so each character stays
    // at its mask position.
    return CodiceDaMostrato(edmCodiceFiscale->displayText());
}

QString TfrmMain::CodiceEtichetta() const
{
    // The label must hold the same spaced 19-position form as the code field for the slices to
    // land on the code's characters.
    return CodiceDaMostrato(lblCodFisc->text());
}

QString TfrmMain::TestoData() const
{
    // Padded to the ten characters of gg/mm/aaaa, so a shorter display text still has a fixed
    // width.
    return edmDataNascita->displayText().leftJustified(10, QLatin1Char(' '));
}

void TfrmMain::ScriviCampoData(const QString &testo)
{
    edmDataNascita->setText(testo);
    // An empty field gets its cursor at the first position, so typing starts at the left of the
    // mask.
    if (testo.trimmed().isEmpty())
        edmDataNascita->setCursorPosition(0);
}

void TfrmMain::ScriviCampoCodice(const QString &codice)
{
    edmCodiceFiscale->setText(codice);
    if (codice.trimmed().isEmpty())
        edmCodiceFiscale->setCursorPosition(0);
}

int TfrmMain::RigaCorrente() const
{
    const QModelIndex corrente = stgLCLT->currentIndex();
    // No current row reads as row 0, also when the table is empty; callers that index the table
    // check Vuota first.
    return corrente.isValid() ? corrente.row() : 0;
}

void TfrmMain::ImpostaRigaCorrente(int riga)
{
    // The guard is needed before the clamp: with no rows the upper bound would be -1, below the
    // lower bound, which std::clamp does not allow.
    if (m_tabelle.comuni.Vuota())
        return;
    // Example: with 100 rows, 250 becomes 99 and -3 becomes 0.
    riga = std::clamp(riga, 0, m_tabelle.comuni.Righe() - 1);
    const QModelIndex indice = m_modello->index(riga, 0);
    stgLCLT->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    stgLCLT->scrollTo(indice, QAbstractItemView::PositionAtTop);
}

QDateTime TfrmMain::Adesso() const
{
    // A clock set in m_ambiente replaces the system time, so the years passed to the analyses
    // follow it.
    return m_ambiente.orologio ? m_ambiente.orologio() : QDateTime::currentDateTime();
}

bool TfrmMain::ClipboardHaTesto() const
{
    const QMimeData *dati = QGuiApplication::clipboard()->mimeData();
    // A clipboard whose text is empty counts as having no text.
    return dati && dati->hasText() && !dati->text().isEmpty();
}

void TfrmMain::edtSessoChange()
{
    const QString testo = edtSesso->text();
    // Only the first character is checked: "M" or "MX" stay, while "X" empties the field and sends
    // the focus back to it.
    if (!testo.isEmpty() && testo[0] != QLatin1Char('F') && testo[0] != QLatin1Char('M')) {
        edtSesso->clear();
        edtSesso->selectAll();
        edtSesso->setFocus();
    }
}

void TfrmMain::edtSessoEnter()
{
    NascondiLista();
    // Leaving for the sex field confirms the highlighted row when a place is typed, replacing the
    // typed text with the row's name and province.
    if (!edtLuogoDiNascita->text().trimmed().isEmpty())
        ConfermaRigaCorrente();
    edtSesso->setFocus();
    // An empty place field means no place is chosen, and the details command is switched off.
    if (edtLuogoDiNascita->text().isEmpty()) {
        m_luogoScelto = false;
        ComandiDettagli(false);
    }
}

void TfrmMain::ClickOnEdit(QWidget *sorgente)
{
    // While a computed result is on show, a click on any field sends the focus back to Continua.
    if (btnContinuaCalc->isEnabled() && !btnContinuaCalc->isHidden()) {
        btnContinuaCalc->setFocus();
        return;
    }
    // Clicks on the list or the place field keep the list open.
    if (sorgente == stgLCLT || sorgente == edtLuogoDiNascita)
        return;
    NascondiLista();
    // A typed place not yet chosen is taken from the highlighted list row.
    if (!m_luogoScelto) {
        ComandiDettagli(false);
        if (!edtLuogoDiNascita->text().trimmed().isEmpty())
            ConfermaRigaCorrente();
    }
}

void TfrmMain::edmCodiceFiscaleChange() {}

// --- Place field and list ---

void TfrmMain::MostraLista()
{
    // Showing the list counts as a choice until typing or completion says otherwise.
    m_luogoScelto = true;
    lsbBordoComune->setEnabled(true);
    lsbBordoComune->show();
    lsbBordoComune->raise();
    stgLCLT->setEnabled(true);
    stgLCLT->show();
    stgLCLT->raise();
    stgLCLT->scrollTo(m_modello->index(RigaCorrente(), 0), QAbstractItemView::PositionAtTop);
    // The details command follows the highlighted row's variation flag; with no rows it is left as
    // it was.
    if (!m_tabelle.comuni.Vuota())
        DisponibilitaDettagli(m_tabelle.comuni.Riga(RigaCorrente()).Variazione());
}

void TfrmMain::NascondiLista()
{
    lsbBordoComune->setEnabled(false);
    lsbBordoComune->hide();
    stgLCLT->setEnabled(false);
    stgLCLT->hide();
    // With a place typed, the details command is left as it was.
    if (edtLuogoDiNascita->text().isEmpty()) {
        spbDettagli->setEnabled(false);
        Acceso(pnlDettagli, false);
    }
}

void TfrmMain::ConfermaRigaCorrente()
{
    if (m_tabelle.comuni.Vuota())
        return;
    // RigaCorrente gives 0 with no current index, so the first row is confirmed then.
    const RigaComune &riga = m_tabelle.comuni.Riga(RigaCorrente());
    const bool prima = m_inCompletamento;
    // The guard keeps edtLuogoDiNascitaChange from running completion on these program writes.
    m_inCompletamento = true;
    // The name is trimmed by Rifila here, while SelezionaLocalita writes it as stored.
    edtLuogoDiNascita->setText(DaWin(Rifila(riga.Nome())));
    edtProvincia->setText(DaWin(riga.Provincia()));
    m_inCompletamento = prima;
    m_luogoScelto = true;
    DisponibilitaDettagli(riga.Variazione());
}

bool TfrmMain::SelezionaLocalita(const QString &nome, const QString &provincia)
{
    m_luogoScelto = false;
    // A negative row means no locality matches; the fields are then left as they are and the place
    // counts as not chosen.
    const int riga = m_tabelle.comuni.SelezionaLocalita(AWin(nome), AWin(provincia));
    if (riga < 0)
        return false;
    m_luogoScelto = true;
    ImpostaRigaCorrente(riga);
    const RigaComune &trovata = m_tabelle.comuni.Riga(riga);
    DisponibilitaDettagli(trovata.Variazione());
    const bool prima = m_inCompletamento;
    m_inCompletamento = true;
    edtLuogoDiNascita->setText(DaWin(trovata.Nome())); // the name column as stored
    edtProvincia->setText(DaWin(trovata.Provincia()));
    m_inCompletamento = prima;
    return true;
}

void TfrmMain::DisponibilitaDettagli(char flag)
{
    // Something to say about the place at the date of birth makes the details available too.
    ComandiDettagli(::DettagliDisponibili(flag, m_dettagliDisponibili) ||
                    !m_righeNascita.isEmpty());
}

void TfrmMain::edtLuogoDiNascitaEnter()
{
    // While Continua is enabled a result is on show and the list is not opened; it opens only
    // while Calcola is enabled.
    if (btnContinuaCalc->isEnabled())
        return;
    if (btnCalcola->isEnabled()) {
        edtLuogoDiNascita->selectAll();
        MostraLista();
        edtLuogoDiNascita->setFocus();
    }
}

void TfrmMain::edtLuogoDiNascitaChange()
{
    // Only what the user types is completed; text set by the program is left alone.
    if (m_inCompletamento || !edtLuogoDiNascita->hasFocus())
        return;
    // Any typing cancels the previous choice before completion runs.
    m_luogoScelto = false;
    // The list is opened only while disabled, as NascondiLista leaves it; MostraLista sets
    // m_luogoScelto true again, and that value goes into prima.
    if (btnCalcola->isEnabled() && !stgLCLT->isEnabled())
        MostraLista();
    StatoLuogo prima;
    prima.provincia = AWin(edtProvincia->text());
    prima.riga = RigaCorrente();
    prima.luogoScelto = m_luogoScelto;
    // Completa works from the typed text and the province, row and choice before it, and returns
    // the text to show, the row to highlight and whether the place is chosen.
    const StatoLuogo dopo = Completa(m_tabelle.comuni, AWin(edtLuogoDiNascita->text()), prima);

    // MostraCompletamento writes the place and province fields, so the guard stops this handler
    // from running again on its own output.
    m_inCompletamento = true;
    MostraCompletamento(edtLuogoDiNascita, edtProvincia, dopo);
    m_inCompletamento = false;
    stgLCLT->setEnabled(true);
    // The selection moves when the row changed or nothing is typed; otherwise the same row is just
    // scrolled back to the top.
    if (dopo.riga != RigaCorrente() || dopo.testo.empty())
        ImpostaRigaCorrente(dopo.riga);
    else
        stgLCLT->scrollTo(m_modello->index(dopo.riga, 0), QAbstractItemView::PositionAtTop);
    m_luogoScelto = dopo.luogoScelto;
}

void TfrmMain::edtLuogoDiNascitaKeyDown()
{
    if (!edtLuogoDiNascita->hasFocus())
        return;
    MostraLista();
    // The focus moves into the list only if it is really on screen.
    if (stgLCLT->isEnabled() && stgLCLT->isVisibleTo(this))
        stgLCLT->setFocus();
}

void TfrmMain::edtLuogoDiNascitaDblClick()
{
    if (edtLuogoDiNascita->hasFocus() && btnCalcola->isEnabled()) {
        MostraLista();
        stgLCLT->setFocus();
    }
}

void TfrmMain::edmDataNascitaEnter()
{
    NascondiLista();
    edmDataNascita->selectAll();
}

void TfrmMain::stgLCLTEnter()
{
    MostraLista();
    // m_rigaToccata starts false here and stays so until the user clicks or moves to a row.
    m_grigliaEntrata = true;
    m_rigaToccata = false;
}

void TfrmMain::stgLCLTExit()
{
    // The list is hidden only when the flag is false; stgLCLTEnter and spbbtnDettagliClick set it,
    // and it is reset below after each exit.
    if (!m_grigliaEntrata)
        NascondiLista();
    // With nothing typed, only a row the user clicked or moved to is a choice: passing
    // through the list with Tab must not fill in its first row.
    if (!edtLuogoDiNascita->text().trimmed().isEmpty() || m_rigaToccata)
        ConfermaRigaCorrente();
    m_grigliaEntrata = false;
}

void TfrmMain::stgLCLTDblClick()
{
    // A double click confirms the row, closes the list and moves on to the date.
    ConfermaRigaCorrente();
    NascondiLista();
    edmDataNascita->setFocus();
}

void TfrmMain::ApplicaAnalisi(const RisultatoAnalisi &analisi)
{
    // The check's report replaces the details list.
    m_dettagli.clear();
    for (const std::string &riga : analisi.rapporto)
        m_dettagli << DaWin(riga);
    m_dettagliDisponibili = analisi.dettagliDisponibili;
    m_luogoNoto = analisi.luogoNoto;
    m_infoLuogoInSospeso = analisi.infoLuogoInSospeso;
    m_sostituzioni = analisi.sostituzioni;
    // A surname or name absent from the analysis leaves its field as it is.
    if (analisi.cognome)
        edtCognome->setText(DaWin(*analisi.cognome));
    if (analisi.nome)
        edtNome->setText(DaWin(*analisi.nome));
    // A sex the code does not give is left out: the field may still hold the one of the
    // code checked before Continua.
    edtSesso->setText(analisi.sesso ? DaWin(*analisi.sesso) : QString());
    ScriviCampoData(DaWin(analisi.data));
    m_inCompletamento = true;
    // The guard keeps the place field's change handler from completing the decoded place.
    edtLuogoDiNascita->setText(DaWin(analisi.luogo));
    edtProvincia->setText(DaWin(analisi.provincia));
    m_inCompletamento = false;
    // A negative row means the analysis found no locality: the list shows row 0 and only then is
    // the place marked not chosen; otherwise m_luogoScelto keeps its value.
    ImpostaRigaCorrente(std::max(analisi.riga, 0));
    if (analisi.riga < 0)
        m_luogoScelto = false;
    // The label gets the analysis's display form of the code, which CodiceEtichetta slices back
    // into 16 positions.
    lblCodFisc->setText(DaWin(analisi.etichetta));
}
