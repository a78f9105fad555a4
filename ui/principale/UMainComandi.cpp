// The main window's commands: compute and check, the flow between jobs, the VAT number, the
// year of issue, preferences, clipboard, printing, the links, banners and the clock.
#include "UMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "Analisi.h"
#include "Calcolo.h"
#include "Collegamenti.h"
#include "Colori.h"
#include "Comando.h"
#include "Eccezioni.h"
#include "PartitaIVA.h"
#include "SceltaFile.h"
#include "SistemaDiStampa.h"
#include "Sottofondo.h"
#include "TestoWin.h"
#include "UAbout.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UHelp.h"
#include "UInpBox.h"
#include "UPreferenze.h"

// --- Job commands ---

void TfrmMain::btnCalcolaClick()
{
    if (stgLCLT->isEnabled())
        NascondiLista();
    m_richiamato = false;

    DatiCalcolo dati;
    dati.cognome = AWin(edtCognome->text());
    dati.nome = AWin(edtNome->text());
    dati.sesso = AWin(edtSesso->text());
    dati.data = AWin(TestoData());
    dati.luogo = AWin(edtLuogoDiNascita->text());
    // A place field left empty is no chosen place, even after the list was opened: the
    // current row would otherwise give a place the user never picked.
    dati.luogoScelto = m_luogoScelto && !edtLuogoDiNascita->text().trimmed().isEmpty();
    if (!m_tabelle.comuni.Vuota()) {
        const RigaComune &riga = m_tabelle.comuni.Riga(RigaCorrente());
        dati.provincia.assign(riga.Provincia());
        dati.sigla.assign(riga.Sigla());
        dati.variazione.assign(1, riga.Variazione());
    }
    dati.annoCorrente = Adesso().date().year();

    const EsitoCalcolo esito = CalcolaCF(dati);
    if (esito.altezzaRapporto > 0)
        ImpostaAltezzaRapporto(esito.altezzaRapporto);
    if (!esito.Riuscito()) {
        if (esito.svuotaSesso) {
            edtSesso->clear();
            edtSesso->update();
        }
        if (esito.svuotaProvincia)
            edtProvincia->clear();
        if (esito.riscriviLuogo) {
            m_inCompletamento = true;
            edtLuogoDiNascita->setText(DaWin(esito.luogo));
            m_inCompletamento = false;
            edtLuogoDiNascita->selectAll();
        }
        if (esito.mostraLuogo) {
            edtLuogoDiNascita->setEnabled(true);
            edtLuogoDiNascita->show();
        }
        if (esito.mostraLista)
            MostraLista();
        TCampo *fuoco = nullptr;
        switch (esito.fuoco) {
        case CampoCalcolo::Cognome:
            fuoco = edtCognome;
            break;
        case CampoCalcolo::Nome:
            fuoco = edtNome;
            break;
        case CampoCalcolo::Sesso:
            fuoco = edtSesso;
            break;
        case CampoCalcolo::LuogoDiNascita:
            fuoco = edtLuogoDiNascita;
            break;
        case CampoCalcolo::DataNascita:
            fuoco = edmDataNascita;
            break;
        case CampoCalcolo::Nessuno:
            break;
        }
        if (fuoco && fuoco->isEnabled() && !fuoco->isHidden())
            fuoco->setFocus();
        if (esito.riscriviLuogo)
            edtLuogoDiNascita->selectAll();
        MostraEccezione(EMyException(DaWin(esito.messaggio)));
        return;
    }

    m_ultimoLavoro = Lavoro::Calcolo;
    ScriviCampoData(DaWin(esito.data));
    ImpostaStato(Stato::RisultatoCalcolo);
    // The code is made from the list's current row: the card shows that row's name and
    // province, not a partial name left in the field when the list was opened for it.
    ConfermaRigaCorrente();
    DisponibilitaDettagli(esito.variazione);
    lblCodFisc->setText(DaWin(esito.visualizzato));
    MostraTesserino();
    NascitaDopoCalcolo(esito, dati.sigla);
}

