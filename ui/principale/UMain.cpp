// The main window's construction: controls, menus, tool bars and their connections, the
// start-up steps and the window-wide events.
#include "UMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "AggiornamentoDati.h"
#include "Collegamenti.h"
#include "Colori.h"
#include "Comando.h"
#include "Eccezioni.h"
#include "Impostazioni.h"
#include "Installazione.h"
#include "Melodia.h"
#include "RecordArchivio.h"
#include "Sottofondo.h"
#include "Tasti.h"
#include "TestoWin.h"
#include "UAbout.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UHelp.h"
#include "UMainTesti.h"
#include "UPreferenze.h"
#include "USplash.h"
#include "VerificaDati.h"

namespace {

// Makes an auto-raised tool button, parented to the given widget, at a fixed rectangle in that
// parent's coordinates. An empty glyph name leaves it with no icon. Otherwise the icon is read
// from the ":/main/" resources, so "tip" becomes ":/main/tip.png", shown at 16×16.
QToolButton *NuovoPulsante(QWidget *padre, const char *nome, const QString &hint,
                           const QString &glifo, QRect posizione)
{
    auto *pulsante = new QToolButton(padre);
    pulsante->setObjectName(QLatin1String(nome));
    pulsante->setToolTip(hint);
    pulsante->setAutoRaise(true);
    // With no focus policy, a click on the button does not pull the focus out of the entry field
    // the user is typing in.
    pulsante->setFocusPolicy(Qt::NoFocus);
    if (!glifo.isEmpty()) {
        pulsante->setIcon(QIcon(QStringLiteral(":/main/") + glifo + QStringLiteral(".png")));
        pulsante->setIconSize(QSize(16, 16));
    }
    // The geometry is set last, so the caller's rectangle is what the button ends up with,
    // whatever the icon size.
    pulsante->setGeometry(posizione);
    return pulsante;
}

// Makes a raised panel frame at a fixed rectangle. The tool buttons placed in it are positioned
// relative to the panel, not to the client area.
QFrame *NuovoPannello(QWidget *padre, const char *nome, QRect posizione)
{
    auto *pannello = new QFrame(padre);
    pannello->setObjectName(QLatin1String(nome));
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Raised);
    pannello->setGeometry(posizione);
    return pannello;
}

} // namespace

// --- TfrmMain: construction ---

TfrmMain::TfrmMain(const AmbienteMain &ambiente, QWidget *parent)
    : QMainWindow(parent), m_ambiente(ambiente)
{
    setObjectName(QStringLiteral("frmMain"));
    // The model over the place table comes first because CreaControlli hands it to the stgLCLT
    // view.
    m_modello = new ModelloComuni(m_tabelle.comuni, this);
    // The screen's resolution class must be known before the controls are built, since every font
    // built in CreaControlli scales by it.
    m_classe = ClasseRisoluzioneSchermo();
    CreaControlli();
    CreaMenu();
    CreaBarre();
    // Connections come after the controls, menus and tool bars, because each connect dereferences
    // pointers those three steps fill in.
    Collega();
    CreaFinestreRisultato();
    // FormCreate runs last. It relies on every control, action and connection already existing.
    FormCreate();
    // F1 in a window without a Help button opens the contents of the help.
    InstallaTastiDelProgramma([this] { ApriHelp(); });
}

// Stops the background music before the window's children, the about window that owns the player
// among them, are destroyed with it.
TfrmMain::~TfrmMain()
{
    // The music stops with the program, and the help window closes with the main window.
    if (m_musica)
        m_musica->Spegni();
    if (m_frmHelp)
        m_frmHelp->close();
    // Puts an empty handler in place of the F1 handler from the constructor, which captured this
    // window, so no key press can reach a destroyed window.
    InstallaTastiDelProgramma({});
}

