#pragma once

// The main window: the whole working surface of the program.
//
// Flow of a job:
//   entry fields (surname, name, sex, date, place with its locality list)
//     -> engine (Calcola for a computation, AnalizzaCF for a check)
//     -> report lines (kept for the details window) and the refusal messages (MostraEccezione)
//     -> ImpostaStato (the one place that rearranges the window for a job)
//     -> card (the data painted on the card picture, the entry fields hidden).
// The place field completes against the municipality table on every change (Completa); the
// list's current row is the chosen place.
//
// The window's code is in four files: UMain.cpp builds it (controls, menus, tool bars,
// connections, start-up), UMainStato.cpp holds its state and flow (ImpostaStato, the card,
// the fields and the place list), UMainComandi.cpp its commands, UMainRisultato.cpp the
// commands on a result (differentiated codes, details, notice, validity messages). The entry
// field and the locality list's model are units of their own (TCampo, ModelloComuni).

#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "Banner.h"
#include "Impostazioni.h"
#include "LettoreMidi.h"
#include "ModelloComuni.h"
#include "TCampo.h"
#include "TabellaLocalita.h"
#include "Tesserino.h"

class QAction;
class QFrame;
class QIODevice;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class QListWidget;
class TfrmAbout;
class TfrmDatiAggiornati;
class TfrmDettagli;
class TfrmHelp;
class TfrmOmocodia;
class TfrmPreferenze;
class QPainter;
class TfrmStore;
class TfrmCorrispondenza;
class TfrmElenco;
struct RichiamoElenco;
class Sottofondo;
struct RisultatoAnalisi;
struct EsitoCalcolo;
class QPrinter;

// The application title; the window caption and the version text come from it.
inline const QString TitoloApplicazione = QStringLiteral("Velmora 5.00");

// What the main window takes from outside: where the program and its data live, the settings
// store and the clock. Tests hand in a temporary data directory, a temporary store and a
// fixed clock; the program leaves them empty.
struct AmbienteMain
{
    QString cartellaProgramma; // empty: the program's files (CartellaRisorse)
    QString cartellaDati;      // empty: cartellaProgramma + "/data"
    // The per-user data set kept current from the register; empty: the program's own
    // (CartellaDatiUtente), or none at all when `cartellaDati` is given.
    QString cartellaDatiUtente;
    QString cartellaBanner;                    // empty: cartellaProgramma + "/Banners"
    QString fileImpostazioni;                  // empty: the program's own settings store
    std::function<QDateTime()> orologio;       // empty: the system clock
    std::function<bool()> stampantiInstallate; // empty: asks the system for its printers
    QString cartellaHelp;                      // empty: cartellaProgramma + "/help"
    UscitaAudio uscitaAudio;                   // empty: the desktop's audio
};