void TfrmMain::btnControllaClick()
{
    const QString testo = TestoCodice();
    const std::string codice = AWin(testo);
    const EsitoForma forma = ControllaFormaCF(codice);
    if (!forma.Corretto()) {
        if (forma.SvuotaCampo())
            ScriviCampoCodice(QString());
        if (forma.SpostaFuoco() && edmCodiceFiscale->isEnabled() && !edmCodiceFiscale->isHidden())
            edmCodiceFiscale->setFocus();
        MostraEccezione(EMyException(DaWin(forma.Messaggio())));
        return;
    }

    m_ultimoLavoro = Lavoro::Controllo;
    const RisultatoAnalisi analisi =
        AnalizzaCF(codice, codice, m_richiamato, m_tabelle.comuni, Adesso().date().year());

    ApplicaAnalisi(analisi);
    NascitaDopoControllo(analisi);

    if (analisi.valido) {
        ImpostaStato(Stato::Valido);
        ComandiStampa(true);
        ComandiCopia(true);
        ComandiCopiaImmagine(true);
        ComandiArchivio(false);
    } else {
        ImpostaStato(Stato::NonValido);
    }
    if (!m_tabelle.comuni.Vuota())
        DisponibilitaDettagli(m_tabelle.comuni.Riga(RigaCorrente()).Variazione());
    else
        DisponibilitaDettagli(' ');
    edmCodiceFiscale->setFrame(false);
    edmCodiceFiscale->setReadOnly(true);
    edmCodiceFiscale->setCursor(Qt::ArrowCursor);
    MostraTesserino();
    for (QWidget *w :
         {static_cast<QWidget *>(btnControlla), static_cast<QWidget *>(btnRinunciaCont),
          static_cast<QWidget *>(btnNuovo), static_cast<QWidget *>(btnCalcola)})
        Acceso(w, false);
    ComandiArchivio(false);
    Acceso(btnContinuaCont, true);
    btnContinuaCont->setFocus();
}

void TfrmMain::mnuCalcolaCFClick()
{
    PulisciCampi();
    m_richiamato = false;
    ImpostaStato(Stato::Calcolo);
}

void TfrmMain::mnuControllaCFClick()
{
    PulisciCampi();
    m_richiamato = false;
    ImpostaStato(Stato::Controllo);
}

void TfrmMain::btnNuovoClick()
{
    if (btnCalcola->isEnabled())
        mnuCalcolaCFClick();
    else
        mnuControllaCFClick();
}

void TfrmMain::btnRinunciaContClick()
{
    mnuCalcolaCFClick();
}

void TfrmMain::btnContinuaCalcClick()
{
    lblCodFisc->setText(QString(43, QLatin1Char(' ')));
    CancellaDatiTesserino();
    if (!spbNonValido->isHidden())
        PulisciCampi();
    ImpostaStato(Stato::Calcolo);
    if (m_luogoScelto && !m_tabelle.comuni.Vuota())
        DisponibilitaDettagli(m_tabelle.comuni.Riga(RigaCorrente()).Variazione());
}

void TfrmMain::btnContinuaContClick()
{
    CancellaDatiTesserino();
    ImpostaStato(Stato::Controllo);
    if (!TestoCodice().trimmed().isEmpty())
        edmCodiceFiscale->deselect();
}

// --- Other commands ---

void TfrmMain::RipristinaStatoLavoro()
{
    pnlJobState->setText(m_statoLavoroSalvato);
    AggiornaColoreStato();
}

void TfrmMain::mnuCheckPIVAClick()
{
    ImpostaStato(Stato::PromptPartitaIVA);
    const DatiInpBox risposta = MostraInpBox(this, DatiInpBoxPerModo(ModoInpBox::Iva, QString()));
    update();
    if (!risposta.ok) {
        RipristinaStatoLavoro();
        return;
    }
    const EsitoPartitaIVA esito = ControllaPartitaIVA(AWin(risposta.valore));
    if (esito != EsitoPartitaIVA::Corretta)
        RipristinaStatoLavoro();
    MostraEccezione(EMyException(DaWin(TestoEsitoPartitaIVA(esito))));
}

void TfrmMain::mnuAnnoEmissioneClick()
{
    ImpostaStato(Stato::PromptAnno);
    const DatiInpBox risposta =
        MostraInpBox(this, DatiInpBoxPerModo(ModoInpBox::Anno, lblAnnoCard->text()));
    update();
    if (!risposta.ok) {
        RipristinaStatoLavoro();
        return;
    }
    const QString rifilato = risposta.valore.trimmed();
    if (!SoloCifre(AWin(rifilato))) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Anno di emissione non valido"));
        return;
    }
    // The text as typed is read as a number: leading blanks are skipped, anything after the
    // digits is a conversion error.
    QString senzaBlanchiIniziali = risposta.valore;
    while (senzaBlanchiIniziali.startsWith(QLatin1Char(' ')))
        senzaBlanchiIniziali.remove(0, 1);
    const bool numero =
        !senzaBlanchiIniziali.isEmpty() &&
        std::all_of(senzaBlanchiIniziali.begin(), senzaBlanchiIniziali.end(),
                    [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    const int anno = numero ? senzaBlanchiIniziali.toInt() : 0;
    if (!numero) {
        MostraEccezione(EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(risposta.valore)));
        return;
    }
    if (anno < 1976) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Anno di emissione non consentito"));
        return;
    }
    lblAnnoCard->setText(risposta.valore);
    DisegnaPiede();
    RipristinaStatoLavoro();
}