void TfrmMain::CreaControlli()
{
    // The window gets a title, a system menu, minimize and close buttons but no maximize button,
    // matching its fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    // The client area is fixed at 487×329, and every child below is placed by absolute pixel
    // rectangles inside it.
    m_client->setFixedSize(487, 329);
    setCentralWidget(m_client);
    setWindowIcon(QIcon(QStringLiteral(":/main/velmora.png")));

    imgCardCF = new QLabel(m_client);
    imgCardCF->setObjectName(QStringLiteral("imgCardCF"));
    // The card picture sits at (25,34). Its own context-menu request is connected in Collega to
    // the shared pop-up menu.
    imgCardCF->setGeometry(25, 34, LarghezzaTesserino, AltezzaTesserino);
    imgCardCF->setContextMenuPolicy(Qt::CustomContextMenu);

    imgNonValido = new QLabel(m_client);
    imgNonValido->setObjectName(QStringLiteral("imgNonValido"));
    // The stamp shown over an invalid code starts hidden.
    imgNonValido->setPixmap(QPixmap(QStringLiteral(":/main/timbro.png")));
    imgNonValido->setGeometry(105, 110, 180, 70);
    // Mouse events pass through the stamp to the card and fields beneath it, so the stamp never
    // blocks editing.
    imgNonValido->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgNonValido->hide();

    // The product's logo near the card's right edge: a link to the web site.
    imgVelmora = new QLabel(m_client);
    imgVelmora->setObjectName(QStringLiteral("imgVelmora"));
    // The logo is scaled to 28×28 with its aspect ratio kept and smooth filtering.
    imgVelmora->setPixmap(QPixmap(QStringLiteral(":/main/velmora.png"))
                              .scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgVelmora->setGeometry(330, 36, 28, 28);
    imgVelmora->setToolTip(QStringLiteral("Velmora Web Site"));
    // A press on the logo is caught in eventFilter and opens the web site.
    imgVelmora->installEventFilter(this);
    // Beside it, right of the date of birth, the product's name and site in white on teal;
    // a larger logo stays hidden and disabled.
    // Their text is in the card's small font, the one of the user text.
    const QFont piccolo = FontTestoUtente(MetricheTestoUtentePer(m_classe));
    // Builds a centred label in the card's small font, white on teal. The teal shows only because
    // auto-fill paints the palette's Window colour behind the text.
    auto etichettaSito = [this, &piccolo](const char *nome, const QString &testo, QRect posto) {
        auto *etichetta = new QLabel(testo, m_client);
        etichetta->setObjectName(QLatin1String(nome));
        etichetta->setGeometry(posto);
        etichetta->setFont(piccolo);
        etichetta->setAlignment(Qt::AlignCenter);
        etichetta->setAutoFillBackground(true);
        QPalette tavolozza = etichetta->palette();
        tavolozza.setColor(QPalette::Window, QColor(0, 128, 128));
        tavolozza.setColor(QPalette::WindowText, Qt::white);
        etichetta->setPalette(tavolozza);
        return etichetta;
    };
    // The two labels are stacked at y 215 and 226, each 10 pixels high, one pixel apart, in the
    // same 45-pixel column.
    lblVelmora = etichettaSito("lblVelmora", QStringLiteral("Velmora"), {299, 215, 45, 10});
    lblVelmoraWebSite =
        etichettaSito("lblVelmoraWebSite", QStringLiteral("Web Site"), {299, 226, 45, 10});
    imgVelmoraPlus = new QLabel(m_client);
    imgVelmoraPlus->setObjectName(QStringLiteral("imgVelmoraPlus"));
    // The larger logo is drawn from an 88×31 image and placed at (266,70), the same size as its
    // label.
    imgVelmoraPlus->setPixmap(QPixmap::fromImage(LogoVelmora(88, 31)));
    imgVelmoraPlus->setGeometry(266, 70, 88, 31);
    imgVelmoraPlus->hide();
    imgVelmoraPlus->setEnabled(false);
    // These three labels share the logo's tooltip, and eventFilter treats a press on any of them
    // like a press on the logo.
    for (QLabel *sito : {lblVelmora, lblVelmoraWebSite, imgVelmoraPlus}) {
        sito->setToolTip(QStringLiteral("Velmora Web Site"));
        sito->installEventFilter(this);
    }

    // The code font starts as bold Arial 12 for the resolution class. The pixel size of 16 then
    // replaces the point size, so the code keeps the same pixel height on every class.
    const QFont fontCodice = [this] {
        QFont f = FontArialGrassetto(12, m_classe);
        f.setPixelSize(16);
        return f;
    }();
    const QFont fontDati = FontArialGrassetto(9, m_classe);
    // Makes an entry field in the bold data font with no text margins, forcing upper case unless
    // the caller turns it off afterwards.
    auto campo = [this, &fontDati](const char *nome, QRect posizione) {
        auto *c = new TCampo(m_client);
        c->setObjectName(QLatin1String(nome));
        c->setGeometry(posizione);
        c->setFont(fontDati);
        c->setTextMargins(0, 0, 0, 0);
        c->ImpostaMaiuscolo(true);
        return c;
    };
    // The code field sits at y 135, above the data rows. It uses the larger code font and starts
    // hidden.
    edmCodiceFiscale = campo("edmCodiceFiscale", {81, 135, 265, 21});
    edmCodiceFiscale->ImpostaMaiuscolo(false); // the mask forces upper case
    edmCodiceFiscale->ImpostaMaschera(MascheraCodice);
    edmCodiceFiscale->setFont(fontCodice);
    edmCodiceFiscale->setMaxLength(19);
    // The code field stays hidden until some later state shows it.
    edmCodiceFiscale->hide();
    edtCognome = campo("edtCognome", {81, 156, 265, 18});
    edtNome = campo("edtNome", {81, 174, 203, 18});
    edtSesso = campo("edtSesso", {321, 174, 25, 18});
    // The sex field takes a single character.
    edtSesso->setMaxLength(1);
    edtLuogoDiNascita = campo("edtLuogoDiNascita", {81, 192, 265, 18});
    // The place of birth is limited to 34 characters.
    edtLuogoDiNascita->setMaxLength(34);
    // The province is filled by the program, not typed. Click focus only keeps Tab from stopping
    // on it, and it is also left out of the tab chain below.
    edtProvincia = campo("edtProvincia", {81, 210, 28, 18});
    edtProvincia->setReadOnly(true);
    edtProvincia->setFocusPolicy(Qt::ClickFocus);
    // The date field holds 10 characters, the length of the "gg/mm/aaaa" form in its tooltip.
    // FormCreate later replaces that tooltip with HintData.
    edmDataNascita = campo("edmDataNascita", {224, 210, 74, 18});
    edmDataNascita->ImpostaMaiuscolo(false);
    edmDataNascita->ImpostaMaschera(MascheraData);
    edmDataNascita->setMaxLength(10);
    edmDataNascita->setToolTip(QStringLiteral("Digitare la data nella forma: gg/mm/aaaa"));

    // This list sits almost exactly where the place table sits, one pixel up and left, and starts
    // hidden and disabled.
    lsbBordoComune = new QListWidget(m_client);
    lsbBordoComune->setObjectName(QStringLiteral("lsbBordoComune"));
    lsbBordoComune->setGeometry(80, 209, 265, 64);
    lsbBordoComune->setFocusPolicy(Qt::NoFocus);
    lsbBordoComune->hide();
    lsbBordoComune->setEnabled(false);

    // The place table drops down right under the place-of-birth field: 192 plus 18 gives y 210. It
    // covers the province and date row while it shows.
    stgLCLT = new QTableView(m_client);
    stgLCLT->setObjectName(QStringLiteral("stgLCLT"));
    stgLCLT->setModel(m_modello);
    stgLCLT->setGeometry(81, 210, 263, 62);
    stgLCLT->setFrameShape(QFrame::NoFrame);
    // A style sheet gives the table a white background.
    stgLCLT->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    // The first column is set to 230 pixels. CaricaTabelle sets the same width again after each
    // reload.
    ImpostaVistaComuni(stgLCLT, 230);
    stgLCLT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stgLCLT->setFont(fontDati);
    // Focus entering or leaving the table is caught in eventFilter and sent to stgLCLTEnter or
    // stgLCLTExit.
    stgLCLT->installEventFilter(this);
    // Events on the viewport reach eventFilter too, but none of its tests match the viewport, so
    // they pass through unchanged.
    stgLCLT->viewport()->installEventFilter(this);
    stgLCLT->hide();
    stgLCLT->setEnabled(false);

    // Hidden helper controls. lblAnnoCard receives the current year in FormCreate.
    lblCodFisc = new QLabel(m_client);
    lblCodFisc->setObjectName(QStringLiteral("lblCodFisc"));
    lblCodFisc->hide();
    lblAnnoCard = new QLabel(m_client);
    lblAnnoCard->setObjectName(QStringLiteral("lblAnnoCard"));
    lblAnnoCard->hide();
    memClipBoard = new QPlainTextEdit(m_client);
    memClipBoard->setObjectName(QStringLiteral("memClipBoard"));
    memClipBoard->hide();

    // Makes a push button on the client area. Turning off auto-default keeps a focused button from
    // becoming the dialog-style default; Enter is handled in keyPressEvent instead.
    auto pulsante = [this](const char *nome, const QString &caption, QRect posizione) {
        auto *p = new QPushButton(caption, m_client);
        p->setObjectName(QLatin1String(nome));
        p->setGeometry(posizione);
        p->setAutoDefault(false);
        return p;
    };
    // There are three button slots at x 25, 144 and 263. Several buttons share each slot: Calcola,
    // Controlla and both Continua buttons share the left one; Nuovo and Omocodia share the middle
    // one; Archivio, Rinuncia and Salva share the right one.
    btnCalcola = pulsante("btnCalcola", QStringLiteral("&Calcola"), {25, 262, 100, 25});
    btnNuovo = pulsante("btnNuovo", QStringLiteral("&Nuovo"), {144, 262, 100, 25});
    btnVedi = pulsante("btnVedi", QStringLiteral("&Archivio"), {263, 262, 100, 25});
    btnControlla = pulsante("btnControlla", QStringLiteral("&Controlla"), {25, 262, 100, 25});
    btnContinuaCalc = pulsante("btnContinuaCalc", QStringLiteral("Co&ntinua"), {25, 262, 100, 25});
    btnContinuaCont = pulsante("btnContinuaCont", QStringLiteral("Co&ntinua"), {25, 262, 100, 25});
    btnOmocodia = pulsante("btnOmocodia", QStringLiteral("&Omocodia"), {144, 262, 100, 25});
    btnRinunciaCont = pulsante("btnRinunciaCont", QStringLiteral("&Rinuncia"), {263, 262, 100, 25});
    btnSalva = pulsante("btnSalva", QStringLiteral("&Salva "), {263, 262, 100, 25});
    // Only Calcola, Nuovo and Archivio start visible, one per slot. The others wait until a state
    // shows them in the same place.
    for (QPushButton *p :
         {btnControlla, btnContinuaCalc, btnContinuaCont, btnOmocodia, btnRinunciaCont, btnSalva})
        p->hide();
    // The colour-tip button sits to the right of the three slots: 263 plus 100 gives 363, and it
    // starts at 368.
    spbTip =
        NuovoPulsante(m_client, "spbTip", QStringLiteral("Cambia colore ai dati sul tesserino !"),
                      QStringLiteral("tip"), {368, 262, 25, 25});

    // Right-hand column.
    pnlBanners = NuovoPannello(m_client, "pnlBanners", {366, 38, 120, 90});
    // White until a frame gives the panel its own colour (a style sheet would hide that).
    pnlBanners->setAutoFillBackground(true);
    {
        // The panel's palette turns white.
        QPalette bianco = pnlBanners->palette();
        bianco.setColor(QPalette::Window, Qt::white);
        pnlBanners->setPalette(bianco);
    }
    // The loading text and the banner picture both fill the whole 120×90 panel. The picture label
    // is created second, so it lies above the text.
    lblCaricamentoBanner = new QLabel(QStringLiteral("...Loading images"), pnlBanners);
    lblCaricamentoBanner->setObjectName(QStringLiteral("lblCaricamentoBanner"));
    lblCaricamentoBanner->setAlignment(Qt::AlignCenter);
    lblCaricamentoBanner->setGeometry(0, 0, 120, 90);
    imgBanners = new QLabel(pnlBanners);
    imgBanners->setObjectName(QStringLiteral("imgBanners"));
    imgBanners->setAlignment(Qt::AlignCenter);
    imgBanners->setGeometry(0, 0, 120, 90);
    // The panel with the previous and next buttons starts right under the banner: 38 plus 90 gives
    // 128.
    pnlPulsanti = NuovoPannello(m_client, "pnlPulsanti", {366, 128, 120, 17});
    // The two buttons split the 120-pixel panel into halves of 57 pixels, from x 2 and x 61.
    spbPrev = NuovoPulsante(pnlPulsanti, "spbPrev", QStringLiteral("Indietro"),
                            QStringLiteral("indietro"), {2, 1, 57, 15});
    spbNext = NuovoPulsante(pnlPulsanti, "spbNext", QStringLiteral("Avanti"),
                            QStringLiteral("avanti"), {61, 1, 57, 15});
    // The notice panel is 36 pixels high, and its single button fills it with a 4-pixel border and
    // a 24×24 icon.
    pnlAvviso = NuovoPannello(m_client, "pnlAvviso", {366, 150, 120, 36});
    spbAvviso = NuovoPulsante(pnlAvviso, "spbAvviso", QStringLiteral("Avviso !"),
                              QStringLiteral("avviso"), {4, 4, 112, 28});
    spbAvviso->setIconSize(QSize(24, 24));
    pnlValidoOMeno = NuovoPannello(m_client, "pnlValidoOMeno", {366, 190, 120, 36});
    // The two validity buttons start side by side, 56 pixels each, and hidden. FormCreate then
    // widens both to the notice button's rectangle.
    spbValido = NuovoPulsante(pnlValidoOMeno, "spbValido", QStringLiteral("Formalmente Corretto"),
                              QStringLiteral("valido"), {4, 4, 56, 28});
    spbNonValido = NuovoPulsante(pnlValidoOMeno, "spbNonValido", QStringLiteral("Non Valido"),
                                 QStringLiteral("nonvalido"), {60, 4, 56, 28});
    spbValido->hide();
    spbNonValido->hide();
    spbValido->setIconSize(QSize(24, 24));
    spbNonValido->setIconSize(QSize(24, 24));
    // The details panel holds one wide button, at y 230, under the validity panel.
    pnlDettagli = NuovoPannello(m_client, "pnlDettagli", {366, 230, 120, 28});
    spbBtnDettagli = NuovoPulsante(pnlDettagli, "spbBtnDettagli", QStringLiteral("Dettagli "),
                                   QStringLiteral("dettagli"), {4, 2, 112, 24});
    // The button shows its text beside the icon. Its tooltip keeps the trailing space it was
    // created with.
    spbBtnDettagli->setText(QStringLiteral("Dettagli"));
    spbBtnDettagli->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Status bar.
    pnlJobState = new QLabel(m_client);
    // The status bar runs along the bottom of the client area: y 309 plus 20 gives 329, the full
    // height. Its two labels take x 0 to 380 and x 382 to 487, with a 2-pixel gap.
    pnlJobState->setObjectName(QStringLiteral("pnlJobState"));
    pnlJobState->setGeometry(0, 309, 380, 20);
    pnlJobState->setFrameShape(QFrame::Panel);
    pnlJobState->setFrameShadow(QFrame::Sunken);
    pnlJobState->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    {
        // The job-state text uses the same 9-point font as the data, without bold, in blue.
        QFont f = FontArialGrassetto(9, m_classe);
        f.setBold(false);
        pnlJobState->setFont(f);
        QPalette p = pnlJobState->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        pnlJobState->setPalette(p);
    }
    // The clock label is right-aligned in the last 105 pixels.
    pnlNow = new QLabel(m_client);
    pnlNow->setObjectName(QStringLiteral("pnlNow"));
    pnlNow->setGeometry(382, 309, 105, 20);
    pnlNow->setFrameShape(QFrame::Panel);
    pnlNow->setFrameShadow(QFrame::Sunken);
    pnlNow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QFont f = FontArialGrassetto(8, m_classe);
        f.setBold(false);
        // The pixel size of 11 replaces the 8-point size, so the clock text has the same height on
        // every resolution class.
        f.setPixelSize(11);
        pnlNow->setFont(f);
    }

    // The clock timer ticks every 300 ms. FormActivate starts it, and the about window can change
    // its period while it is open.
    timNow = new QTimer(this);
    timNow->setObjectName(QStringLiteral("timNow"));
    timNow->setInterval(300);

    // Tab order of the entry fields.
    setTabOrder(edmCodiceFiscale, edtCognome);
    // Tab runs from the code through the personal data, the place table and the date, then on to
    // Calcola.
    setTabOrder(edtCognome, edtNome);
    setTabOrder(edtNome, edtSesso);
    setTabOrder(edtSesso, edtLuogoDiNascita);
    setTabOrder(edtLuogoDiNascita, stgLCLT);
    setTabOrder(stgLCLT, edmDataNascita);
    setTabOrder(edmDataNascita, btnCalcola);

    // The stamp of an invalid code lies over the card and every field on it.
    imgNonValido->raise();

    // A right click on empty client space asks for a context menu, which Collega answers with the
    // shared pop-up menu.
    m_client->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TfrmMain::CreaMenu()
{
    // The window's own menu bar. The layout constraint below ties the window's size to the fixed
    // client area plus this bar.
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    setMenuBar(mnuMain);
    // A fixed single border: the window keeps the size of its client area and menu.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Makes a named action owned by the window and appends it to the given menu. Collega then
    // connects it by the pointer returned.
    auto voce = [this](QMenu *menu, const char *nome, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(nome));
        menu->addAction(a);
        return a;
    };

    // The main menu. Its commands and the pop-up menu's commands lead to the same handlers.
    QMenu *menuCF = mnuMain->addMenu(QStringLiteral("Codice &Fiscale"));
    menuCF->setObjectName(QStringLiteral("mnuCodiceFiscale"));
    mnuCalcolaCF = voce(menuCF, "mnuCalcolaCF", QStringLiteral("C&alcola"));
    mnuControllaCF = voce(menuCF, "mnuControllaCF", QStringLiteral("Contro&lla"));
    menuCF->addSeparator();
    mnuCopia = voce(menuCF, "mnuCopia", QStringLiteral("&Copia"));
    mnuCopiaImmagine =
        voce(menuCF, "mnuCopiaImmagine", QStringLiteral("Copia &Immagine Tesserino"));
    mnuIncolla = voce(menuCF, "mnuIncolla", QStringLiteral("&Incolla"));
    menuCF->addSeparator();
    mnuAnnoEmissione = voce(menuCF, "mnuAnnoEmissione", QStringLiteral("Anno di E&missione"));
    menuCF->addSeparator();
    mnuStampaCF = voce(menuCF, "mnuStampaCF", QStringLiteral("&Stampa"));
    mnuImpostaStampante = voce(menuCF, "mnuImpostaStampante", QStringLiteral("Imposta Stam&pante"));
    mnuEsportaPDF = voce(menuCF, "mnuEsportaPDF", QStringLiteral("Esporta &PDF..."));
    mnuSalvaImmagine = voce(menuCF, "mnuSalvaImmagine", QStringLiteral("Salva &immagine..."));
    menuCF->addSeparator();
    mnuCorrispondenza =
        voce(menuCF, "mnuCorrispondenza", QStringLiteral("Verifica co&rrispondenza..."));
    // Correspondence checking starts disabled.
    mnuCorrispondenza->setEnabled(false);
    mnuElenco = voce(menuCF, "mnuElenco", QStringLiteral("Ele&nco..."));
    menuCF->addSeparator();
    mnuEsci = voce(menuCF, "mnuEsci", QStringLiteral("&Esci"));

    // Kept for its commands' enabled state; never seen.
    QMenu *menuArchivio = mnuMain->addMenu(QStringLiteral("&Archivio"));
    menuArchivio->setObjectName(QStringLiteral("mnuArchivio"));
    // The whole menu is handled through its menu action. Hiding and disabling that action removes
    // the menu from the bar, while its two items keep their connections.
    mnuArchivio = menuArchivio->menuAction();
    mnuArchivio->setVisible(false);
    mnuArchivio->setEnabled(false);
    // Vedi and Salva still work through the Archivio push button, the spbVedi and spbSalva tool
    // buttons and btnSalva, all connected to the same handlers.
    mnuVedi = voce(menuArchivio, "mnuVedi", QStringLiteral("&Vedi"));
    mnuSalva = voce(menuArchivio, "mnuSalva", QStringLiteral("&Salva"));

    QMenu *menuIVA = mnuMain->addMenu(QStringLiteral("&Partita I.V.A."));
    menuIVA->setObjectName(QStringLiteral("mnuPartitaIVA"));
    mnuCheckPIVA = voce(menuIVA, "mnuCheckPIVA", QStringLiteral("&Controlla"));

    QMenu *menuOpzioni = mnuMain->addMenu(QStringLiteral("&Opzioni"));
    menuOpzioni->setObjectName(QStringLiteral("mnuOpzioni"));
    mnuPreferenze = voce(menuOpzioni, "mnuPreferenze", QStringLiteral("&Preferenze"));
    mnuAggiornaDati =
        voce(menuOpzioni, "mnuAggiornaDati", QStringLiteral("&Aggiorna dati località..."));
    menuOpzioni->addSeparator();
    // The music item is a check item. The spbMusic tool button triggers this action, so both
    // toggle the same check state.
    mnuMusic = voce(menuOpzioni, "mnuMusic", QStringLiteral("&Sottofondo musicale"));
    mnuMusic->setCheckable(true);
    // Banners start checked, and the item is hidden and disabled, so the user cannot turn them off
    // from the menu.
    mnuBanners = voce(menuOpzioni, "mnuBanners", QStringLiteral("&Mostra Banners"));
    mnuBanners->setCheckable(true);
    mnuBanners->setChecked(true);
    mnuBanners->setVisible(false);
    mnuBanners->setEnabled(false);

    QMenu *menuInfo = mnuMain->addMenu(QStringLiteral("&?"));
    menuInfo->setObjectName(QStringLiteral("mnuInfo"));
    mnuHelp = voce(menuInfo, "mnuHelp", QStringLiteral("&Help"));
    // F1 on the help item. The program-wide F1 handler set in the constructor covers windows that
    // have no Help button.
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    menuInfo->addSeparator();
    mnuWebSite = voce(menuInfo, "mnuWebSite", QStringLiteral("&Velmora Web Site"));
    mnuMailBox = voce(menuInfo, "mnuMailBox", QStringLiteral("Invia un &Messaggio"));
    menuInfo->addSeparator();
    mnuMailingListIscr =
        voce(menuInfo, "mnuMailingListIscr", QStringLiteral("Mailing List - &Iscrizione"));
    mnuMailingListCanc =
        voce(menuInfo, "mnuMailingListCanc", QStringLiteral("Mailing List - Cance&llazione"));
    menuInfo->addSeparator();
    mnuAbout = voce(menuInfo, "mnuAbout", QStringLiteral("Velmora In&fo..."));

    // The pop-up menu is shared by the client area and the card picture. Each of its items is
    // connected to the same handler as its main-menu counterpart.
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    popCalcolaCF = voce(popMenu, "popCalcolaCF", QStringLiteral("C&alcola "));
    popControllaCF = voce(popMenu, "popControllaCF", QStringLiteral("Contro&lla  "));
    popMenu->addSeparator();
    popCopia = voce(popMenu, "popCopia", QStringLiteral("&Copia"));
    popCopiaImmagine = voce(popMenu, "popCopiaImmagine", QStringLiteral("Copia Imma&gine"));
    popIncolla = voce(popMenu, "popIncolla", QStringLiteral("&Incolla"));
    popMenu->addSeparator();
    AnnodiEmissione1 = voce(popMenu, "AnnodiEmissione1", QStringLiteral("Anno di E&missione"));
    popMenu->addSeparator();
    popStampaCF = voce(popMenu, "popStampaCF", QStringLiteral("&Stampa "));
}