// Where the print command draws the card on the page: at the top left, each picture pixel
// (dpi / 96) printer dots wide and high at 100 %, scaled by `percentuale`.
QRect RettangoloStampa(int dpiX, int dpiY, int percentuale);

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    enum class Stato {
        Calcolo,          // compute mode
        Controllo,        // check mode
        RisultatoCalcolo, // computed result on the card
        PromptPartitaIVA, // input box prepared for the VAT number
        PromptStampa,     // input box prepared for the print percentage
        PromptAnno,       // input box prepared for the year of issue
        NonValido,        // invalid mark
        Valido,           // valid mark
    };
    enum class Lavoro { Nessuno, Calcolo, Controllo };
    enum class ScopoInput { PartitaIVA, PercentualeStampa, AnnoEmissione };

    explicit TfrmMain(const AmbienteMain &ambiente = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    void ImpostaStato(Stato stato);
    void PulisciCampi();

    // Commands (each runs to its end; a refused input is shown by the exception report).
    void btnCalcolaClick();
    void btnControllaClick();
    void btnNuovoClick();
    void btnRinunciaContClick();
    void btnContinuaCalcClick();
    void btnContinuaContClick();
    void btnOmocodiaClick();
    void mnuCalcolaCFClick();
    void mnuControllaCFClick();
    void mnuCopiaClick();
    void mnuCopiaImmagineClick();
    void mnuIncollaClick();
    void mnuAnnoEmissioneClick();
    void mnuStampaCFClick();
    void mnuImpostaStampanteClick();
    // The card as a file, for a user without a printer: a PDF page laid out as a 100 % print,
    // or the picture itself as PNG, each written whole or not at all.
    void mnuEsportaPDFClick();
    void mnuSalvaImmagineClick();
    void mnuEsciClick();
    void mnuVediClick();
    void mnuSalvaClick();
    void mnuCheckPIVAClick();
    // After a check: whether the code belongs to a person typed in a small dialog.
    void mnuCorrispondenzaClick();
    // The list window, created on first use.
    void mnuElencoClick();
    void mnuPreferenzeClick();
    // Updates the locality data from the register's files chosen by the user, shows what
    // changed and reloads the tables.
    void mnuAggiornaDatiClick();
    void mnuMusicClick();
    void mnuHelpClick();
    void mnuWebSiteClick();
    void mnuMailBoxClick();
    void mnuMailingListIscrClick();
    void mnuMailingListCancClick();
    void mnuAboutClick();
    void mnuBannersClick();
    void spbTipClick();
    void spbbtnDettagliClick();
    void spbAvvisoClick();
    void spbValidoClick();
    void spbNonValidoClick();
    void spbPrevClick();
    void imgBannersClick();
    void spbNextClick();

    // Field and list events.
    void edtSessoChange();
    void edtSessoEnter();
    void ClickOnEdit(QWidget *sorgente);
    void edtLuogoDiNascitaEnter();
    void edtLuogoDiNascitaChange();
    void edtLuogoDiNascitaKeyDown();
    void edtLuogoDiNascitaDblClick();
    void edmDataNascitaEnter();
    void edmCodiceFiscaleChange();
    void stgLCLTEnter();
    void stgLCLTExit();
    void stgLCLTDblClick();
    void OnTimerNow();
    void FormActivate();

    // Opens the help window at the page of `argomento` ("PREFERENZE", "OMOCODIA"), or at the
    // contents when it is empty. Missing help pages are reported by the exception report.
    void ApriHelp(const QString &argomento = QString());

    // The place-field operations shared with the commands.
    void MostraLista();
    void NascondiLista();
    void ConfermaRigaCorrente();
    void DisponibilitaDettagli(char flag);
    // Selects the first row whose trimmed name and province are the given ones (the archive
    // recall): place field, province, current row, details rule. False when there is none.
    bool SelezionaLocalita(const QString &nome, const QString &provincia);
    // Hides the six personal-data fields and paints them and the code on the card.
    void MostraTesserino();

    // A person of the archive list, as the archive window's item holds it.
    struct DatiRichiamo
    {
        QString codice;
        // Taken from the stored fields rather than split from the caption at its first two
        // blanks, so that a name holding two blanks in a row comes back whole.
        QString cognome;
        QString nome;
        QString sesso;
        QString luogo;
        QString provincia;
        QString data;
    };
    // The archive recall: the fields take the person, the code is analysed, and with
    // `tesserino` the card is drawn and the window shows the computed result; without it
    // only the data are filled in.
    void RichiamaDaArchivio(const DatiRichiamo &dati, bool tesserino);
    // A row of the list window: a person with a code as the archive's recall with the card,
    // a person alone as the recall of the data, a code alone checked in check mode.
    void RichiamaDaElenco(const RichiamoElenco &richiamo);
    TfrmCorrispondenza *FinestraCorrispondenza() const { return m_frmCorrispondenza; }
    TfrmElenco *FinestraElenco() const { return m_frmElenco; }
    // Hides the locality list when it is enabled (the end of every recall).
    void NascondiListaAttiva();
    // The archive window, created on first use over the archive file.
    TfrmStore *Store();
    QString FileArchivio() const { return m_fileArchivio; }

    // What the other windows and the tests read.
    bool LuogoScelto() const { return m_luogoScelto; }
    bool DettagliDisponibili() const { return m_dettagliDisponibili; }
    bool LuogoNoto() const { return m_luogoNoto; }
    bool InfoLuogoInSospeso() const { return m_infoLuogoInSospeso; }
    bool Richiamato() const { return m_richiamato; }
    void ImpostaRichiamato(bool richiamato) { m_richiamato = richiamato; }
    int Sostituzioni() const { return m_sostituzioni; }
    Lavoro UltimoLavoro() const { return m_ultimoLavoro; }
    Stato StatoCorrente() const { return m_stato; }
    ScopoInput Scopo() const { return m_scopoInput; }
    const QStringList &Dettagli() const { return m_dettagli; }
    // What the details add about the place at the date of birth (empty: nothing to say), and
    // the warning of a computation whose place did not exist then (empty: none).
    const QStringList &RigheNascita() const { return m_righeNascita; }
    const QString &AvvisoNascita() const { return m_avvisoNascita; }
    // The status text of the details window for the current job.
    const QString &EtichettaDettagli() const { return m_lblDettagli; }
    // The card as a 338 x 216 picture, as it is copied and saved.
    const QImage &Tesserino() const { return m_immagineTesserino; }
    // The card as drawn: what each of its places holds.
    const StatoTesserino &StatoCarta() const { return m_tesserino; }
    const TabelleLocalita &Tabelle() const { return m_tabelle; }
    int RigaCorrente() const;
    // The 16 positions of the code field, a blank for each position not yet filled.
    QString TestoCodice() const;
    // The 16 positions of the code on show in the code label (display form, one blank
    // between its groups of 3, 3, 5 and 5).
    QString CodiceEtichetta() const;
    // The date field as shown: day/month/year with "/" and blanks for unfilled positions.
    QString TestoData() const;
    // The error met while loading the locality tables at start-up (empty when none).
    QString ErroreCaricamento() const { return m_erroreCaricamento; }
    QString CartellaDati() const { return m_cartellaDati; }
    // The folder the locality tables were loaded from (the installed data or a per-user set).
    QString CartellaTabelle() const { return m_cartellaTabelle; }
    // The summary window of the last update (null before the first).
    TfrmDatiAggiornati *FinestraDatiAggiornati() const { return m_frmDatiAggiornati; }
    QString CartellaBanner() const { return m_cartellaBanner; }
    // The settings read at start-up, as the preferences window last left them.
    const ImpostazioniInMemoria &Impostazioni() const { return m_impostazioni; }
    // The about window (created with the main window), the help window (created by the first
    // help command; null before) and the background music.
    TfrmAbout *FinestraAbout() const { return m_frmAbout; }
    TfrmHelp *FinestraHelp() const { return m_frmHelp; }
    const Sottofondo &Musica() const { return *m_musica; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *event) override;

private:
    void FormCreate();
    void CreaControlli();
    void CreaMenu();
    void CreaBarre();
    void Collega();
    void CaricaImpostazioni();
    // Chooses the data folder and loads the tables from it, afresh.
    void CaricaTabelle();
    // Loads the tables again after an update, keeping the chosen place where it still is.
    void RicaricaTabelle();
    void CreaFinestreRisultato();
    // Writes what an analysis leaves behind into the window: the details lines and flags,
    // the decoded fields, the list's current row and the code label.
    void ApplicaAnalisi(const RisultatoAnalisi &analisi);
    // Appends the place information of the list's current row to the details lines (after a
    // check's report, once) or puts it in their place. False when the history file cannot
    // be read: the error has been reported and the lines are as they were.
    bool AggiungiInformazioniLuogo();
    // The place at the date of birth (UMainNascita.cpp). After a check: the lines the details
    // add after the place information. After a computation: the warning, in the status bar
    // in the warning colour and in the details list. Both forget what an earlier job left.
    void NascitaDopoControllo(const RisultatoAnalisi &analisi);
    void NascitaDopoCalcolo(const EsitoCalcolo &esito, const std::string &sigla);
    void DimenticaNascita();
    // Loads the periods of the place codes the first time they are needed; a file that cannot
    // be read is reported once, and the history then knows no era.
    void CaricaPeriodi();
    // The status bar's colour for its text: red for the warning, blue for a job.
    void AggiornaColoreStato();
    // Appends the lines about the place at the date of birth to the details lines: once
    // after a check's report, every time where the list is rebuilt on each use.
    void AggiungiRigheNascita();
    void InstallaBanner();
    void MostraFrameBanner();
    double GiornoEOra() const;
    DatiTesserino DatiCampi() const;

    // Command groups, each switched as a whole.
    void ComandiStampa(bool attivi);
    void ComandiCopia(bool attivi);
    void ComandiCopiaImmagine(bool attivi);
    void ComandiIncolla(bool attivi);
    void ComandiSalva(bool attivi);
    void ComandiArchivio(bool attivi);
    void ComandiDettagli(bool attivi);
    void PannelloValidita(bool attivo);
    static void Acceso(QWidget *controllo, bool acceso);

    void CancellaDatiTesserino();
    void AggiornaImmagineTesserino();
    void DisegnaPiede();
    void ApplicaColoreCodice();
    void ImpostaRigaCorrente(int riga);
    void ApplicaStatoLuogo(const QString &testo, const QString &provincia, int riga,
                           bool cursoreAllaFine);
    bool ClipboardHaTesto() const;
    QDateTime Adesso() const;
    void ScriviCampoData(const QString &testo);
    void ScriviCampoCodice(const QString &codice);
    void SalvaStatoLavoro(const QString &testo);
    void RipristinaStatoLavoro();
    bool StampantePresente() const;
    QPrinter &Stampante();
    // Draws the card at the top left of the painter's page as a print at `percentuale` does.
    void DisegnaSuPagina(QPainter &pittore, int percentuale) const;
    // An export: asks for the file through the save dialog, then writes it whole through
    // `scrivi`, which returns why it failed (empty when done); a failure is shown to the user.
    void Esporta(const QString &titolo, const QString &filtro, const QString &suffisso,
                 const std::function<QString(QIODevice &)> &scrivi);

    AmbienteMain m_ambiente;
    QString m_cartellaProgramma;
    QString m_cartellaDati;
    QString m_cartellaBanner;
    QString m_fileArchivio;
    QString m_cartellaHelp;
    QString m_versione;
    QString m_erroreCaricamento;
    QString m_cartellaTabelle;

    TabelleLocalita m_tabelle;
    ModelloComuni *m_modello = nullptr;
    StatoTesserino m_tesserino;
    QImage m_immagineTesserino; // the card at one picture pixel per card pixel
    ClasseRisoluzione m_classe = ClasseRisoluzione::Normale;
    MetricheTestoUtente m_metriche;
    bool m_erroreBannerMostrato = false;
    bool m_erroreCaricamentoMostrato = false;
    bool m_cursoreSplashTolto = false;
    bool m_schermoSeguito = false; // the card follows the window's screen
    Banner m_banner;

    // Settings held in memory after the start-up load.
    ImpostazioniInMemoria m_impostazioni;
    TfrmPreferenze *m_frmPreferenze = nullptr;
    TfrmStore *m_frmStore = nullptr;
    TfrmOmocodia *m_frmOmocodia = nullptr;
    TfrmDettagli *m_frmDettagli = nullptr;
    TfrmCorrispondenza *m_frmCorrispondenza = nullptr;
    TfrmElenco *m_frmElenco = nullptr;
    std::unique_ptr<QPrinter> m_stampante; // the printer and settings chosen for this run

    // Workflow.
    Stato m_stato = Stato::Calcolo;
    Lavoro m_ultimoLavoro = Lavoro::Nessuno;
    ScopoInput m_scopoInput = ScopoInput::PartitaIVA;
    QString m_statoLavoroSalvato;
    bool m_luogoScelto = false;
    bool m_luogoNoto = true;
    bool m_infoLuogoInSospeso = true;
    bool m_dettagliDisponibili = false;
    bool m_richiamato = false;
    bool m_grigliaEntrata = false;
    bool m_rigaToccata = false; // a row of the list was clicked or moved to since it took the focus
    bool m_inCompletamento = false;
    bool m_bannerAttivi = true;
    TfrmAbout *m_frmAbout = nullptr;
    TfrmDatiAggiornati *m_frmDatiAggiornati = nullptr;
    TfrmHelp *m_frmHelp = nullptr;
    std::unique_ptr<Sottofondo> m_musica;
    int m_sostituzioni = 0;
    QStringList m_dettagli;
    QStringList m_righeNascita;
    bool m_nascitaInSospeso = false;
    QString m_avvisoNascita;
    bool m_periodiCaricati = false;
    QString m_lblDettagli;
    QString m_titoloDettagli = QStringLiteral("  Velmora - Dettagli");

    // Controls.
    QWidget *m_client = nullptr;
    QMenuBar *mnuMain = nullptr;
    QMenu *popMenu = nullptr;
    QLabel *imgCardCF = nullptr;
    QLabel *imgNonValido = nullptr;
    QLabel *imgVelmora = nullptr;
    QLabel *lblVelmora = nullptr;
    QLabel *lblVelmoraWebSite = nullptr;
    QLabel *imgVelmoraPlus = nullptr;
    TCampo *edmCodiceFiscale = nullptr;
    TCampo *edtCognome = nullptr;
    TCampo *edtNome = nullptr;
    TCampo *edtSesso = nullptr;
    TCampo *edtLuogoDiNascita = nullptr;
    TCampo *edtProvincia = nullptr;
    TCampo *edmDataNascita = nullptr;
    QTableView *stgLCLT = nullptr;
    QListWidget *lsbBordoComune = nullptr;
    QLabel *lblCodFisc = nullptr;
    QLabel *lblAnnoCard = nullptr;
    QPlainTextEdit *memClipBoard = nullptr;

    QPushButton *btnCalcola = nullptr;
    QPushButton *btnControlla = nullptr;
    QPushButton *btnContinuaCalc = nullptr;
    QPushButton *btnContinuaCont = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnOmocodia = nullptr;
    QPushButton *btnVedi = nullptr;
    QPushButton *btnRinunciaCont = nullptr;
    QPushButton *btnSalva = nullptr;
    QToolButton *spbTip = nullptr;

    QFrame *pnlBanners = nullptr;
    QLabel *lblCaricamentoBanner = nullptr;
    QLabel *imgBanners = nullptr;
    QFrame *pnlPulsanti = nullptr;
    QToolButton *spbPrev = nullptr;
    QToolButton *spbNext = nullptr;
    QFrame *pnlAvviso = nullptr;
    QToolButton *spbAvviso = nullptr;
    QFrame *pnlValidoOMeno = nullptr;
    QToolButton *spbValido = nullptr;
    QToolButton *spbNonValido = nullptr;
    QFrame *pnlDettagli = nullptr;
    QToolButton *spbBtnDettagli = nullptr;

    QFrame *pnlToolBar1 = nullptr;
    QFrame *pnlToolBarPlus = nullptr;
    QFrame *pnlToolBar2 = nullptr;
    QToolButton *spbCalcolaCF = nullptr;
    QToolButton *spbControllaCF = nullptr;
    QToolButton *spbDettagli = nullptr;
    QToolButton *spbVedi = nullptr;
    QToolButton *spbSalva = nullptr;
    QToolButton *spbCopia = nullptr;
    QToolButton *spbIncolla = nullptr;
    QToolButton *spbCopiaImmagine = nullptr;
    QToolButton *spbStampaCF = nullptr;
    QToolButton *spbImpostaStampante = nullptr;
    QToolButton *spbPartitaIVA = nullptr;
    QToolButton *spbPreferenze = nullptr;
    QToolButton *spbMusic = nullptr;
    QToolButton *spbWebSite = nullptr;
    QToolButton *spbMailTo = nullptr;
    QToolButton *spbHelp = nullptr;

    QLabel *pnlJobState = nullptr;
    QLabel *pnlNow = nullptr;
    QTimer *timNow = nullptr;

    QAction *mnuCalcolaCF = nullptr;
    QAction *mnuControllaCF = nullptr;
    QAction *mnuCopia = nullptr;
    QAction *mnuCopiaImmagine = nullptr;
    QAction *mnuIncolla = nullptr;
    QAction *mnuAnnoEmissione = nullptr;
    QAction *mnuStampaCF = nullptr;
    QAction *mnuImpostaStampante = nullptr;
    QAction *mnuEsportaPDF = nullptr;
    QAction *mnuSalvaImmagine = nullptr;
    QAction *mnuCorrispondenza = nullptr;
    QAction *mnuElenco = nullptr;
    QAction *mnuEsci = nullptr;
    QAction *mnuArchivio = nullptr;
    QAction *mnuVedi = nullptr;
    QAction *mnuSalva = nullptr;
    QAction *mnuCheckPIVA = nullptr;
    QAction *mnuPreferenze = nullptr;
    QAction *mnuAggiornaDati = nullptr;
    QAction *mnuMusic = nullptr;
    QAction *mnuBanners = nullptr;
    QAction *mnuHelp = nullptr;
    QAction *mnuWebSite = nullptr;
    QAction *mnuMailBox = nullptr;
    QAction *mnuMailingListIscr = nullptr;
    QAction *mnuMailingListCanc = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *popCalcolaCF = nullptr;
    QAction *popControllaCF = nullptr;
    QAction *popCopia = nullptr;
    QAction *popCopiaImmagine = nullptr;
    QAction *popIncolla = nullptr;
    QAction *AnnodiEmissione1 = nullptr;
    QAction *popStampaCF = nullptr;
};