void TfrmMain::mnuPreferenzeClick()
{
    if (!m_frmPreferenze) {
        m_frmPreferenze = new TfrmPreferenze(this);
        connect(m_frmPreferenze, &TfrmPreferenze::TesserinoCambiato, this,
                Comando(this, &TfrmMain::AggiornaImmagineTesserino));
        // The window's help button opens its own topic of the help.
        connect(m_frmPreferenze, &TfrmPreferenze::AiutoRichiesto, this,
                Comando(this, &TfrmMain::ApriHelp));
    }
    m_frmPreferenze->Imposta(m_impostazioni);
    m_frmPreferenze->ImpostaTesserino(
        &m_tesserino,
        [this] {
            // Only a card on show (a result, with its Continua button) has data to repaint;
            // otherwise the hidden fields may still hold an earlier code's data.
            const bool inMostra = (btnContinuaCalc->isEnabled() && !btnContinuaCalc->isHidden()) ||
                                  (btnContinuaCont->isEnabled() && !btnContinuaCont->isHidden());
            return inMostra ? DatiCampi() : DatiTesserino{};
        },
        m_metriche, m_classe);
    m_frmPreferenze->exec();
    // The window hands back the settings whatever the outcome; they hold for the rest of
    // the run.
    m_impostazioni = m_frmPreferenze->Impostazioni();
    ApplicaColoreCodice();
    AggiornaImmagineTesserino();
    if (btnContinuaCalc->isEnabled() && !btnContinuaCalc->isHidden())
        btnContinuaCalc->setFocus();
    else if (btnContinuaCont->isEnabled() && !btnContinuaCont->isHidden())
        btnContinuaCont->setFocus();
}

void TfrmMain::spbTipClick()
{
    mnuPreferenze->trigger();
}

void TfrmMain::mnuCopiaClick()
{
    // The code on show without its three blanks, as the only line of the hidden memo, which
    // is what goes on the clipboard.
    const QString codice = CodiceEtichetta();
    memClipBoard->clear();
    memClipBoard->setPlainText(codice);
    QGuiApplication::clipboard()->setText(codice + QStringLiteral("\r\n"));
    if (m_impostazioni.MessaggioDopoCopia())
        MostraMessageBox(this, QMessageBox::Information,
                         QStringLiteral("Velmora - Copia Codice Fiscale"),
                         QStringLiteral("Il Codice Fiscale è stato copiato negli Appunti o "
                                        "ClipBoard.\r\nE' ora disponibile per essere "
                                        "\"incollato\" in Applicazioni\r\nche supportano il "
                                        "formato testo. (Es. Notepad, MS Word, MS Excel etc.)"));
}

void TfrmMain::mnuCopiaImmagineClick()
{
    mnuIncolla->setEnabled(false);
    popIncolla->setEnabled(false);
    // A bitmap with its palette: the card in 256 colours.
    QGuiApplication::clipboard()->setImage(
        m_immagineTesserino.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither));
    if (m_impostazioni.MessaggioDopoCopia())
        MostraMessageBox(this, QMessageBox::Information,
                         QStringLiteral("Velmora - Copia Immagine Tesserino"),
                         QStringLiteral("Il tesserino è stato copiato negli Appunti o "
                                        "ClipBoard.\r\nE' ora disponibile per essere "
                                        "\"incollato\" in Applicazioni \r\nche supportano il "
                                        "formato grafico. (Es. MS Word, MS Excel etc..)"));
}

void TfrmMain::mnuIncollaClick()
{
    // The field's own masked insertion fits the text into the 16 positions in order. Blanks
    // and line breaks around a code copied from a table cell or a mail are left out: a
    // leading blank would take the first position and shift the whole code.
    ScriviCampoCodice(QString());
    edmCodiceFiscale->insert(QGuiApplication::clipboard()->text().trimmed());
}