void TfrmMain::CreaBarre()
{
    // The first tool bar panel spans x 2 to 80 and holds three 24-pixel buttons at x 2, 27 and 52.
    pnlToolBar1 = NuovoPannello(m_client, "pnlToolBar1", {2, 3, 78, 28});
    spbCalcolaCF =
        NuovoPulsante(pnlToolBar1, "spbCalcolaCF", QStringLiteral("Calcola Codice Fiscale"),
                      QStringLiteral("calcola"), {2, 2, 24, 24});
    spbControllaCF =
        NuovoPulsante(pnlToolBar1, "spbControllaCF", QStringLiteral("Controlla Codice Fiscale"),
                      QStringLiteral("controlla"), {27, 2, 24, 24});
    spbDettagli = NuovoPulsante(pnlToolBar1, "spbDettagli", QStringLiteral("Dettagli"),
                                QStringLiteral("dettagli"), {52, 2, 24, 24});

    // The second panel spans x 82 to 135 and holds the archive buttons.
    pnlToolBarPlus = NuovoPannello(m_client, "pnlToolBarPlus", {82, 3, 53, 28});
    spbVedi = NuovoPulsante(pnlToolBarPlus, "spbVedi", QStringLiteral("Archivio Codici Fiscali"),
                            QStringLiteral("vedi"), {2, 2, 24, 24});
    spbSalva = NuovoPulsante(pnlToolBarPlus, "spbSalva", QStringLiteral("Salva in Archivio"),
                             QStringLiteral("salva"), {27, 2, 24, 24});

    // The third panel spans x 137 to 416, to the right of the other two.
    pnlToolBar2 = NuovoPannello(m_client, "pnlToolBar2", {137, 3, 279, 28});
    // One row per button: the address of the member that receives the button, its object name, its
    // tooltip and its icon name.
    struct Voce
    {
        QToolButton **pulsante;
        const char *nome;
        const char *hint;
        const char *glifo;
    };
    // The order of this table is the left-to-right order of the buttons.
    const Voce voci[] = {
        {&spbCopia, "spbCopia", "Copia Codice Fiscale", "copia"},
        {&spbIncolla, "spbIncolla", "Incolla Codice Fiscale", "incolla"},
        {&spbCopiaImmagine, "spbCopiaImmagine", "Copia Immagine Tesserino", "copiaimmagine"},
        {&spbStampaCF, "spbStampaCF", "Stampa Codice Fiscale", "stampa"},
        {&spbImpostaStampante, "spbImpostaStampante", "Imposta Stampante", "stampante"},
        {&spbPartitaIVA, "spbPartitaIVA", "Controllo Partita I.V.A.", "partitaiva"},
        {&spbPreferenze, "spbPreferenze", "Preferenze", "preferenze"},
        {&spbMusic, "spbMusic", "Sottofondo musicale", "musica"},
        {&spbWebSite, "spbWebSite", "Web Site", "web"},
        {&spbMailTo, "spbMailTo", "Invia un messaggio", "posta"},
        {&spbHelp, "spbHelp", "Help", "help"},
    };
    // Each button is 24 pixels wide and starts 25 pixels after the previous one. The eleventh
    // starts at 2 plus 10 times 25, which is 252, and ends at 276, inside the 279-pixel panel.
    int x = 2;
    for (const Voce &v : voci) {
        *v.pulsante = NuovoPulsante(pnlToolBar2, v.nome, QString::fromUtf8(v.hint),
                                    QString::fromLatin1(v.glifo), {x, 2, 24, 24});
        // The next button's x position.
        x += 25;
    }
}

// Wires every control to its handler through Comando. Push buttons, menu items, pop-up items and
// tool buttons for the same command lead to the same member function. The exception is btnCalcola
// and btnControlla, which have their own handlers apart from the menu's Calcola and Controlla.
void TfrmMain::Collega()
{
    connect(btnCalcola, &QPushButton::clicked, this, Comando(this, &TfrmMain::btnCalcolaClick));
    connect(btnControlla, &QPushButton::clicked, this, Comando(this, &TfrmMain::btnControllaClick));
    connect(btnNuovo, &QPushButton::clicked, this, Comando(this, &TfrmMain::btnNuovoClick));
    connect(btnContinuaCalc, &QPushButton::clicked, this,
            Comando(this, &TfrmMain::btnContinuaCalcClick));
    connect(btnContinuaCont, &QPushButton::clicked, this,
            Comando(this, &TfrmMain::btnContinuaContClick));
    connect(btnRinunciaCont, &QPushButton::clicked, this,
            Comando(this, &TfrmMain::btnRinunciaContClick));
    connect(btnOmocodia, &QPushButton::clicked, this, Comando(this, &TfrmMain::btnOmocodiaClick));
    // The Archivio and Salva push buttons share the handlers of the hidden archive menu.
    connect(btnVedi, &QPushButton::clicked, this, Comando(this, &TfrmMain::mnuVediClick));
    connect(btnSalva, &QPushButton::clicked, this, Comando(this, &TfrmMain::mnuSalvaClick));
    connect(spbTip, &QToolButton::clicked, this, Comando(this, &TfrmMain::spbTipClick));

    // Main-menu actions.
    connect(mnuCalcolaCF, &QAction::triggered, this, Comando(this, &TfrmMain::mnuCalcolaCFClick));
    connect(mnuControllaCF, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuControllaCFClick));
    connect(mnuCopia, &QAction::triggered, this, Comando(this, &TfrmMain::mnuCopiaClick));
    connect(mnuCopiaImmagine, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuCopiaImmagineClick));
    connect(mnuIncolla, &QAction::triggered, this, Comando(this, &TfrmMain::mnuIncollaClick));
    connect(mnuAnnoEmissione, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuAnnoEmissioneClick));
    connect(mnuStampaCF, &QAction::triggered, this, Comando(this, &TfrmMain::mnuStampaCFClick));
    connect(mnuImpostaStampante, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuImpostaStampanteClick));
    connect(mnuEsportaPDF, &QAction::triggered, this, Comando(this, &TfrmMain::mnuEsportaPDFClick));
    connect(mnuCorrispondenza, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuCorrispondenzaClick));
    connect(mnuElenco, &QAction::triggered, this, Comando(this, &TfrmMain::mnuElencoClick));
    connect(mnuSalvaImmagine, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuSalvaImmagineClick));
    connect(mnuEsci, &QAction::triggered, this, Comando(this, &TfrmMain::mnuEsciClick));
    connect(mnuVedi, &QAction::triggered, this, Comando(this, &TfrmMain::mnuVediClick));
    connect(mnuSalva, &QAction::triggered, this, Comando(this, &TfrmMain::mnuSalvaClick));
    connect(mnuCheckPIVA, &QAction::triggered, this, Comando(this, &TfrmMain::mnuCheckPIVAClick));
    connect(mnuPreferenze, &QAction::triggered, this, Comando(this, &TfrmMain::mnuPreferenzeClick));
    connect(mnuAggiornaDati, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuAggiornaDatiClick));
    connect(mnuMusic, &QAction::triggered, this, Comando(this, &TfrmMain::mnuMusicClick));
    connect(mnuBanners, &QAction::triggered, this, Comando(this, &TfrmMain::mnuBannersClick));
    connect(mnuHelp, &QAction::triggered, this, Comando(this, &TfrmMain::mnuHelpClick));
    connect(mnuWebSite, &QAction::triggered, this, Comando(this, &TfrmMain::mnuWebSiteClick));
    connect(mnuMailBox, &QAction::triggered, this, Comando(this, &TfrmMain::mnuMailBoxClick));
    connect(mnuMailingListIscr, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuMailingListIscrClick));
    connect(mnuMailingListCanc, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuMailingListCancClick));
    connect(mnuAbout, &QAction::triggered, this, Comando(this, &TfrmMain::mnuAboutClick));
    // Pop-up items reuse the main-menu handlers, so the two menus behave the same.
    connect(popCalcolaCF, &QAction::triggered, this, Comando(this, &TfrmMain::mnuCalcolaCFClick));
    connect(popControllaCF, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuControllaCFClick));
    connect(popCopia, &QAction::triggered, this, Comando(this, &TfrmMain::mnuCopiaClick));
    connect(popCopiaImmagine, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuCopiaImmagineClick));
    connect(popIncolla, &QAction::triggered, this, Comando(this, &TfrmMain::mnuIncollaClick));
    connect(AnnodiEmissione1, &QAction::triggered, this,
            Comando(this, &TfrmMain::mnuAnnoEmissioneClick));
    connect(popStampaCF, &QAction::triggered, this, Comando(this, &TfrmMain::mnuStampaCFClick));

    // Tool buttons reuse the same handlers as the menu items that match them.
    connect(spbCalcolaCF, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuCalcolaCFClick));
    connect(spbControllaCF, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::mnuControllaCFClick));
    connect(spbDettagli, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::spbbtnDettagliClick));
    connect(spbVedi, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuVediClick));
    connect(spbSalva, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuSalvaClick));
    connect(spbCopia, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuCopiaClick));
    connect(spbIncolla, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuIncollaClick));
    connect(spbCopiaImmagine, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::mnuCopiaImmagineClick));
    connect(spbStampaCF, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuStampaCFClick));
    connect(spbImpostaStampante, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::mnuImpostaStampanteClick));
    connect(spbPartitaIVA, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::mnuCheckPIVAClick));
    connect(spbPreferenze, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::mnuPreferenzeClick));
    // The tool button switches the music as the check item does.
    connect(spbMusic, &QToolButton::clicked, mnuMusic, &QAction::trigger);
    // The web-site, mail and help tool buttons.
    connect(spbWebSite, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuWebSiteClick));
    connect(spbMailTo, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuMailBoxClick));
    connect(spbHelp, &QToolButton::clicked, this, Comando(this, &TfrmMain::mnuHelpClick));
    connect(spbBtnDettagli, &QToolButton::clicked, this,
            Comando(this, &TfrmMain::spbbtnDettagliClick));
    connect(spbAvviso, &QToolButton::clicked, this, Comando(this, &TfrmMain::spbAvvisoClick));
    connect(spbValido, &QToolButton::clicked, this, Comando(this, &TfrmMain::spbValidoClick));
    connect(spbNonValido, &QToolButton::clicked, this, Comando(this, &TfrmMain::spbNonValidoClick));
    connect(spbPrev, &QToolButton::clicked, this, Comando(this, &TfrmMain::spbPrevClick));
    connect(spbNext, &QToolButton::clicked, this, Comando(this, &TfrmMain::spbNextClick));

    // The sex field reacts to each text change and to gaining the focus.
    connect(edtSesso, &QLineEdit::textChanged, this, Comando(this, &TfrmMain::edtSessoChange));
    connect(edtSesso, &TCampo::Entrato, this, Comando(this, &TfrmMain::edtSessoEnter));
    // The place-of-birth field reacts on entry, on each change, on the down key and on a double
    // click, and drives the place table below it.
    connect(edtLuogoDiNascita, &TCampo::Entrato, this,
            Comando(this, &TfrmMain::edtLuogoDiNascitaEnter));
    connect(edtLuogoDiNascita, &QLineEdit::textChanged, this,
            Comando(this, &TfrmMain::edtLuogoDiNascitaChange));
    connect(edtLuogoDiNascita, &TCampo::TastoGiu, this,
            Comando(this, &TfrmMain::edtLuogoDiNascitaKeyDown));
    // A double click on the place field goes to its own handler, not to ClickOnEdit. That is why
    // the field is left out of the loop below.
    connect(edtLuogoDiNascita, &TCampo::DoppioClic, this,
            Comando(this, &TfrmMain::edtLuogoDiNascitaDblClick));
    connect(edmDataNascita, &TCampo::Entrato, this, Comando(this, &TfrmMain::edmDataNascitaEnter));
    connect(edmCodiceFiscale, &QLineEdit::textChanged, this,
            Comando(this, &TfrmMain::edmCodiceFiscaleChange));
    // A click or double click on any of these fields reports that field to ClickOnEdit.
    for (TCampo *c :
         {edtCognome, edtNome, edtSesso, edtProvincia, edmDataNascita, edmCodiceFiscale}) {
        connect(c, &TCampo::Cliccato, this, Comando([this, c] { ClickOnEdit(c); }));
        connect(c, &TCampo::DoppioClic, this, Comando([this, c] { ClickOnEdit(c); }));
    }
    // For the place field only the single click goes to ClickOnEdit; its double click is connected
    // above.
    connect(edtLuogoDiNascita, &TCampo::Cliccato, this,
            Comando([this] { ClickOnEdit(edtLuogoDiNascita); }));
    // A press on a row records that the user touched the list. That flag is also set by a row
    // change made while the list has focus.
    connect(stgLCLT, &QTableView::pressed, this, Comando([this] { m_rigaToccata = true; }));
    connect(stgLCLT, &QTableView::clicked, this, Comando([this] { ClickOnEdit(stgLCLT); }));
    // A double click on a row goes to stgLCLTDblClick, after the press and click above.
    connect(stgLCLT, &QTableView::doubleClicked, this, Comando(this, &TfrmMain::stgLCLTDblClick));
    // The row index is used directly as the place table's row, so the model's rows must follow
    // m_tabelle.comuni in order.
    connect(stgLCLT->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Comando([this](const QModelIndex &corrente, const QModelIndex &precedente) {
                // The list taking the focus without a current row makes its first row current:
                // no move of the user's.
                if (stgLCLT->hasFocus() && precedente.isValid())
                    m_rigaToccata = true;
                // The list applies the details rule to its current row whenever it shows.
                if (corrente.isValid() && stgLCLT->isVisibleTo(this))
                    DisponibilitaDettagli(m_tabelle.comuni.Riga(corrente.row()).Variazione());
            }));

    // Each tick of the clock timer runs OnTimerNow.
    connect(timNow, &QTimer::timeout, this, Comando(this, &TfrmMain::OnTimerNow));
    // Shows the pop-up menu at the clicked point, mapped to screen coordinates from the widget
    // that raised the request.
    auto mostraPop = [this](QWidget *sorgente, const QPoint &punto) {
        popMenu->popup(sorgente->mapToGlobal(punto));
    };
    // The client area and the card picture each pass their own widget, so the point is mapped from
    // the right origin.
    connect(m_client, &QWidget::customContextMenuRequested, this,
            Comando([this, mostraPop](const QPoint &p) { mostraPop(m_client, p); }));
    connect(imgCardCF, &QWidget::customContextMenuRequested, this,
            Comando([this, mostraPop](const QPoint &p) { mostraPop(imgCardCF, p); }));
}