void TfrmMain::mnuStampaCFClick()
{
    ImpostaStato(Stato::PromptStampa);
    const DatiInpBox risposta =
        MostraInpBox(this, DatiInpBoxPerModo(ModoInpBox::Percentuale,
                                             LeggiImpostazione(Impostazione::PercPrint)));
    update();
    if (!risposta.ok) {
        RipristinaStatoLavoro();
        return;
    }
    const QString testo = risposta.valore.section(QLatin1Char('%'), 0, 0).trimmed().left(255);
    if (!SoloCifre(AWin(testo))) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Percentuale di stampa non consentita."));
        return;
    }
    const int percentuale = testo.toInt();
    if (LeggiImpostazione(Impostazione::PercPrint) != testo + QLatin1Char('%'))
        ScriviImpostazione(Impostazione::PercPrint, testo + QLatin1Char('%'));
    if (!StampantePresente()) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Nessuna stampante installata!"));
        return;
    }
    pnlJobState->setText(pnlJobState->text() + QStringLiteral(" in corso...."));
    QPrinter &stampante = Stampante();
    stampante.setDocName(QStringLiteral("Velmora Codice Fiscale"));
    // A failed job is reported and leaves the status panel " in corso....".
    QPainter pittore;
    if (!pittore.begin(&stampante)) {
        MostraEccezione(std::runtime_error("La stampante non ha accettato il lavoro di stampa."));
        return;
    }
    DisegnaSuPagina(pittore, percentuale);
    if (!pittore.end()) {
        MostraEccezione(std::runtime_error("Il lavoro di stampa non è stato completato."));
        return;
    }
    if (const QString rifiuto = RifiutoDelSistemaDiStampa(stampante); !rifiuto.isEmpty()) {
        MostraEccezione(std::runtime_error(
            QStringLiteral("La stampante non ha accettato il lavoro di stampa: %1")
                .arg(rifiuto)
                .toStdString()));
        return;
    }
    RipristinaStatoLavoro();
}

void TfrmMain::mnuImpostaStampanteClick()
{
    if (!StampantePresente()) {
        MostraEccezione(EMyException("Nessuna stampante installata!"));
        return;
    }
    QPrintDialog scelta(&Stampante(), this);
    scelta.setWindowTitle(QStringLiteral("Imposta Stampante"));
    // The dialog only chooses and sets up the printer: its confirming button does not print.
    if (auto *pulsanti = scelta.findChild<QDialogButtonBox *>())
        if (QPushButton *conferma = pulsanti->button(QDialogButtonBox::Ok))
            conferma->setText(QStringLiteral("OK"));
    scelta.exec();
}

void TfrmMain::DisegnaSuPagina(QPainter &pittore, int percentuale) const
{
    // The card is drawn on the page as it is drawn on the screen, scaled to its rectangle:
    // the texts go to the printer as texts in their fonts, the picture whole.
    const QPaintDevice *pagina = pittore.device();
    const QRect rettangolo =
        RettangoloStampa(pagina->logicalDpiX(), pagina->logicalDpiY(), percentuale);
    pittore.save();
    pittore.translate(rettangolo.topLeft());
    pittore.scale(double(rettangolo.width()) / LarghezzaTesserino,
                  double(rettangolo.height()) / AltezzaTesserino);
    m_tesserino.Disegna(pittore);
    pittore.restore();
}

void TfrmMain::Esporta(const QString &titolo, const QString &filtro, const QString &suffisso,
                       const std::function<QString(QIODevice &)> &scrivi)
{
    // Proposed: the code as the file name, in the user's documents (or home, when there is
    // no documents folder).
    QString nome = lblCodFisc->text().remove(QLatin1Char(' '));
    if (nome.isEmpty())
        nome = QStringLiteral("Tesserino");
    QString cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (cartella.isEmpty() || !QDir(cartella).exists())
        cartella = QDir::homePath();
    const QString file = ChiediFileDaSalvare(
        this,
        {titolo, QDir(cartella).filePath(nome + QLatin1Char('.') + suffisso), filtro, suffisso});
    if (file.isEmpty())
        return;

    // Written beside the target and renamed over it once complete: an existing file is either
    // replaced whole or left as it was.
    QSaveFile uscita(file);
    QString motivo;
    if (!uscita.open(QIODevice::WriteOnly)) {
        motivo = uscita.errorString();
    } else if (motivo = scrivi(uscita); !motivo.isEmpty()) {
        uscita.cancelWriting();
    } else if (!uscita.commit()) {
        motivo = uscita.errorString();
    }
    // A folder that is missing or not writable is the user's to mend, not a fault to report.
    if (!motivo.isEmpty())
        MostraMessageBox(this, QMessageBox::Warning, titolo,
                         QStringLiteral("Impossibile scrivere il file %1:\n%2").arg(file, motivo));
}

void TfrmMain::mnuEsportaPDFClick()
{
    Esporta(QStringLiteral("Velmora - Esporta PDF"), QStringLiteral("Documenti PDF (*.pdf)"),
            QStringLiteral("pdf"), [this](QIODevice &uscita) {
                // The page, its margins and the resolution of the printer the print command
                // would use, so that the file matches a print at 100 %.
                QPrinter &stampante = Stampante();
                QPdfWriter pdf(&uscita);
                pdf.setTitle(QStringLiteral("Velmora Codice Fiscale"));
                pdf.setCreator(TitoloApplicazione);
                pdf.setPageLayout(stampante.pageLayout());
                pdf.setResolution(stampante.resolution());
                QPainter pittore;
                if (!pittore.begin(&pdf))
                    return QStringLiteral("il documento PDF non è stato composto");
                DisegnaSuPagina(pittore, 100);
                return pittore.end() ? QString()
                                     : QStringLiteral("il documento PDF non è stato composto");
            });
}

void TfrmMain::mnuSalvaImmagineClick()
{
    Esporta(QStringLiteral("Velmora - Salva immagine"), QStringLiteral("Immagini PNG (*.png)"),
            QStringLiteral("png"), [this](QIODevice &uscita) {
                return m_immagineTesserino.save(&uscita, "PNG")
                           ? QString()
                           : QStringLiteral("l'immagine non è stata scritta");
            });
}

bool TfrmMain::StampantePresente() const
{
    return m_ambiente.stampantiInstallate ? m_ambiente.stampantiInstallate()
                                          : !QPrinterInfo::availablePrinterNames().isEmpty();
}

QPrinter &TfrmMain::Stampante()
{
    if (!m_stampante)
        m_stampante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The page's origin is the corner of the area the printer can print on: no margin of
    // the toolkit's own beyond the printer's.
    const QPageLayout pagina = m_stampante->pageLayout();
    if (pagina.margins() != pagina.minimumMargins())
        m_stampante->setPageMargins(pagina.minimumMargins(), pagina.units());
    return *m_stampante;
}

QRect RettangoloStampa(int dpiX, int dpiY, int percentuale)
{
    // Every picture pixel is kx by ky printer dots at 100 %, with kx and ky the printer's
    // resolution in whole multiples of 96 dots per inch.
    const int kx = dpiX / 96;
    const int ky = dpiY / 96;
    const double rapporto = 100.0 / percentuale;
    return QRect(0, 0, static_cast<int>(LarghezzaTesserino * kx / rapporto),
                 static_cast<int>(AltezzaTesserino * ky / rapporto));
}

void TfrmMain::mnuMusicClick()
{
    // The menu item has already flipped its own check mark (the tool button triggers it).
    const bool acceso = mnuMusic->isChecked();
    spbMusic->setToolTip(acceso ? QStringLiteral("Disattiva sottofondo musicale")
                                : QStringLiteral("Attiva sottofondo musicale"));
    if (!acceso) {
        m_musica->Spegni();
        return;
    }
    // A failure is reported here, once; the check mark stays, and the clock tick stays
    // quiet until the music is switched on again.
    if (const ErroreMusica errore = m_musica->Accendi())
        MostraEccezione(EMyException(QString::fromStdString(*errore)));
}

void TfrmMain::mnuHelpClick()
{
    ApriHelp();
}

void TfrmMain::ApriHelp(const QString &argomento)
{
    if (!m_frmHelp) {
        m_frmHelp = new TfrmHelp(m_cartellaHelp, this);
        // Beside the main window, inside the screen with its title bar and borders, which the
        // window manager has not drawn yet: they are taken as wide as the main window's.
        const QSize cornice = frameGeometry().size() - size();
        QPoint posto = pos() + QPoint(40, 40);
        if (const QScreen *schermo = screen())
            posto = PostoNellArea(posto, m_frmHelp->size() + cornice, schermo->availableGeometry());
        m_frmHelp->move(posto);
    }
    // Opened from a modal window (the preferences, the differentiated codes), the help must
    // take input too: it becomes modal above it until closed.
    const Qt::WindowModality modalita =
        QApplication::activeModalWidget() && QApplication::activeModalWidget() != m_frmHelp
            ? Qt::ApplicationModal
            : Qt::NonModal;
    if (m_frmHelp->windowModality() != modalita) {
        m_frmHelp->hide();
        m_frmHelp->setWindowModality(modalita);
    }
    const QString errore =
        argomento.isEmpty() ? m_frmHelp->ApriIndice() : m_frmHelp->ApriArgomento(argomento);
    if (!errore.isEmpty())
        MostraEccezione(EMyException(errore));
}