// --- Start-up ---

void TfrmMain::FormCreate()
{
    // User-text metrics of the card, by the screen's resolution class.
    m_metriche = MetricheTestoUtentePer(m_classe);

    // Dates are day/month/year with "/" everywhere.
    ScriviCampoData(QStringLiteral("  /  /    "));

    // The program's own files: beside the executable in a build folder, in the share folder
    // once installed.
    m_cartellaProgramma =
        m_ambiente.cartellaProgramma.isEmpty()
            ? QFile::decodeName(
                  CartellaRisorse(
                      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())
                      .c_str())
            : m_ambiente.cartellaProgramma;
    // The data folder comes from the environment when it is given. Otherwise TrovaFile looks for
    // "data" from the program folder. The names go through encodeName and decodeName to cross
    // between QString and the std::string interface.
    m_cartellaDati =
        m_ambiente.cartellaDati.isEmpty()
            ? QFile::decodeName(
                  TrovaFile(QFile::encodeName(m_cartellaProgramma).toStdString(), "data").c_str())
            : m_ambiente.cartellaDati;
    // The banners default to a Banners folder inside the program folder.
    m_cartellaBanner = m_ambiente.cartellaBanner.isEmpty()
                           ? QDir(m_cartellaProgramma).filePath(QStringLiteral("Banners"))
                           : m_ambiente.cartellaBanner;
    // The archive is the user's own: it lives in the per-user data directory, where it
    // survives reinstalling the program and is writable without rights over its folder.
    m_fileArchivio = QString::fromStdString(PercorsoArchivioUtente());
    // The help defaults to a help folder inside the program folder.
    m_cartellaHelp = m_ambiente.cartellaHelp.isEmpty()
                         ? QDir(m_cartellaProgramma).filePath(QStringLiteral("help"))
                         : m_ambiente.cartellaHelp;

    // Settings are loaded after the metrics and resolution class are set, because loading them
    // redraws the user text on the card with both.
    CaricaImpostazioni();

    // Banners on: the table, both panels, the first picture.
    InstallaBanner();
    // The banner list is built after InstallaBanner, so the three pictures shipped with the
    // program are already in the folder.
    m_banner.Costruisci(m_cartellaBanner);
    pnlBanners->show();
    pnlPulsanti->show();
    // Shows the current banner frame.
    MostraFrameBanner();

    // The banner and the four site labels show the link cursor. Presses on them are handled in
    // eventFilter.
    imgBanners->setCursor(CursoreHandLink());
    for (QLabel *sito : {imgVelmora, lblVelmora, lblVelmoraWebSite, imgVelmoraPlus})
        sito->setCursor(CursoreHandLink());
    // The logo's y follows the card's top plus 2: with the card at 34 it stays at 36, as set in
    // CreaControlli.
    imgVelmora->move(imgVelmora->x(), imgCardCF->y() + 2);
    // Clicks on the banner are turned into imgBannersClick by eventFilter.
    imgBanners->installEventFilter(this);

    // The version is taken from the title text. The window title is cut to its first 80
    // characters.
    m_versione = VersioneDaTitolo(TitoloApplicazione);
    setWindowTitle(TitoloApplicazione.left(80));

    // The about window, with the player of the background music, lives as long as this one;
    // while it is open it asks for a shorter period of the clock.
    AmbienteAbout about;
    // The about window gets the title, the melody file inside the data folder and the audio output
    // chosen by the environment.
    about.titolo = TitoloApplicazione;
    about.fileMusica = QDir(m_cartellaDati).filePath(QLatin1String(NomeFileMelodia));
    about.uscitaAudio = m_ambiente.uscitaAudio;
    // Made with this window as parent.
    m_frmAbout = new TfrmAbout(about, this);
    // The about window reads and sets the clock period through these two callbacks, never through
    // the timer itself.
    m_frmAbout->ImpostaPeriodoTimer([this] { return timNow->interval(); },
                                    [this](int periodo) { timNow->setInterval(periodo); });
    // Every opening of the about window reads the settings store again.
    m_frmAbout->ImpostaCaricaImpostazioni([this] { CaricaImpostazioni(); });
    // The background music drives the player that belongs to the about window, so it can only be
    // made once that window exists.
    m_musica = std::make_unique<Sottofondo>(m_frmAbout->mdpPlayer);

    // The status bar starts in the calculation state. The clock label shows two spaces, then the
    // date and time in day/month/year form.
    pnlJobState->setText(StatoCalcolo);
    pnlNow->setText(QStringLiteral("  ") +
                    Adesso().toString(QStringLiteral("dd/MM/yyyy - hh:mm ")));

    // The tables are loaded after the about window exists, because loading hands it the date of
    // the place data.
    CaricaTabelle();

    // These tooltips replace the ones set in CreaControlli.
    edtLuogoDiNascita->setToolTip(HintLuogo);
    edmDataNascita->setToolTip(HintData);

    // Buttons that share a slot take its bounds; the validity buttons overlap the notice
    // button's place.
    spbValido->setGeometry(spbAvviso->geometry());
    spbNonValido->setGeometry(spbAvviso->geometry());
    spbValido->setToolTip(QStringLiteral("Formalmente Corretto"));
    spbNonValido->setToolTip(QStringLiteral("Non Valido"));
    // The three alternates of Calcola take its rectangle in the left slot.
    for (QPushButton *p : {btnControlla, btnContinuaCalc, btnContinuaCont})
        p->setGeometry(btnCalcola->geometry());
    // Rinuncia takes the right slot, Omocodia the middle slot.
    btnRinunciaCont->setGeometry(btnVedi->geometry());
    btnOmocodia->setGeometry(btnNuovo->geometry());

    // The year of issue on the card starts as the current year.
    lblAnnoCard->setText(QString::number(Adesso().date().year()));
    // Draws the card's footer.
    DisegnaPiede();

    // Starts with an empty code.
    ScriviCampoCodice(QString());

    // Salva shares the Archivio button's place. The save commands start disabled and the colour
    // tip starts off.
    btnSalva->setGeometry(btnVedi->geometry());
    ComandiSalva(false);
    Acceso(spbTip, false);

    // Starts in the calculation state with no job yet, then draws the card once everything above
    // is set.
    ImpostaStato(Stato::Calcolo);
    m_ultimoLavoro = Lavoro::Nessuno;
    AggiornaImmagineTesserino();

    // Centred on the screen.
    adjustSize();
    // adjustSize comes first so rect() has the final size, then the window's centre is placed on
    // the centre of the primary screen's available area. With no primary screen the window stays
    // where it is.
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
}