void TfrmMain::mnuWebSiteClick()
{
    ApriCollegamento(IndirizzoCollegamento(Collegamento::Sito, m_versione));
}

void TfrmMain::mnuMailBoxClick()
{
    ApriCollegamento(IndirizzoCollegamento(Collegamento::Messaggio, m_versione));
}

void TfrmMain::mnuMailingListIscrClick()
{
    ApriCollegamento(IndirizzoCollegamento(Collegamento::Iscrizione, m_versione));
}

void TfrmMain::mnuMailingListCancClick()
{
    ApriCollegamento(IndirizzoCollegamento(Collegamento::Cancellazione, m_versione));
}

void TfrmMain::mnuAboutClick()
{
    m_frmAbout->Mostra(this);
}

void TfrmMain::mnuBannersClick()
{
    const bool mostra = LeggiImpostazione(Impostazione::ShowBanners) == QLatin1String("0");
    ScriviImpostazione(Impostazione::ShowBanners,
                       mostra ? QStringLiteral("1") : QStringLiteral("0"));
    mnuBanners->setChecked(mostra);
    if (mostra) {
        m_banner.Costruisci(m_cartellaBanner);
        pnlBanners->show();
        pnlPulsanti->show();
        MostraFrameBanner();
    } else {
        pnlBanners->hide();
        pnlPulsanti->hide();
    }
}

// --- Banners and clock ---

void TfrmMain::MostraFrameBanner()
{
    if (!m_bannerAttivi || m_banner.Conteggio() == 0)
        return;
    m_banner.SaltaPostiLiberi();
    const FrameBanner &frame = m_banner.Corrente();
    // A picture that cannot be shown leaves the previous one; the due time is not renewed,
    // so the next tick already moves on.
    const std::optional<TColore> colore = ColoreDaTesto(frame.colore);
    if (!colore)
        return;
    QPalette p = pnlBanners->palette();
    p.setColor(QPalette::Window, QColorDaColore(*colore));
    pnlBanners->setPalette(p);
    const EsitoGif gif = CaricaGif(frame.immagine);
    if (gif.immagine.isNull())
        return;
    imgBanners->setPixmap(QPixmap::fromImage(gif.immagine));
    imgBanners->setToolTip(frame.hint);
    bool numero = false;
    const int secondi = frame.secondi.toInt(&numero);
    if (!numero)
        return;
    m_banner.prossimo = GiornoEOra() + secondi / 86400.0;
}

double TfrmMain::GiornoEOra() const
{
    // The time of day alone would start again from 0 at midnight and never reach a frame
    // due just after it.
    const QDateTime adesso = Adesso();
    return static_cast<double>(adesso.date().toJulianDay()) +
           adesso.time().msecsSinceStartOfDay() / 86'400'000.0;
}

void TfrmMain::imgBannersClick()
{
    if (m_banner.Conteggio() > 0 && !m_banner.Corrente().link.isEmpty())
        ApriCollegamento(m_banner.Corrente().link);
}

void TfrmMain::spbPrevClick()
{
    m_banner.Indietro();
    MostraFrameBanner();
}

void TfrmMain::spbNextClick()
{
    m_banner.Avanti();
    MostraFrameBanner();
}

void TfrmMain::OnTimerNow()
{
    if (m_bannerAttivi && GiornoEOra() >= m_banner.prossimo) {
        m_banner.AvanzaUnPosto();
        MostraFrameBanner();
    }
    // A read-only code field (a check on show) takes no paste.
    ComandiIncolla(edmCodiceFiscale->hasFocus() && !edmCodiceFiscale->isReadOnly() &&
                   ClipboardHaTesto());
    pnlNow->setText(QStringLiteral(" ") +
                    Adesso().toString(QStringLiteral("dd/MM/yyyy - hh:mm  ")));
    if (m_frmAbout->isVisible())
        m_frmAbout->Scorri();
    if (mnuMusic->isChecked())
        m_musica->Mantieni();
}