// Reloads the settings and applies them to the card. It runs at start-up and again each time the
// about window opens.
void TfrmMain::CaricaImpostazioni()
{
    // When the environment names a settings file, that file is used.
    if (!m_ambiente.fileImpostazioni.isEmpty())
        ImpostaFileImpostazioni(m_ambiente.fileImpostazioni);
    // The leading :: calls the free function, not this member of the same name. The current
    // settings are passed in to it.
    m_impostazioni = ::CaricaImpostazioni(m_impostazioni);
    // The code colour is applied first. The user text is then redrawn in the colour that comes
    // from the settings, using the card's metrics and resolution class.
    ApplicaColoreCodice();
    m_tesserino.DisegnaTestoUtente(m_impostazioni.userText,
                                   QColorDaColore(ColoreImpostazione(Impostazione::UserTextColor,
                                                                     m_impostazioni.userTextColor)),
                                   m_metriche, m_classe);
    // Redraws the card picture with the new user text.
    AggiornaImmagineTesserino();
}

// Chooses the folder of the place data, loads the tables from it, and keeps any error message for
// paintEvent to show.
void TfrmMain::CaricaTabelle()
{
    // A test that names a data folder and no per-user set gets exactly that folder.
    std::optional<std::string> opzione;
    if (!m_ambiente.cartellaDati.isEmpty() && m_ambiente.cartellaDatiUtente.isEmpty())
        opzione = QFile::encodeName(m_cartellaDati).toStdString();
    // The per-user data folder comes from the environment, or from the default per-user location.
    const std::string utente = m_ambiente.cartellaDatiUtente.isEmpty()
                                   ? CartellaDatiUtente()
                                   : QFile::encodeName(m_ambiente.cartellaDatiUtente).toStdString();
    // The choice weighs the forced folder, the installed data folder and the per-user folder. It
    // returns the folder to use and, optionally, a warning.
    const SceltaDati scelta =
        ScegliCartellaDati(opzione, QFile::encodeName(m_cartellaDati).toStdString(), utente);
    // The chosen folder is remembered.
    m_cartellaTabelle = QFile::decodeName(scelta.cartella.c_str());
    // Clearing the message and the tables first keeps a reload from keeping an old error or old
    // rows.
    m_erroreCaricamento.clear();
    m_tabelle = TabelleLocalita{};
    // The periods of the place codes wait for the first check or computation.
    const EsitoFile errore = m_tabelle.Carica(scelta.cartella, false);
    // Periods are marked as not loaded, matching the false passed to Carica.
    m_periodiCaricati = false;
    OrigineDati origine;
    // The date the data were updated is read from the chosen folder and shown in the about window
    // in Italian form.
    LeggiOrigineDati(scelta.cartella, origine);
    m_frmAbout->ImpostaDatiLocalita(QString::fromStdString(DataItaliana(origine.aggiornatiAl)));
    // The warning becomes the message shown after start-up.
    if (scelta.avviso) {
        // A per-user set that fails its manifest is reported as a damaged file is; the
        // installed data take its place.
        m_erroreCaricamento = QString::fromStdString(scelta.avviso->Messaggio()) +
                              QStringLiteral("\n\nIl programma usa i dati delle località "
                                             "installati con il programma.");
    }
    // A load error replaces the warning's message rather than adding to it. With both, only the
    // load error is shown.
    if (errore) {
        // The program goes on with whatever was read (nothing, for a missing file); the
        // user learns of it once the window is on the screen.
        m_erroreCaricamento = QString::fromStdString(errore->Messaggio()) +
                              QStringLiteral("\n\nIl programma prosegue senza l'elenco completo "
                                             "delle località.");
    }
    // The model is reloaded so the view sees the new rows. The column width is then set to 230
    // again.
    m_modello->Ricarica();
    stgLCLT->setColumnWidth(0, 230);
}

// Makes sure the banner folder exists, then copies in each shipped picture that is missing from
// it.
void TfrmMain::InstallaBanner()
{
    // The pictures are shipped inside the program; put them in the banner directory when
    // they are not there yet.
    QDir().mkpath(m_cartellaBanner);
    // Pictures already in the folder are never replaced. A failed copy is not reported here;
    // FormActivate reports a welcome picture that cannot be read.
    for (const char *nome : {BannerBenvenuto, BannerIdeato, BannerProdotto}) {
        const QString destinazione = QDir(m_cartellaBanner).filePath(QLatin1String(nome));
        if (!QFileInfo::exists(destinazione))
            QFile::copy(QStringLiteral(":/main/banners/") + QLatin1String(nome), destinazione);
    }
}

// Runs each time the window becomes active.
void TfrmMain::FormActivate()
{
    // The first activation ends the hand cursor of the splash.
    if (!m_cursoreSplashTolto) {
        // The flag makes this step run once. The cursor is restored only when an override cursor
        // is actually set.
        m_cursoreSplashTolto = true;
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // The clock starts at the first activation, and again at any later activation that finds it
    // stopped.
    if (!timNow->isActive())
        timNow->start();
    // Moved to a screen of another pixel ratio, the card is drawn again for it.
    if (!m_schermoSeguito && windowHandle()) {
        // The window handle is available here, once the window is on the screen. The flag makes
        // the connection once.
        m_schermoSeguito = true;
        connect(windowHandle(), &QWindow::screenChanged, this,
                Comando(this, &TfrmMain::AggiornaImmagineTesserino));
    }
    // Resets the banner's prossimo value to zero at each activation.
    m_banner.prossimo = 0.0;

    // The welcome picture comes back at every activation.
    imgBanners->clear();
    // Reads the welcome picture from the banner folder. The result holds either an image or an
    // error text.
    const EsitoGif gif = CaricaGif(QDir(m_cartellaBanner).filePath(QLatin1String(BannerBenvenuto)));
    // On success the picture replaces the banner and gets its tooltip.
    if (!gif.immagine.isNull()) {
        imgBanners->setPixmap(QPixmap::fromImage(gif.immagine));
        imgBanners->setToolTip(QStringLiteral("Velmora Site"));
    } else if (!m_erroreBannerMostrato) {
        // Reported once: a report at every activation would reactivate the window for ever.
        m_erroreBannerMostrato = true;
        // The report is deferred to the event loop, out of the activation in progress. The error
        // text is captured by value.
        QTimer::singleShot(0, this, Comando([errore = gif.errore] {
                               MostraEccezione(std::runtime_error(errore.toStdString()));
                           }));
    }
    // Repaints the banner panel.
    pnlBanners->update();
}

// Paints the window as usual, then reports a pending load error at most once.
void TfrmMain::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // A locality file that could not be read is reported once the window is on the screen,
    // whether or not a window manager ever activates it.
    if (!m_erroreCaricamento.isEmpty() && !m_erroreCaricamentoMostrato) {
        // The flag is set before scheduling, so later repaints queue no second message box.
        m_erroreCaricamentoMostrato = true;
        // The message box opens from the event loop, not inside the paint. It reads
        // m_erroreCaricamento when it opens.
        QTimer::singleShot(0, this, Comando([this] {
                               MostraMessageBox(this, QMessageBox::Critical,
                                                QStringLiteral("Velmora - Avviso"),
                                                m_erroreCaricamento);
                           }));
    }
}

// Passes the event on, then runs FormActivate each time the window becomes active, for example
// after a dialog closes.
void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing the window quits the application through the same path as the Esci item.
    mnuEsciClick();
    event->accept();
}

void TfrmMain::mnuEsciClick()
{
    // Ends the application's event loop.
    QCoreApplication::quit();
}

// Gives Enter two targets before the normal handling.
void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus; from any other control it presses the
    // default button while that is on show.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focused widget counts only when it is a push button of this window that is enabled
        // and not hidden.
        auto *conFuoco = qobject_cast<QPushButton *>(QApplication::focusWidget());
        // isHidden looks only at the button's own hidden flag.
        if (conFuoco && conFuoco->window() == this && conFuoco->isEnabled() &&
            !conFuoco->isHidden()) {
            conFuoco->click();
            return;
        }
        // Otherwise Controlla is the default button while it is enabled and on show. With focus in
        // the surname field and Controlla showing, Enter clicks Controlla. While Calcola holds the
        // slot instead, Enter goes on to the base class.
        if (btnControlla->isEnabled() && !btnControlla->isHidden()) {
            btnControlla->click();
            return;
        }
    }
    // Every other key, and an Enter with no target, goes to the normal handling.
    QMainWindow::keyPressEvent(event);
}

// Sorts out events from the controls this window filters.
bool TfrmMain::eventFilter(QObject *oggetto, QEvent *event)
{
    // A press or double click on the banner runs imgBannersClick and is consumed, so the label
    // never sees it.
    if (oggetto == imgBanners && (event->type() == QEvent::MouseButtonPress ||
                                  event->type() == QEvent::MouseButtonDblClick)) {
        imgBannersClick();
        return true;
    }
    // A press on the logo or any of the site labels opens the web site and is consumed.
    if ((oggetto == imgVelmora || oggetto == lblVelmora || oggetto == lblVelmoraWebSite ||
         oggetto == imgVelmoraPlus) &&
        event->type() == QEvent::MouseButtonPress) {
        mnuWebSiteClick();
        return true;
    }
    // Focus changes on the place table call its enter and exit handlers.
    if (oggetto == stgLCLT &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The window losing or regaining the active state, or a pop-up menu, moves the focus
        // neither out of the list nor into it.
        const auto motivo = static_cast<QFocusEvent *>(event)->reason();
        // Changes caused by window activation or by a pop-up menu are skipped.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // The focus event itself is not consumed. It goes on to the base class like every
            // other event here.
            if (event->type() == QEvent::FocusIn)
                stgLCLTEnter();
            else
                stgLCLTExit();
        }
    }
    return QMainWindow::eventFilter(oggetto, event);
}
