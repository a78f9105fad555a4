/*
 * Builds and drives the main window of a desktop tool that computes an Italian tax code from a
 * person's data, checks a typed code, checks a VAT number, and prints or copies the card image.
 * TCampo adds masked, upper-case entry with focus, click and key signals, and ModelloComuni feeds
 * the place list that drops down under the place field. The constructor builds the widgets, menus
 * and tool bars and wires them; FormCreate then loads settings, tables and banners. ImpostaStato
 * swaps layouts by showing and enabling buttons that share one place. The calculate and check
 * slots carry field text through AWin and DaWin to the computing functions and paint the result
 * onto m_tesserino.
 */
#include "UMain.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QValidator>

#include "Analisi.h"
#include "Calcolo.h"
#include "Codifica.h"
#include "Colori.h"
#include "Completamento.h"
#include "Eccezioni.h"
#include "Impostazioni.h"
#include "PartitaIVA.h"
#include "Tesserino.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UInpBox.h"
#include "UPreferenze.h"
#include "USplash.h"

namespace {

// Texts of the window.
const QString StatoCalcolo = QStringLiteral(" Calcolo Codice Fiscale ");
// Both status texts have a blank on each side so they clear the sunken panel's frame; ImpostaStato
// writes one or the other, and RipristinaStatoLavoro puts back whichever was showing before a
// prompt.
const QString StatoControllo = QStringLiteral(" Controllo Codice Fiscale ");
// Longer tool tip for the place field; FormCreate sets it over the one given when the field is
// made, and its line breaks split it into lines.
const QString HintLuogo = QStringLiteral("Immettere  il  luogo di nascita\ndesiderato o "
                                         "selezionarlo dalla\nlista  che  appare dopo  "
                                         "averne\ndigitato le iniziali");
// Replaces, in FormCreate, the one-line tool tip that CreaControlli gives the date field.
const QString HintData = QStringLiteral("Digitare la data nella\nforma: gg/mm/aaaa     ");

// The code field: 16 positions in groups of 3, 3, 5 and 5, letters where the code holds
// letters, letters or digits where a differentiated code may hold either; every position
// may stay blank so that the check command can name the first blank.
const QString MascheraCodice = QStringLiteral(">aaa aaa nnann annna; ");
// The date field: day/month/year, the "/" kept, blanks for the positions not filled.
const QString MascheraData = QStringLiteral("00/00/0000; ");

// Text from the tables and the computing functions arrives as std::string; it passes through
// Utf8DaWin1252 and QString::fromStdString then reads it as UTF-8. AWin is the reverse path, and
// every value that crosses between widgets and those functions goes through one of the two.
QString DaWin(std::string_view testo)
{
    return QString::fromStdString(Utf8DaWin1252(testo));
}

std::string AWin(const QString &testo)
{
    return Win1252DaUtf8(testo.toStdString());
}

// Upper case as the fields force it, one character for one (so that the caret stays put).
class ValidatoreMaiuscolo : public QValidator
{
public:
    using QValidator::QValidator;
    // Each character is replaced in place by its own upper-case form, so the length and the caret
    // position stay the same. The text is always accepted: the validator changes case and refuses
    // nothing. Example: typing "r" after "BIA" leaves "BIAR" with the caret after the R.
    State validate(QString &testo, int &) const override
    {
        for (QChar &c : testo)
            c = c.toUpper();
        return Acceptable;
    }
};

// Makes a flat tool button with a 16-pixel icon taken from the ":/main/" resources, or no icon
// when the glyph name is empty. NoFocus stops a click on it from taking the focus away from the
// field being edited, so no focus-out handler runs because of it.
QToolButton *NuovoPulsante(QWidget *padre, const char *nome, const QString &hint,
                           const QString &glifo, QRect posizione)
{
    auto *pulsante = new QToolButton(padre);
    pulsante->setObjectName(QLatin1String(nome));
    pulsante->setToolTip(hint);
    pulsante->setAutoRaise(true);
    pulsante->setFocusPolicy(Qt::NoFocus);
    if (!glifo.isEmpty()) {
        pulsante->setIcon(QIcon(QStringLiteral(":/main/") + glifo + QStringLiteral(".png")));
        pulsante->setIconSize(QSize(16, 16));
    }
    pulsante->setGeometry(posizione);
    return pulsante;
}

// A raised panel that groups tool buttons or banner controls; its children are placed in the
// panel's own coordinates.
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

// --- TCampo ---

TCampo::TCampo(QWidget *parent) : QLineEdit(parent) {}

// Installs ValidatoreMaiuscolo, parented to the field so it is deleted with it, or removes any
// validator by passing nullptr. Masked fields turn it off because the ">" of their mask already
// raises the case.
void TCampo::ImpostaMaiuscolo(bool maiuscolo)
{
    setValidator(maiuscolo ? new ValidatoreMaiuscolo(this) : nullptr);
}

// Besides setting the mask, this records whether each displayed position takes input (true) or
// holds a fixed separator (false). Only the part before ';' is the format, case switches take no
// position, and an escaped character is a literal. For ">aaa aaa nnann annna" the list is 3 true,
// false, 3 true, false, 5 true, false, 5 true: 19 entries.
void TCampo::ImpostaMaschera(const QString &maschera)
{
    setInputMask(maschera);
    m_posizioniLibere.clear();
    const QString forma = maschera.section(QLatin1Char(';'), 0, 0);
    for (qsizetype i = 0; i < forma.size(); ++i) {
        const QChar c = forma[i];
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        // A backslash and the character it escapes make one literal position, so the escaped
        // character is stepped over.
        if (c == QLatin1Char('\\')) {
            ++i;
            m_posizioniLibere << false;
            continue;
        }
        // Only the mask's input letters and digits mark a free position; every other character,
        // such as the blanks of the code and the slashes of the date, is a literal.
        m_posizioniLibere << QStringLiteral("AaNnXx90Dd#HhBb").contains(c);
    }
}

// Stops the caret from sitting past the first unfilled position, so typing starts in the first
// gap. For the date "12/  /    " the first blank free position is index 3; a click at index 8
// brings the caret back to 3.
void TCampo::AllineaCursore()
{
    // A field without a recorded mask is left alone, and so is a selection in progress, which a
    // caret move would cancel.
    if (m_posizioniLibere.isEmpty() || hasSelectedText())
        return;
    const QString mostrato = displayText();
    // The search starts from one past the end: when every free position is filled, the caret
    // cannot lie beyond it and is never moved.
    int primoLibero = static_cast<int>(m_posizioniLibere.size());
    for (int i = 0; i < m_posizioniLibere.size() && i < mostrato.size(); ++i) {
        // A blank counts only at a free position, so the literal blanks between the code's groups
        // are passed over. The test relies on the mask's blank character being a space, as it is
        // in both masks above.
        if (m_posizioniLibere[i] && mostrato[i] == QLatin1Char(' ')) {
            primoLibero = i;
            break;
        }
    }
    // The caret only moves left; a caret already on or before the first gap stays where it is.
    if (cursorPosition() > primoLibero)
        setCursorPosition(primoLibero);
}

void TCampo::focusInEvent(QFocusEvent *event)
{
    // The base handler runs first and places the caret; AllineaCursore then corrects it.
    QLineEdit::focusInEvent(event);
    AllineaCursore();
    // Coming back from another window gives the focus back; it is no entry into the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Entrato();
}

// Uscito follows the same focus-reason rule as Entrato, so every reported exit matches a reported
// entry.
void TCampo::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Uscito();
}

void TCampo::mousePressEvent(QMouseEvent *event)
{
    // The base handler puts the caret at the clicked point, AllineaCursore pulls it back to the
    // first gap, and only then is the left-button click reported.
    QLineEdit::mousePressEvent(event);
    AllineaCursore();
    if (event->button() == Qt::LeftButton)
        emit Cliccato();
}

void TCampo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoppioClic();
}

void TCampo::keyPressEvent(QKeyEvent *event)
{
    // The field handles the key first; Down arrow is then reported so the window can open the
    // place list and move into it.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Down)
        emit TastoGiu();
}

// --- ModelloComuni ---

ModelloComuni::ModelloComuni(const TabellaComuni &tabella, QObject *parent)
    : QAbstractTableModel(parent), m_tabella(tabella)
{
}

// A flat table: only the invisible root has rows, one per place. The table is held by reference,
// so every call sees it as it is at that moment.
int ModelloComuni::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_tabella.Righe();
}

// Four columns: name, province, code and one extra byte; the list view shows only the first.
int ModelloComuni::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ModelloComuni::data(const QModelIndex &index, int role) const
{
    // Only display text is served; any other role, an invalid index or a row past the table's end
    // gives an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_tabella.Righe())
        return {};
    const RigaComune &riga = m_tabella.Riga(index.row());
    switch (index.column()) {
    case 0:
        return DaWin(riga.Nome());
    case 1:
        return DaWin(riga.Provincia());
    case 2:
        return DaWin(riga.Sigla());
    default:
        // The fourth column is the single byte at offset 40 of the row's raw data, converted like
        // the other columns.
        return DaWin(std::string_view(&riga.dati[40], 1));
    }
}

// A reset with nothing in between makes attached views ask rowCount and data again once the table
// behind the model has been filled or replaced.
void ModelloComuni::Ricarica()
{
    beginResetModel();
    endResetModel();
}

// --- TfrmMain: construction ---

TfrmMain::TfrmMain(const AmbienteMain &ambiente, QWidget *parent)
    : QMainWindow(parent), m_ambiente(ambiente)
{
    // The steps run in a fixed order: the model must exist before CreaControlli hands it to the
    // list, the empty card and the screen class before any drawing or font choice, every widget
    // before Collega connects to it, and FormCreate last because it uses all of them.
    setObjectName(QStringLiteral("frmMain"));
    m_modello = new ModelloComuni(m_tabelle.comuni, this);
    // A pristine copy of the card, kept for the whole run; CancellaDatiTesserino copies its data
    // band back over the working image.
    m_tesserinoVuoto = TesserinoVuoto();
    m_tesserino = m_tesserinoVuoto;
    m_classe = ClasseRisoluzioneSchermo();
    CreaControlli();
    CreaMenu();
    CreaBarre();
    Collega();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreaControlli()
{
    // Title bar with minimise and close but no maximise; together with the fixed size set in
    // CreaMenu, the window cannot be resized.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    // Every control below is placed in pixels inside this 487 by 329 area.
    m_client->setFixedSize(487, 329);
    setCentralWidget(m_client);
    setWindowIcon(QIcon(QStringLiteral(":/main/velmora.png")));

    imgCardCF = new QLabel(m_client);
    imgCardCF->setObjectName(QStringLiteral("imgCardCF"));
    imgCardCF->setGeometry(25, 34, LarghezzaTesserino, AltezzaTesserino);
    imgCardCF->setContextMenuPolicy(Qt::CustomContextMenu);

    imgNonValido = new QLabel(m_client);
    imgNonValido->setObjectName(QStringLiteral("imgNonValido"));
    imgNonValido->setPixmap(QPixmap(QStringLiteral(":/main/timbro.png")));
    imgNonValido->setGeometry(105, 110, 180, 70);
    // Clicks pass through the stamp to the card beneath it, so the card's context menu still opens
    // over the stamp.
    imgNonValido->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgNonValido->hide();

    // The product's logo near the card's right edge: a link to the web site.
    imgVelmora = new QLabel(m_client);
    imgVelmora->setObjectName(QStringLiteral("imgVelmora"));
    imgVelmora->setPixmap(QPixmap(QStringLiteral(":/main/velmora.png"))
                              .scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgVelmora->setGeometry(330, 36, 28, 28);
    imgVelmora->setToolTip(QStringLiteral("Velmora Web Site"));
    // The filter turns a press on the logo into the web-site command; see eventFilter.
    imgVelmora->installEventFilter(this);

    // The code field uses the bold Arial font of the screen class, but at a fixed pixel size
    // instead of the class's point size.
    const QFont fontCodice = [this] {
        QFont f = FontArialGrassetto(12, m_classe);
        f.setPixelSize(16);
        return f;
    }();
    const QFont fontDati = FontArialGrassetto(9, m_classe);
    // Shared set-up of the data fields: bold data font, no inner margins, and upper-case input by
    // default.
    auto campo = [this, &fontDati](const char *nome, QRect posizione) {
        auto *c = new TCampo(m_client);
        c->setObjectName(QLatin1String(nome));
        c->setGeometry(posizione);
        c->setFont(fontDati);
        c->setTextMargins(0, 0, 0, 0);
        c->ImpostaMaiuscolo(true);
        return c;
    };
    edmCodiceFiscale = campo("edmCodiceFiscale", {81, 135, 265, 21});
    edmCodiceFiscale->ImpostaMaiuscolo(false); // the mask forces upper case
    edmCodiceFiscale->ImpostaMaschera(MascheraCodice);
    edmCodiceFiscale->setFont(fontCodice);
    // 19 characters are the 16 of the code plus the 3 separators of the mask; TestoCodice and
    // mnuCopiaClick both slice this layout.
    edmCodiceFiscale->setMaxLength(19);
    edmCodiceFiscale->hide();
    edtCognome = campo("edtCognome", {81, 156, 265, 18});
    edtNome = campo("edtNome", {81, 174, 203, 18});
    // The sex field takes one character; edtSessoChange clears anything other than F or M.
    edtSesso = campo("edtSesso", {321, 174, 25, 18});
    edtSesso->setMaxLength(1);
    edtLuogoDiNascita = campo("edtLuogoDiNascita", {81, 192, 265, 18});
    edtLuogoDiNascita->setMaxLength(34);
    edtProvincia = campo("edtProvincia", {81, 210, 28, 18});
    // Read-only, because the program writes the province from the chosen place; ClickFocus keeps
    // the field out of the Tab chain but still lets a click into it.
    edtProvincia->setReadOnly(true);
    edtProvincia->setFocusPolicy(Qt::ClickFocus);
    edmDataNascita = campo("edmDataNascita", {224, 210, 74, 18});
    edmDataNascita->ImpostaMaiuscolo(false);
    edmDataNascita->ImpostaMaschera(MascheraData);
    edmDataNascita->setMaxLength(10);
    edmDataNascita->setToolTip(QStringLiteral("Digitare la data nella forma: gg/mm/aaaa"));

    // A frame one pixel larger than the list on every side (80,209 and 265 by 64 around 81,210 and
    // 263 by 62); MostraLista and NascondiLista show and hide it together with the list.
    lsbBordoComune = new QListWidget(m_client);
    lsbBordoComune->setObjectName(QStringLiteral("lsbBordoComune"));
    lsbBordoComune->setGeometry(80, 209, 265, 64);
    lsbBordoComune->setFocusPolicy(Qt::NoFocus);
    lsbBordoComune->hide();
    lsbBordoComune->setEnabled(false);

    stgLCLT = new QTableView(m_client);
    stgLCLT->setObjectName(QStringLiteral("stgLCLT"));
    stgLCLT->setModel(m_modello);
    // The list covers the same area as the province and date fields and is raised above them when
    // shown.
    stgLCLT->setGeometry(81, 210, 263, 62);
    stgLCLT->setFrameShape(QFrame::NoFrame);
    stgLCLT->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    stgLCLT->horizontalHeader()->hide();
    stgLCLT->verticalHeader()->hide();
    // Fixed 15-pixel rows: the 62-pixel view shows four full rows at a time.
    stgLCLT->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stgLCLT->verticalHeader()->setMinimumSectionSize(15);
    stgLCLT->verticalHeader()->setDefaultSectionSize(15);
    stgLCLT->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Only the name column is visible; its 230 pixels leave room within the 263-pixel width for
    // the vertical scroll bar, which is always shown.
    stgLCLT->setColumnWidth(0, 230);
    for (int colonna = 1; colonna < 4; ++colonna)
        stgLCLT->setColumnHidden(colonna, true);
    stgLCLT->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgLCLT->setSelectionMode(QAbstractItemView::SingleSelection);
    stgLCLT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgLCLT->setShowGrid(false);
    stgLCLT->setWordWrap(false);
    stgLCLT->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stgLCLT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the list for the next control in the chain instead of moving between cells.
    stgLCLT->setTabKeyNavigation(false);
    stgLCLT->setFont(fontDati);
    // eventFilter turns the view's focus-in and focus-out into stgLCLTEnter and stgLCLTExit.
    stgLCLT->installEventFilter(this);
    stgLCLT->viewport()->installEventFilter(this);
    // The list starts hidden and disabled. MostraLista and NascondiLista always change both states
    // together, and other code tests isEnabled to learn whether the list is open.
    stgLCLT->hide();
    stgLCLT->setEnabled(false);

    // These hidden widgets only hold values: lblCodFisc the code shown on the card, lblAnnoCard
    // the issue year drawn in the card's footer, memClipBoard the last code copied.
    lblCodFisc = new QLabel(m_client);
    lblCodFisc->setObjectName(QStringLiteral("lblCodFisc"));
    lblCodFisc->hide();
    lblAnnoCard = new QLabel(m_client);
    lblAnnoCard->setObjectName(QStringLiteral("lblAnnoCard"));
    lblAnnoCard->hide();
    memClipBoard = new QPlainTextEdit(m_client);
    memClipBoard->setObjectName(QStringLiteral("memClipBoard"));
    memClipBoard->hide();

    auto pulsante = [this](const char *nome, const QString &caption, QRect posizione) {
        auto *p = new QPushButton(caption, m_client);
        p->setObjectName(QLatin1String(nome));
        p->setGeometry(posizione);
        // No button becomes the default by taking the focus; keyPressEvent decides what Enter
        // presses.
        p->setAutoDefault(false);
        return p;
    };
    btnCalcola = pulsante("btnCalcola", QStringLiteral("&Calcola"), {25, 262, 100, 25});
    btnNuovo = pulsante("btnNuovo", QStringLiteral("&Nuovo"), {144, 262, 100, 25});
    btnVedi = pulsante("btnVedi", QStringLiteral("&Archivio"), {263, 262, 100, 25});
    // Calcola, Controlla and both Continua buttons share one place, as do Nuovo and Omocodia, and
    // Archivio, Rinuncia and Salva; ImpostaStato shows at most one button of each group.
    btnControlla = pulsante("btnControlla", QStringLiteral("&Controlla"), {25, 262, 100, 25});
    btnContinuaCalc = pulsante("btnContinuaCalc", QStringLiteral("Co&ntinua"), {25, 262, 100, 25});
    btnContinuaCont = pulsante("btnContinuaCont", QStringLiteral("Co&ntinua"), {25, 262, 100, 25});
    btnOmocodia = pulsante("btnOmocodia", QStringLiteral("&Omocodia"), {144, 262, 100, 25});
    btnRinunciaCont = pulsante("btnRinunciaCont", QStringLiteral("&Rinuncia"), {263, 262, 100, 25});
    btnSalva = pulsante("btnSalva", QStringLiteral("&Salva "), {263, 262, 100, 25});
    // At start only Calcola, Nuovo, Archivio and the tip button are on show: the layout of the
    // computing state.
    for (QPushButton *p :
         {btnControlla, btnContinuaCalc, btnContinuaCont, btnOmocodia, btnRinunciaCont, btnSalva})
        p->hide();
    spbTip =
        NuovoPulsante(m_client, "spbTip", QStringLiteral("Cambia colore ai dati sul tesserino !"),
                      QStringLiteral("tip"), {368, 262, 25, 25});

    // Right-hand column.
    pnlBanners = NuovoPannello(m_client, "pnlBanners", {366, 38, 120, 90});
    // The panel is filled white until MostraFrameBanner paints it in the frame's colour. The style
    // sheet selects this object name only, so the child labels keep their default look.
    pnlBanners->setAutoFillBackground(true);
    pnlBanners->setStyleSheet(QStringLiteral("QFrame#pnlBanners { background: white; }"));
    // The loading text and the picture cover the panel's whole area. The picture label is made
    // later and lies on top, so the text shows only while no picture is set.
    lblCaricamentoBanner = new QLabel(QStringLiteral("...Loading images"), pnlBanners);
    lblCaricamentoBanner->setObjectName(QStringLiteral("lblCaricamentoBanner"));
    lblCaricamentoBanner->setAlignment(Qt::AlignCenter);
    lblCaricamentoBanner->setGeometry(0, 0, 120, 90);
    imgBanners = new QLabel(pnlBanners);
    imgBanners->setObjectName(QStringLiteral("imgBanners"));
    imgBanners->setAlignment(Qt::AlignCenter);
    imgBanners->setGeometry(0, 0, 120, 90);
    pnlPulsanti = NuovoPannello(m_client, "pnlPulsanti", {366, 128, 120, 17});
    spbPrev = NuovoPulsante(pnlPulsanti, "spbPrev", QStringLiteral("Indietro"),
                            QStringLiteral("indietro"), {2, 1, 57, 15});
    spbNext = NuovoPulsante(pnlPulsanti, "spbNext", QStringLiteral("Avanti"),
                            QStringLiteral("avanti"), {61, 1, 57, 15});
    pnlAvviso = NuovoPannello(m_client, "pnlAvviso", {366, 150, 120, 36});
    spbAvviso = NuovoPulsante(pnlAvviso, "spbAvviso", QStringLiteral("Avviso !"),
                              QStringLiteral("avviso"), {4, 4, 112, 28});
    spbAvviso->setIconSize(QSize(24, 24));
    // Both validity marks sit in this panel; FormCreate gives each the notice button's bounds, so
    // they overlap each other and ImpostaStato shows at most one.
    pnlValidoOMeno = NuovoPannello(m_client, "pnlValidoOMeno", {366, 190, 120, 36});
    spbValido = NuovoPulsante(pnlValidoOMeno, "spbValido", QStringLiteral("Formalmente Corretto"),
                              QStringLiteral("valido"), {4, 4, 56, 28});
    spbNonValido = NuovoPulsante(pnlValidoOMeno, "spbNonValido", QStringLiteral("Non Valido"),
                                 QStringLiteral("nonvalido"), {60, 4, 56, 28});
    spbValido->hide();
    spbNonValido->hide();
    spbValido->setIconSize(QSize(24, 24));
    spbNonValido->setIconSize(QSize(24, 24));
    pnlDettagli = NuovoPannello(m_client, "pnlDettagli", {366, 230, 120, 28});
    spbBtnDettagli = NuovoPulsante(pnlDettagli, "spbBtnDettagli", QStringLiteral("Dettagli "),
                                   QStringLiteral("dettagli"), {4, 2, 112, 24});
    spbBtnDettagli->setText(QStringLiteral("Dettagli"));
    spbBtnDettagli->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Status bar.
    pnlJobState = new QLabel(m_client);
    pnlJobState->setObjectName(QStringLiteral("pnlJobState"));
    // Status bar along the bottom 20 pixels of the client area: job state on the left, clock on
    // the right.
    pnlJobState->setGeometry(0, 309, 380, 20);
    pnlJobState->setFrameShape(QFrame::Panel);
    pnlJobState->setFrameShadow(QFrame::Sunken);
    pnlJobState->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    {
        QFont f = FontArialGrassetto(9, m_classe);
        f.setBold(false);
        pnlJobState->setFont(f);
        QPalette p = pnlJobState->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        pnlJobState->setPalette(p);
    }
    pnlNow = new QLabel(m_client);
    pnlNow->setObjectName(QStringLiteral("pnlNow"));
    pnlNow->setGeometry(382, 309, 105, 20);
    pnlNow->setFrameShape(QFrame::Panel);
    pnlNow->setFrameShadow(QFrame::Sunken);
    pnlNow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QFont f = FontArialGrassetto(8, m_classe);
        f.setBold(false);
        f.setPixelSize(11);
        pnlNow->setFont(f);
    }

    timNow = new QTimer(this);
    timNow->setObjectName(QStringLiteral("timNow"));
    // A single 300 ms tick serves the minute clock, the banner due time and the paste commands.
    timNow->setInterval(300);

    // Tab order of the entry fields.
    setTabOrder(edmCodiceFiscale, edtCognome);
    setTabOrder(edtCognome, edtNome);
    setTabOrder(edtNome, edtSesso);
    setTabOrder(edtSesso, edtLuogoDiNascita);
    setTabOrder(edtLuogoDiNascita, stgLCLT);
    setTabOrder(stgLCLT, edmDataNascita);
    // Tab skips hidden or disabled widgets, so the list is a stop in the chain only while it is
    // open.
    setTabOrder(edmDataNascita, btnCalcola);

    // The stamp of an invalid code lies over the card and every field on it.
    imgNonValido->raise();

    // A right click on the client area or on the card opens popMenu; Collega connects both
    // requests.
    m_client->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TfrmMain::CreaMenu()
{
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // The window's own menu bar; the fixed size constraint below then counts its height in the
    // window size.
    setMenuBar(mnuMain);
    // A fixed single border: the window keeps the size of its client area and menu.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Each action is parented to the window, so it lives as long as the window, whichever menu
    // holds it.
    auto voce = [this](QMenu *menu, const char *nome, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(nome));
        menu->addAction(a);
        return a;
    };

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
    menuCF->addSeparator();
    mnuEsci = voce(menuCF, "mnuEsci", QStringLiteral("&Esci"));

    // Kept for its commands' enabled state; never seen.
    QMenu *menuArchivio = mnuMain->addMenu(QStringLiteral("&Archivio"));
    menuArchivio->setObjectName(QStringLiteral("mnuArchivio"));
    // The archive commands keep an enabled state through ComandiSalva and ComandiArchivio even
    // though their menu never shows; the push buttons and tool buttons expose the same slots.
    mnuArchivio = menuArchivio->menuAction();
    mnuArchivio->setVisible(false);
    mnuArchivio->setEnabled(false);
    mnuVedi = voce(menuArchivio, "mnuVedi", QStringLiteral("&Vedi"));
    mnuSalva = voce(menuArchivio, "mnuSalva", QStringLiteral("&Salva"));

    QMenu *menuIVA = mnuMain->addMenu(QStringLiteral("&Partita I.V.A."));
    menuIVA->setObjectName(QStringLiteral("mnuPartitaIVA"));
    mnuCheckPIVA = voce(menuIVA, "mnuCheckPIVA", QStringLiteral("&Controlla"));

    QMenu *menuOpzioni = mnuMain->addMenu(QStringLiteral("&Opzioni"));
    menuOpzioni->setObjectName(QStringLiteral("mnuOpzioni"));
    mnuPreferenze = voce(menuOpzioni, "mnuPreferenze", QStringLiteral("&Preferenze"));
    menuOpzioni->addSeparator();
    mnuMusic = voce(menuOpzioni, "mnuMusic", QStringLiteral("&Sottofondo musicale"));
    // The check mark holds the music choice; mnuMusicClick reads it to set the tool button's hint.
    mnuMusic->setCheckable(true);
    mnuBanners = voce(menuOpzioni, "mnuBanners", QStringLiteral("&Mostra Banners"));
    mnuBanners->setCheckable(true);
    // The banner code tests m_bannerAttivi, not this item's check state.
    mnuBanners->setChecked(true);
    mnuBanners->setVisible(false);
    mnuBanners->setEnabled(false);

    QMenu *menuInfo = mnuMain->addMenu(QStringLiteral("&?"));
    menuInfo->setObjectName(QStringLiteral("mnuInfo"));
    mnuHelp = voce(menuInfo, "mnuHelp", QStringLiteral("&Help"));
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

    // The context menu repeats the code commands. Collega connects each item to the same slot as
    // its menu counterpart, and the ComandiX helpers keep their enabled state in step.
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
    pnlToolBar1 = NuovoPannello(m_client, "pnlToolBar1", {2, 3, 78, 28});
    spbCalcolaCF =
        NuovoPulsante(pnlToolBar1, "spbCalcolaCF", QStringLiteral("Calcola Codice Fiscale"),
                      QStringLiteral("calcola"), {2, 2, 24, 24});
    spbControllaCF =
        NuovoPulsante(pnlToolBar1, "spbControllaCF", QStringLiteral("Controlla Codice Fiscale"),
                      QStringLiteral("controlla"), {27, 2, 24, 24});
    spbDettagli = NuovoPulsante(pnlToolBar1, "spbDettagli", QStringLiteral("Dettagli"),
                                QStringLiteral("dettagli"), {52, 2, 24, 24});

    pnlToolBarPlus = NuovoPannello(m_client, "pnlToolBarPlus", {82, 3, 53, 28});
    spbVedi = NuovoPulsante(pnlToolBarPlus, "spbVedi", QStringLiteral("Archivio Codici Fiscali"),
                            QStringLiteral("vedi"), {2, 2, 24, 24});
    spbSalva = NuovoPulsante(pnlToolBarPlus, "spbSalva", QStringLiteral("Salva in Archivio"),
                             QStringLiteral("salva"), {27, 2, 24, 24});

    pnlToolBar2 = NuovoPannello(m_client, "pnlToolBar2", {137, 3, 279, 28});
    struct Voce
    {
        QToolButton **pulsante;
        const char *nome;
        const char *hint;
        const char *glifo;
    };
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
    // Eleven buttons 25 pixels apart starting at x = 2: the last starts at 252 and ends at 276,
    // inside the 279-pixel panel.
    int x = 2;
    // Each new button is written through the stored member pointer, so the members are set before
    // Collega connects them.
    for (const Voce &v : voci) {
        *v.pulsante = NuovoPulsante(pnlToolBar2, v.nome, QString::fromUtf8(v.hint),
                                    QString::fromLatin1(v.glifo), {x, 2, 24, 24});
        x += 25;
    }
}

void TfrmMain::Collega()
{
    // Most commands have several entries (menu item, context item, tool button, push button); each
    // is connected to the same slot, so they all act alike.
    connect(btnCalcola, &QPushButton::clicked, this, &TfrmMain::btnCalcolaClick);
    connect(btnControlla, &QPushButton::clicked, this, &TfrmMain::btnControllaClick);
    connect(btnNuovo, &QPushButton::clicked, this, &TfrmMain::btnNuovoClick);
    connect(btnContinuaCalc, &QPushButton::clicked, this, &TfrmMain::btnContinuaCalcClick);
    connect(btnContinuaCont, &QPushButton::clicked, this, &TfrmMain::btnContinuaContClick);
    connect(btnRinunciaCont, &QPushButton::clicked, this, &TfrmMain::btnRinunciaContClick);
    connect(btnOmocodia, &QPushButton::clicked, this, &TfrmMain::btnOmocodiaClick);
    connect(btnVedi, &QPushButton::clicked, this, &TfrmMain::mnuVediClick);
    connect(btnSalva, &QPushButton::clicked, this, &TfrmMain::mnuSalvaClick);
    connect(spbTip, &QToolButton::clicked, this, &TfrmMain::spbTipClick);

    connect(mnuCalcolaCF, &QAction::triggered, this, &TfrmMain::mnuCalcolaCFClick);
    connect(mnuControllaCF, &QAction::triggered, this, &TfrmMain::mnuControllaCFClick);
    connect(mnuCopia, &QAction::triggered, this, &TfrmMain::mnuCopiaClick);
    connect(mnuCopiaImmagine, &QAction::triggered, this, &TfrmMain::mnuCopiaImmagineClick);
    connect(mnuIncolla, &QAction::triggered, this, &TfrmMain::mnuIncollaClick);
    connect(mnuAnnoEmissione, &QAction::triggered, this, &TfrmMain::mnuAnnoEmissioneClick);
    connect(mnuStampaCF, &QAction::triggered, this, &TfrmMain::mnuStampaCFClick);
    connect(mnuImpostaStampante, &QAction::triggered, this, &TfrmMain::mnuImpostaStampanteClick);
    connect(mnuEsci, &QAction::triggered, this, &TfrmMain::mnuEsciClick);
    connect(mnuVedi, &QAction::triggered, this, &TfrmMain::mnuVediClick);
    connect(mnuSalva, &QAction::triggered, this, &TfrmMain::mnuSalvaClick);
    connect(mnuCheckPIVA, &QAction::triggered, this, &TfrmMain::mnuCheckPIVAClick);
    connect(mnuPreferenze, &QAction::triggered, this, &TfrmMain::mnuPreferenzeClick);
    connect(mnuMusic, &QAction::triggered, this, &TfrmMain::mnuMusicClick);
    connect(mnuBanners, &QAction::triggered, this, &TfrmMain::mnuBannersClick);
    connect(mnuHelp, &QAction::triggered, this, &TfrmMain::mnuHelpClick);
    connect(mnuWebSite, &QAction::triggered, this, &TfrmMain::mnuWebSiteClick);
    connect(mnuMailBox, &QAction::triggered, this, &TfrmMain::mnuMailBoxClick);
    connect(mnuMailingListIscr, &QAction::triggered, this, &TfrmMain::mnuMailingListIscrClick);
    connect(mnuMailingListCanc, &QAction::triggered, this, &TfrmMain::mnuMailingListCancClick);
    connect(mnuAbout, &QAction::triggered, this, &TfrmMain::mnuAboutClick);
    connect(popCalcolaCF, &QAction::triggered, this, &TfrmMain::mnuCalcolaCFClick);
    connect(popControllaCF, &QAction::triggered, this, &TfrmMain::mnuControllaCFClick);
    connect(popCopia, &QAction::triggered, this, &TfrmMain::mnuCopiaClick);
    connect(popCopiaImmagine, &QAction::triggered, this, &TfrmMain::mnuCopiaImmagineClick);
    connect(popIncolla, &QAction::triggered, this, &TfrmMain::mnuIncollaClick);
    connect(AnnodiEmissione1, &QAction::triggered, this, &TfrmMain::mnuAnnoEmissioneClick);
    connect(popStampaCF, &QAction::triggered, this, &TfrmMain::mnuStampaCFClick);

    connect(spbCalcolaCF, &QToolButton::clicked, this, &TfrmMain::mnuCalcolaCFClick);
    connect(spbControllaCF, &QToolButton::clicked, this, &TfrmMain::mnuControllaCFClick);
    connect(spbDettagli, &QToolButton::clicked, this, &TfrmMain::spbbtnDettagliClick);
    connect(spbVedi, &QToolButton::clicked, this, &TfrmMain::mnuVediClick);
    connect(spbSalva, &QToolButton::clicked, this, &TfrmMain::mnuSalvaClick);
    connect(spbCopia, &QToolButton::clicked, this, &TfrmMain::mnuCopiaClick);
    connect(spbIncolla, &QToolButton::clicked, this, &TfrmMain::mnuIncollaClick);
    connect(spbCopiaImmagine, &QToolButton::clicked, this, &TfrmMain::mnuCopiaImmagineClick);
    connect(spbStampaCF, &QToolButton::clicked, this, &TfrmMain::mnuStampaCFClick);
    connect(spbImpostaStampante, &QToolButton::clicked, this, &TfrmMain::mnuImpostaStampanteClick);
    connect(spbPartitaIVA, &QToolButton::clicked, this, &TfrmMain::mnuCheckPIVAClick);
    connect(spbPreferenze, &QToolButton::clicked, this, &TfrmMain::mnuPreferenzeClick);
    // The tool button switches the music as the check item does.
    connect(spbMusic, &QToolButton::clicked, mnuMusic, &QAction::trigger);
    connect(spbWebSite, &QToolButton::clicked, this, &TfrmMain::mnuWebSiteClick);
    connect(spbMailTo, &QToolButton::clicked, this, &TfrmMain::mnuMailBoxClick);
    connect(spbHelp, &QToolButton::clicked, this, &TfrmMain::mnuHelpClick);
    connect(spbBtnDettagli, &QToolButton::clicked, this, &TfrmMain::spbbtnDettagliClick);
    connect(spbAvviso, &QToolButton::clicked, this, &TfrmMain::spbAvvisoClick);
    connect(spbValido, &QToolButton::clicked, this, &TfrmMain::spbValidoClick);
    connect(spbNonValido, &QToolButton::clicked, this, &TfrmMain::spbNonValidoClick);
    connect(spbPrev, &QToolButton::clicked, this, &TfrmMain::spbPrevClick);
    connect(spbNext, &QToolButton::clicked, this, &TfrmMain::spbNextClick);

    // The sex check runs on every change, whether typed or set by the program.
    connect(edtSesso, &QLineEdit::textChanged, this, &TfrmMain::edtSessoChange);
    connect(edtSesso, &TCampo::Entrato, this, &TfrmMain::edtSessoEnter);
    connect(edtLuogoDiNascita, &TCampo::Entrato, this, &TfrmMain::edtLuogoDiNascitaEnter);
    connect(edtLuogoDiNascita, &QLineEdit::textChanged, this, &TfrmMain::edtLuogoDiNascitaChange);
    connect(edtLuogoDiNascita, &TCampo::TastoGiu, this, &TfrmMain::edtLuogoDiNascitaKeyDown);
    connect(edtLuogoDiNascita, &TCampo::DoppioClic, this, &TfrmMain::edtLuogoDiNascitaDblClick);
    connect(edmDataNascita, &TCampo::Entrato, this, &TfrmMain::edmDataNascitaEnter);
    connect(edmCodiceFiscale, &QLineEdit::textChanged, this, &TfrmMain::edmCodiceFiscaleChange);
    // Each entry field reports clicks and double clicks to ClickOnEdit with itself as the source.
    // The place field is connected apart because its double click opens the list instead.
    for (TCampo *c :
         {edtCognome, edtNome, edtSesso, edtProvincia, edmDataNascita, edmCodiceFiscale}) {
        connect(c, &TCampo::Cliccato, this, [this, c] { ClickOnEdit(c); });
        connect(c, &TCampo::DoppioClic, this, [this, c] { ClickOnEdit(c); });
    }
    connect(edtLuogoDiNascita, &TCampo::Cliccato, this, [this] { ClickOnEdit(edtLuogoDiNascita); });
    // A click gives the list the focus before the press is handled, so the mark set here survives
    // stgLCLTEnter clearing it and the clicked row counts as the user's choice.
    connect(stgLCLT, &QTableView::pressed, this, [this] { m_rigaToccata = true; });
    connect(stgLCLT, &QTableView::clicked, this, [this] { ClickOnEdit(stgLCLT); });
    connect(stgLCLT, &QTableView::doubleClicked, this, &TfrmMain::stgLCLTDblClick);
    connect(stgLCLT->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &corrente, const QModelIndex &precedente) {
                // The list taking the focus without a current row makes its first row current:
                // no move of the user's.
                if (stgLCLT->hasFocus() && precedente.isValid())
                    m_rigaToccata = true;
                // The list applies the details rule to its current row whenever it shows.
                if (corrente.isValid() && stgLCLT->isVisibleTo(this))
                    DisponibilitaDettagli(m_tabelle.comuni.Riga(corrente.row()).Variazione());
            });

    // Each tick moves the banners on when due, refreshes the paste commands and rewrites the
    // clock.
    connect(timNow, &QTimer::timeout, this, &TfrmMain::OnTimerNow);
    // The request point comes in the source widget's coordinates and is mapped to the screen
    // before the menu pops up.
    auto mostraPop = [this](QWidget *sorgente, const QPoint &punto) {
        popMenu->popup(sorgente->mapToGlobal(punto));
    };
    connect(m_client, &QWidget::customContextMenuRequested, this,
            [this, mostraPop](const QPoint &p) { mostraPop(m_client, p); });
    connect(imgCardCF, &QWidget::customContextMenuRequested, this,
            [this, mostraPop](const QPoint &p) { mostraPop(imgCardCF, p); });
}

// --- Start-up ---

void TfrmMain::FormCreate()
{
    // User-text metrics of the card, by the screen's resolution class.
    m_metriche = MetricheTestoUtentePer(m_classe);

    // Dates are day/month/year with "/" everywhere.
    ScriviCampoData(QStringLiteral("  /  /    "));

    // Directories beside the program.
    m_cartellaProgramma = m_ambiente.cartellaProgramma.isEmpty()
                              ? QCoreApplication::applicationDirPath()
                              : m_ambiente.cartellaProgramma;
    // An empty directory in the environment means the default: the data directory found by
    // TrovaFile from the program directory, and banners in a Banners subdirectory.
    m_cartellaDati =
        m_ambiente.cartellaDati.isEmpty()
            ? QString::fromStdString(TrovaFile(m_cartellaProgramma.toStdString(), "data"))
            : m_ambiente.cartellaDati;
    m_cartellaBanner = m_ambiente.cartellaBanner.isEmpty()
                           ? QDir(m_cartellaProgramma).filePath(QStringLiteral("Banners"))
                           : m_ambiente.cartellaBanner;
    // The archive and help file names are fixed; only their directories vary.
    m_fileArchivio = QDir(m_cartellaDati).filePath(QStringLiteral("CFSTore.xde"));
    m_fileHelp = QDir(m_cartellaProgramma).filePath(QStringLiteral("Velmora.hlp"));

    // Settings load after m_metriche is set, because the user text is drawn on the card with those
    // metrics.
    CaricaImpostazioni();

    // Banners on: the table, both panels, the first picture.
    InstallaBanner();
    // The pictures are copied into place first, so the banner table is built from a directory that
    // holds them.
    m_banner.Costruisci(m_cartellaBanner);
    pnlBanners->show();
    pnlPulsanti->show();
    // Shows the first frame, which also sets its due time.
    MostraFrameBanner();

    imgBanners->setCursor(CursoreHandLink());
    imgVelmora->setCursor(CursoreHandLink());
    // The logo is placed 2 pixels below the card's top edge, whatever the card's position.
    imgVelmora->move(imgVelmora->x(), imgCardCF->y() + 2);
    imgBanners->installEventFilter(this);

    // m_versione is the four characters at offset 8 of the title; the mail commands put it in
    // their subjects. The window title is cut to 80 characters.
    m_versione = TitoloApplicazione.mid(8, 4);
    setWindowTitle(TitoloApplicazione.left(80));

    pnlJobState->setText(StatoCalcolo);
    pnlNow->setText(QStringLiteral("  ") +
                    Adesso().toString(QStringLiteral("dd/MM/yyyy - hh:mm ")));

    // Tables load after the model exists and before any place can be chosen; a failure is kept for
    // FormActivate to report.
    CaricaTabelle();

    edtLuogoDiNascita->setToolTip(HintLuogo);
    edmDataNascita->setToolTip(HintData);

    // Buttons that share a slot take its bounds; the validity buttons overlap the notice
    // button's place.
    spbValido->setGeometry(spbAvviso->geometry());
    spbNonValido->setGeometry(spbAvviso->geometry());
    spbValido->setToolTip(QStringLiteral("Formalmente Corretto"));
    spbNonValido->setToolTip(QStringLiteral("Non Valido"));
    // Buttons that share a place take the bounds of the button shown at start, so swapping them
    // never moves anything.
    for (QPushButton *p : {btnControlla, btnContinuaCalc, btnContinuaCont})
        p->setGeometry(btnCalcola->geometry());
    btnRinunciaCont->setGeometry(btnVedi->geometry());
    btnOmocodia->setGeometry(btnNuovo->geometry());

    // The issue year starts at the current year; mnuAnnoEmissioneClick can change it, and
    // DisegnaPiede draws it on the card.
    lblAnnoCard->setText(QString::number(Adesso().date().year()));
    DisegnaPiede();

    ScriviCampoCodice(QString());

    btnSalva->setGeometry(btnVedi->geometry());
    // Salva starts hidden and off, together with its tool button and menu item.
    ComandiSalva(false);
    Acceso(spbTip, false);

    // Puts the window in the computing state. Setting no previous job afterwards means the first
    // switch to checking also empties the fields.
    ImpostaStato(Stato::Calcolo);
    m_ultimoLavoro = Lavoro::Nessuno;
    AggiornaImmagineTesserino();

    // Centred on the screen.
    adjustSize();
    // adjustSize has already run, so rect() holds the final size, menu bar included, when the
    // window is centred on the primary screen's free area.
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
}

void TfrmMain::CaricaImpostazioni()
{
    // A settings file named by the environment is set before loading, so the load reads that file.
    if (!m_ambiente.fileImpostazioni.isEmpty())
        ImpostaFileImpostazioni(m_ambiente.fileImpostazioni);
    // The scope operator calls the free loading function; without it the name would be this member
    // itself.
    m_impostazioni = ::CaricaImpostazioni();
    ApplicaColoreCodice();
    // The user text from the settings is painted onto the working card, in the colour
    // ColoreImpostazione gives for the stored value, and the picture on show is refreshed.
    DisegnaTestoUtente(m_tesserino, m_impostazioni.userText,
                       QColorDaColore(ColoreImpostazione(Impostazione::UserTextColor,
                                                         m_impostazioni.userTextColor)),
                       m_metriche, m_classe);
    AggiornaImmagineTesserino();
}

void TfrmMain::CaricaTabelle()
{
    // A non-empty result means failure; whatever was read stays loaded.
    const EsitoFile errore = m_tabelle.Carica(m_cartellaDati.toStdString());
    if (errore) {
        // The program goes on with whatever was read (nothing, for a missing file); the
        // user learns of it once the window is on the screen.
        m_erroreCaricamento = QString::fromStdString(errore->Messaggio()) +
                              QStringLiteral("\n\nIl programma prosegue senza l'elenco completo "
                                             "delle località.");
    }
    // The model is reset after every load, even a failed one, so the list matches the table.
    m_modello->Ricarica();
    // The width is set again after the reset so that the name column keeps its 230 pixels.
    stgLCLT->setColumnWidth(0, 230);
}

void TfrmMain::InstallaBanner()
{
    // The pictures are shipped inside the program; put them in the banner directory when
    // they are not there yet.
    QDir().mkpath(m_cartellaBanner);
    // Files already present are kept, so a picture replaced in that directory is not overwritten.
    for (const char *nome : {BannerBenvenuto, BannerIdeato, BannerProdotto}) {
        const QString destinazione = QDir(m_cartellaBanner).filePath(QLatin1String(nome));
        if (!QFileInfo::exists(destinazione))
            QFile::copy(QStringLiteral(":/main/banners/") + QLatin1String(nome), destinazione);
    }
}

// Runs on every activation of the window, called from changeEvent.
void TfrmMain::FormActivate()
{
    // The first activation ends the hand cursor of the splash.
    if (!m_cursoreSplashTolto) {
        // The override cursor is restored only once and only if one is set, so a later activation
        // does not undo an override set elsewhere.
        m_cursoreSplashTolto = true;
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // The timer starts at the first activation and runs from then on.
    if (!timNow->isActive())
        timNow->start();
    // No time of day is below zero, so with banners on the next tick moves the rotation on from
    // the welcome picture shown below.
    m_banner.prossimo = 0.0;

    // The welcome picture comes back at every activation.
    imgBanners->clear();
    const EsitoGif gif = CaricaGif(QDir(m_cartellaBanner).filePath(QLatin1String(BannerBenvenuto)));
    if (!gif.immagine.isNull()) {
        imgBanners->setPixmap(QPixmap::fromImage(gif.immagine));
        imgBanners->setToolTip(QStringLiteral("Velmora Site"));
    } else if (!m_erroreBannerMostrato) {
        // Reported once: a report at every activation would reactivate the window for ever.
        m_erroreBannerMostrato = true;
        // The report is posted to the event loop so it appears after the activation has been
        // handled; the message is copied into the lambda.
        QTimer::singleShot(0, this, [errore = gif.errore] {
            MostraEccezione(std::runtime_error(errore.toStdString()));
        });
    }
    pnlBanners->update();

    // The table-load error is likewise reported once, and posted so its message box opens after
    // the activation has been handled.
    if (!m_erroreCaricamento.isEmpty() && !m_erroreCaricamentoMostrato) {
        m_erroreCaricamentoMostrato = true;
        QTimer::singleShot(0, this, [this] {
            MostraMessageBox(this, QMessageBox::Critical, QStringLiteral("Velmora - Avviso"),
                             m_erroreCaricamento);
        });
    }
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation;
    // isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the application by the same path as the Exit command.
    mnuEsciClick();
    event->accept();
}

void TfrmMain::mnuEsciClick()
{
    QCoreApplication::quit();
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus; from any other control it presses the
    // default button while that is on show.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only an enabled, shown push button of this window counts; the window receives Enter only
        // when the focused control passes the key on.
        auto *conFuoco = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (conFuoco && conFuoco->window() == this && conFuoco->isEnabled() &&
            !conFuoco->isHidden()) {
            conFuoco->click();
            return;
        }
        // Controlla is the one default button, used in the checking layout; Enter from a field
        // presses no other button.
        if (btnControlla->isEnabled() && !btnControlla->isHidden()) {
            btnControlla->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

bool TfrmMain::eventFilter(QObject *oggetto, QEvent *event)
{
    // A single or double press on the banner opens its link, and the event is consumed so the
    // label does nothing else with it.
    if (oggetto == imgBanners && (event->type() == QEvent::MouseButtonPress ||
                                  event->type() == QEvent::MouseButtonDblClick)) {
        imgBannersClick();
        return true;
    }
    if (oggetto == imgVelmora && event->type() == QEvent::MouseButtonPress) {
        mnuWebSiteClick();
        return true;
    }
    if (oggetto == stgLCLT &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The window losing or regaining the active state, or a pop-up menu, moves the focus
        // neither out of the list nor into it.
        const auto motivo = static_cast<QFocusEvent *>(event)->reason();
        // Only reasons other than window activation and pop-ups are real focus moves. These events
        // are not consumed, so the list still handles them itself.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn)
                stgLCLTEnter();
            else
                stgLCLTExit();
        }
    }
    return QMainWindow::eventFilter(oggetto, event);
}

// --- States ---

void TfrmMain::Acceso(QWidget *controllo, bool acceso)
{
    // Enabled and visible always change together for the controls passed here, so a hidden control
    // is also disabled.
    controllo->setEnabled(acceso);
    controllo->setVisible(acceso);
}

// Each command has a menu item, a context item and a tool button; the ComandiX helpers switch all
// three together.
void TfrmMain::ComandiStampa(bool attivi)
{
    mnuStampaCF->setEnabled(attivi);
    popStampaCF->setEnabled(attivi);
    spbStampaCF->setEnabled(attivi);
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

// Salva's push button is shown or hidden with its state, while its tool button and menu item are
// only enabled or disabled.
void TfrmMain::ComandiSalva(bool attivi)
{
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

// The tool button greys out; the panel with the Dettagli button is hidden altogether.
void TfrmMain::ComandiDettagli(bool attivi)
{
    spbDettagli->setEnabled(attivi);
    Acceso(pnlDettagli, attivi);
}

void TfrmMain::PannelloValidita(bool attivo)
{
    Acceso(pnlValidoOMeno, attivo);
}

// Maps each state to a layout. The prompt states only save the status text and choose the input
// purpose, leaving m_stato unchanged. Valido and NonValido set the verdict marks and stop there.
// RisultatoCalcolo shows the valid mark and then goes on to the result layout. Calcolo and
// Controllo rebuild the whole entry layout.
void TfrmMain::ImpostaStato(Stato stato)
{
    const bool calcolo = stato == Stato::Calcolo;
    const bool controllo = stato == Stato::Controllo;
    const bool risultato = stato == Stato::RisultatoCalcolo;
    const bool valido = stato == Stato::Valido || risultato;
    const bool nonValido = stato == Stato::NonValido;
    const bool prompt = stato == Stato::PromptPartitaIVA || stato == Stato::PromptStampa ||
                        stato == Stato::PromptAnno;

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
        default:
            m_scopoInput = ScopoInput::AnnoEmissione;
            pnlJobState->setText(QStringLiteral(" Modifica Anno di emissione "));
            break;
        }
        return;
    }

    // Example: RisultatoCalcolo makes both valido and risultato true, so spbValido shows, the
    // stamp hides, and control falls through to the result branch below.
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

    if (calcolo) {
        // A new computation clears what the last check left: no substitutions, m_luogoNoto and
        // m_infoLuogoInSospeso set, details off and empty.
        m_sostituzioni = 0;
        m_luogoNoto = true;
        m_infoLuogoInSospeso = true;
        m_dettagliDisponibili = false;
        m_dettagli.clear();
        NascondiLista();
        ComandiDettagli(false);
        m_lblDettagli = QStringLiteral(" Informazioni sulla località");
        // The card is cleared while the fields still hold the old data, so the white over-drawing
        // covers exactly what was drawn.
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
        // The code field belongs to checking only; here it is locked and hidden.
        edmCodiceFiscale->setReadOnly(true);
        edmCodiceFiscale->hide();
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
        pnlJobState->setText(StatoCalcolo);
        PannelloValidita(false);
        // The focus goes to the surname, the first field of the computing layout.
        edtCognome->setFocus();
    } else if (controllo) {
        CancellaDatiTesserino();
        // Coming back to checking from a check keeps the code typed before; coming from any other
        // job empties the fields.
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
        // Paste is offered at once when the clipboard holds text; OnTimerNow keeps it current
        // afterwards.
        ComandiIncolla(ClipboardHaTesto());
        pnlJobState->setText(StatoControllo);
    } else if (risultato) {
        // Result layout: entry buttons off, output commands on, and the focus on Continua, where
        // ClickOnEdit also sends any click on a field.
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
        // lblCodFisc is blanked here, so callers must write the computed code after this call.
        lblCodFisc->setText(QStringLiteral(" "));
    }
    m_stato = stato;
}

// Empties the card, the code, the label, every field and the date and returns the list to its
// first row; the layout itself is not changed.
void TfrmMain::PulisciCampi()
{
    CancellaDatiTesserino();
    lblCodFisc->setText(QStringLiteral(" "));
    ScriviCampoCodice(QString());
    const bool prima = m_inCompletamento;
    m_inCompletamento = true; // the program empties the place field: no completion
    for (TCampo *c : {edtCognome, edtNome, edtSesso, edtLuogoDiNascita, edtProvincia})
        c->clear();
    // The previous flag is restored instead of cleared, so a caller that had set it keeps it set.
    m_inCompletamento = prima;
    ScriviCampoData(QString());
    m_luogoScelto = false;
    // The list returns to its first row and no place is marked as chosen.
    ImpostaRigaCorrente(0);
}

// --- Card ---

DatiTesserino TfrmMain::DatiCampi() const
{
    // Gathers the card data from the widgets: the code as shown in lblCodFisc, and the date as the
    // 10-character masked text.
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
    // The current field data is first drawn in white over itself, then the band is restored from
    // the empty card.
    DisegnaDatiTesserino(m_tesserino, DatiCampi(), Qt::white, Qt::white, m_classe);
    // A value wider than its place runs past its blanking run, over the labels beside it:
    // the band of the personal data comes back as the card was shipped, so that nothing of
    // one person is left on the next one's card and no label stays wiped.
    const QRect banda(PosizioneCodice.x(), PosizioneCodice.y(),
                      LarghezzaTesserino - PosizioneCodice.x(),
                      PosizioneAnnoEmissione.y() - PosizioneCodice.y());
    {
        // The painter lives in its own block, so it has finished with the image before the label
        // gets the new picture. CompositionMode_Source copies the band's pixels as they are, alpha
        // included, instead of blending them.
        QPainter pittore(&m_tesserino);
        pittore.setCompositionMode(QPainter::CompositionMode_Source);
        pittore.drawImage(banda.topLeft(), m_tesserinoVuoto, banda);
    }
    AggiornaImmagineTesserino();
}

void TfrmMain::MostraTesserino()
{
    // The fields hide once their data is painted onto the card, so the card shows the data in the
    // settings' colours.
    for (TCampo *c :
         {edtCognome, edtNome, edtSesso, edtLuogoDiNascita, edtProvincia, edmDataNascita})
        c->hide();
    MostraSulTesserino(m_tesserino, DatiCampi(), m_impostazioni.cfColor,
                       m_impostazioni.altriDatiColor, m_classe);
    AggiornaImmagineTesserino();
}

void TfrmMain::AggiornaImmagineTesserino()
{
    // The label holds a pixmap made from the image, so every change to m_tesserino needs this call
    // to be seen.
    imgCardCF->setPixmap(QPixmap::fromImage(m_tesserino));
}

void TfrmMain::DisegnaPiede()
{
    // The footer holds the issue year from lblAnnoCard and the user text in its colour.
    DisegnaPiedeTesserino(m_tesserino, lblAnnoCard->text(), m_impostazioni.userText,
                          QColorDaColore(ColoreImpostazione(Impostazione::UserTextColor,
                                                            m_impostazioni.userTextColor)),
                          m_metriche, m_classe);
    AggiornaImmagineTesserino();
}

void TfrmMain::ApplicaColoreCodice()
{
    const QColor colore =
        QColorDaColore(ColoreImpostazione(Impostazione::CFColor, m_impostazioni.cfColor));
    // The line edit paints its text with Text and the label with WindowText, so both roles are
    // set.
    for (QWidget *w :
         {static_cast<QWidget *>(edmCodiceFiscale), static_cast<QWidget *>(lblCodFisc)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, colore);
        p.setColor(QPalette::WindowText, colore);
        w->setPalette(p);
    }
}

// --- Fields ---

QString TfrmMain::TestoCodice() const
{
    // The field shows 19 characters: groups starting at 0, 4, 8 and 14 with blanks between them.
    // Padding to 19 first keeps every slice full on shorter text. Example: "ABC DEF 12G34 H567I"
    // gives "ABCDEF12G34H567I"; unfilled positions stay blanks, so the result always has 16
    // characters.
    const QString mostrato = edmCodiceFiscale->displayText().leftJustified(19, QLatin1Char(' '));
    return mostrato.mid(0, 3) + mostrato.mid(4, 3) + mostrato.mid(8, 5) + mostrato.mid(14, 5);
}

QString TfrmMain::TestoData() const
{
    // Always 10 characters, with blanks in the unfilled positions.
    return edmDataNascita->displayText().leftJustified(10, QLatin1Char(' '));
}

// On a masked field setText leaves the caret after the text; for blank text it is put back at 0 so
// that typing starts at the first position.
void TfrmMain::ScriviCampoData(const QString &testo)
{
    edmDataNascita->setText(testo);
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
    // Without a current row the first row is reported, so callers always get a row number that is
    // in range whenever the table is not empty.
    return corrente.isValid() ? corrente.row() : 0;
}

void TfrmMain::ImpostaRigaCorrente(int riga)
{
    // An empty table would make the upper bound -1, below the lower bound, which std::clamp does
    // not allow.
    if (m_tabelle.comuni.Vuota())
        return;
    // Example: with 5 rows, 9 becomes 4 and -3 becomes 0.
    riga = std::clamp(riga, 0, m_tabelle.comuni.Righe() - 1);
    const QModelIndex indice = m_modello->index(riga, 0);
    // Making the row current also fires currentRowChanged, which updates the details when the list
    // is shown.
    stgLCLT->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    stgLCLT->scrollTo(indice, QAbstractItemView::PositionAtTop);
}

QDateTime TfrmMain::Adesso() const
{
    // The environment may supply a clock; every date and time in the window comes through here so
    // it can be set from outside.
    return m_ambiente.orologio ? m_ambiente.orologio() : QDateTime::currentDateTime();
}

bool TfrmMain::ClipboardHaTesto() const
{
    const QMimeData *dati = QGuiApplication::clipboard()->mimeData();
    // A clipboard holding only empty text counts as having none.
    return dati && dati->hasText() && !dati->text().isEmpty();
}

void TfrmMain::edtSessoChange()
{
    const QString testo = edtSesso->text();
    // The upper-case validator has already raised the letter, so "f" arrives as "F". Any other
    // first letter clears the field and keeps the focus there; the clear runs this handler again
    // with empty text, which passes.
    if (!testo.isEmpty() && testo[0] != QLatin1Char('F') && testo[0] != QLatin1Char('M')) {
        edtSesso->clear();
        edtSesso->selectAll();
        edtSesso->setFocus();
    }
}

void TfrmMain::edtSessoEnter()
{
    // Reaching the sex field closes the list and, if a place was typed, takes the list's current
    // row as the place.
    NascondiLista();
    if (!edtLuogoDiNascita->text().trimmed().isEmpty())
        ConfermaRigaCorrente();
    edtSesso->setFocus();
    // With no place typed, no place is chosen and details are off.
    if (edtLuogoDiNascita->text().isEmpty()) {
        m_luogoScelto = false;
        ComandiDettagli(false);
    }
}

void TfrmMain::ClickOnEdit(QWidget *sorgente)
{
    // While a computed result is on show, a click in any field sends the focus to Continua instead
    // of editing.
    if (btnContinuaCalc->isEnabled() && !btnContinuaCalc->isHidden()) {
        btnContinuaCalc->setFocus();
        return;
    }
    // The list and the place field manage the list themselves.
    if (sorgente == stgLCLT || sorgente == edtLuogoDiNascita)
        return;
    NascondiLista();
    // A click on another field while no place is chosen takes the current row for any typed place,
    // as leaving the place field does.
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
    // Opening the list sets m_luogoScelto; edtLuogoDiNascitaChange clears it again while the user
    // types.
    m_luogoScelto = true;
    lsbBordoComune->setEnabled(true);
    lsbBordoComune->show();
    // The frame is raised first and the list after it, so the list lies above its frame and both
    // lie above the fields that share the area.
    lsbBordoComune->raise();
    stgLCLT->setEnabled(true);
    stgLCLT->show();
    stgLCLT->raise();
    // The current row is brought to the top of the view.
    stgLCLT->scrollTo(m_modello->index(RigaCorrente(), 0), QAbstractItemView::PositionAtTop);
    // While the list is open the details follow its current row.
    if (!m_tabelle.comuni.Vuota())
        DisponibilitaDettagli(m_tabelle.comuni.Riga(RigaCorrente()).Variazione());
}

void TfrmMain::NascondiLista()
{
    lsbBordoComune->setEnabled(false);
    lsbBordoComune->hide();
    stgLCLT->setEnabled(false);
    stgLCLT->hide();
    // Details switch off only when the place field is empty; a place still written keeps them as
    // they were.
    if (edtLuogoDiNascita->text().isEmpty()) {
        spbDettagli->setEnabled(false);
        Acceso(pnlDettagli, false);
    }
}

void TfrmMain::ConfermaRigaCorrente()
{
    if (m_tabelle.comuni.Vuota())
        return;
    const RigaComune &riga = m_tabelle.comuni.Riga(RigaCorrente());
    const bool prima = m_inCompletamento;
    m_inCompletamento = true;
    // The name goes through Rifila before it is written, whereas SelezionaLocalita writes the
    // stored column unchanged. The flag keeps edtLuogoDiNascitaChange from completing this
    // program-set text, and its previous value is restored afterwards.
    edtLuogoDiNascita->setText(DaWin(Rifila(riga.Nome())));
    edtProvincia->setText(DaWin(riga.Provincia()));
    m_inCompletamento = prima;
    m_luogoScelto = true;
    DisponibilitaDettagli(riga.Variazione());
}

// Looks a place up by name and province. A negative row returns false with no place chosen and the
// fields untouched; otherwise the row becomes current and both fields are filled.
bool TfrmMain::SelezionaLocalita(const QString &nome, const QString &provincia)
{
    m_luogoScelto = false;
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
    // The free function decides from the row's Variazione value and m_dettagliDisponibili whether
    // the details commands are on.
    ComandiDettagli(::DettagliDisponibili(flag, m_dettagliDisponibili));
}

void TfrmMain::edtLuogoDiNascitaEnter()
{
    // A computed result on show leaves the field alone.
    if (btnContinuaCalc->isEnabled())
        return;
    // In the computing layout, entering the field selects its text and opens the list, with the
    // focus kept on the field.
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
    // Any typed change withdraws an earlier choice until completion decides again.
    m_luogoScelto = false;
    // The list opens on the first keystroke if it was closed.
    if (btnCalcola->isEnabled() && !stgLCLT->isEnabled())
        MostraLista();
    // Completion gets the current province, row and choice flag, and returns the completed text,
    // province, row, caret rule and choice.
    StatoLuogo prima;
    prima.provincia = AWin(edtProvincia->text());
    prima.riga = RigaCorrente();
    prima.luogoScelto = m_luogoScelto;
    const StatoLuogo dopo = Completa(m_tabelle.comuni, AWin(edtLuogoDiNascita->text()), prima);

    // Set during the writes below so they do not re-enter this handler.
    m_inCompletamento = true;
    const QString testo = DaWin(dopo.testo);
    // Writing only a changed text leaves the user's caret and selection alone when completion
    // changed nothing.
    if (testo != edtLuogoDiNascita->text())
        edtLuogoDiNascita->setText(testo);
    // When completion asks for it, the caret goes after the text with nothing selected.
    if (dopo.cursoreAllaFine) {
        edtLuogoDiNascita->deselect();
        edtLuogoDiNascita->setCursorPosition(static_cast<int>(testo.size()));
    }
    edtProvincia->setText(DaWin(dopo.provincia));
    m_inCompletamento = false;
    stgLCLT->setEnabled(true);
    // The row is set again when it moved or when the field is empty; otherwise the same row is
    // only scrolled to the top.
    if (dopo.riga != RigaCorrente() || testo.isEmpty())
        ImpostaRigaCorrente(dopo.riga);
    else
        stgLCLT->scrollTo(m_modello->index(dopo.riga, 0), QAbstractItemView::PositionAtTop);
    // The choice flag comes last, from completion; none of the writes above sets it.
    m_luogoScelto = dopo.luogoScelto;
}

void TfrmMain::edtLuogoDiNascitaKeyDown()
{
    // The key counts only while the place field still has the focus.
    if (!edtLuogoDiNascita->hasFocus())
        return;
    MostraLista();
    // The focus moves into the list only if it actually opened and is visible, so Down arrow then
    // moves through the rows.
    if (stgLCLT->isEnabled() && stgLCLT->isVisibleTo(this))
        stgLCLT->setFocus();
}

void TfrmMain::edtLuogoDiNascitaDblClick()
{
    // Only in the computing layout, where Calcola is enabled.
    if (edtLuogoDiNascita->hasFocus() && btnCalcola->isEnabled()) {
        MostraLista();
        stgLCLT->setFocus();
    }
}

void TfrmMain::edmDataNascitaEnter()
{
    // Entering the date closes the list and selects the date, so typing replaces it.
    NascondiLista();
    edmDataNascita->selectAll();
}

void TfrmMain::stgLCLTEnter()
{
    MostraLista();
    // m_grigliaEntrata records the entry for stgLCLTExit; m_rigaToccata is cleared, so only a
    // later click or move marks a row as chosen.
    m_grigliaEntrata = true;
    m_rigaToccata = false;
}

void TfrmMain::stgLCLTExit()
{
    // The list is hidden here only when no entry was recorded; the flag is cleared at the end, so
    // each exit uses up one entry.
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
    // A double click on a row takes it, closes the list and moves on to the date.
    ConfermaRigaCorrente();
    NascondiLista();
    edmDataNascita->setFocus();
}

// --- Job commands ---

void TfrmMain::btnCalcolaClick()
{
    // The list closes before the fields are read.
    if (stgLCLT->isEnabled())
        NascondiLista();
    // m_richiamato is cleared; btnControllaClick passes it to AnalizzaCF.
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
    // Province, code and Variazione come from the list's current row even when no place was
    // chosen; dati.luogoScelto goes with them to CalcolaCF. An empty table leaves them empty.
    if (!m_tabelle.comuni.Vuota()) {
        const RigaComune &riga = m_tabelle.comuni.Riga(RigaCorrente());
        dati.provincia.assign(riga.Provincia());
        dati.sigla.assign(riga.Sigla());
        dati.variazione.assign(1, riga.Variazione());
    }
    // The current year comes from the settable clock.
    dati.annoCorrente = Adesso().date().year();

    const EsitoCalcolo esito = CalcolaCF(dati);
    // A positive report height from the computation is passed on; zero leaves the current one as
    // it is.
    if (esito.altezzaRapporto > 0)
        ImpostaAltezzaRapporto(esito.altezzaRapporto);
    // On failure the result says which fields to empty or rewrite, whether to show the place field
    // and the list, and where the focus goes; the message is shown last.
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
        // The focus goes only to a field that can take it.
        if (fuoco && fuoco->isEnabled() && !fuoco->isHidden())
            fuoco->setFocus();
        // Selected again after the focus move, because entering the place field runs its own
        // handlers.
        if (esito.riscriviLuogo)
            edtLuogoDiNascita->selectAll();
        MostraEccezione(EMyException(DaWin(esito.messaggio)));
        return;
    }

    m_ultimoLavoro = Lavoro::Calcolo;
    // The date is written back as the computation returned it.
    ScriviCampoData(DaWin(esito.data));
    // The result layout must come before the code is written, because it blanks lblCodFisc.
    ImpostaStato(Stato::RisultatoCalcolo);
    // The code is made from the list's current row: the card shows that row's name and
    // province, not a partial name left in the field when the list was opened for it.
    ConfermaRigaCorrente();
    // The details follow the variation the computation returned.
    DisponibilitaDettagli(esito.variazione);
    lblCodFisc->setText(DaWin(esito.visualizzato));
    // Hides the fields and paints the data onto the card.
    MostraTesserino();
}

void TfrmMain::btnControllaClick()
{
    // 16 characters with blanks in unfilled positions, passed to ControllaFormaCF as they are.
    const QString testo = TestoCodice();
    const std::string codice = AWin(testo);
    const EsitoForma forma = ControllaFormaCF(codice);
    if (!forma.Corretto()) {
        // A failed form check may empty the field, move the focus to it, or both, as its result
        // directs.
        if (forma.SvuotaCampo())
            ScriviCampoCodice(QString());
        if (forma.SpostaFuoco() && edmCodiceFiscale->isEnabled() && !edmCodiceFiscale->isHidden())
            edmCodiceFiscale->setFocus();
        MostraEccezione(EMyException(DaWin(forma.Messaggio())));
        return;
    }

    // Marks the job, so a Continua back to checking keeps this code.
    m_ultimoLavoro = Lavoro::Controllo;
    // AnalizzaCF gets the code twice, together with m_richiamato, the place table and the current
    // year.
    const RisultatoAnalisi analisi =
        AnalizzaCF(codice, codice, m_richiamato, m_tabelle.comuni, Adesso().date().year());

    // The analysis report lines become the details text.
    m_dettagli.clear();
    for (const std::string &riga : analisi.rapporto)
        m_dettagli << DaWin(riga);
    m_dettagliDisponibili = analisi.dettagliDisponibili;
    m_luogoNoto = analisi.luogoNoto;
    m_infoLuogoInSospeso = analisi.infoLuogoInSospeso;
    m_sostituzioni = analisi.sostituzioni;
    if (analisi.cognome)
        edtCognome->setText(DaWin(*analisi.cognome));
    if (analisi.nome)
        edtNome->setText(DaWin(*analisi.nome));
    // A sex the code does not give is left out: the field may still hold the one of the
    // code checked before Continua.
    edtSesso->setText(analisi.sesso ? DaWin(*analisi.sesso) : QString());
    // The date is written as AnalizzaCF returned it.
    ScriviCampoData(DaWin(analisi.data));
    // Place and province are written with the completion guard set, so they are not completed.
    m_inCompletamento = true;
    edtLuogoDiNascita->setText(DaWin(analisi.luogo));
    edtProvincia->setText(DaWin(analisi.provincia));
    m_inCompletamento = false;
    // A negative row means the place was not found: the list shows its first row and no place is
    // chosen.
    ImpostaRigaCorrente(std::max(analisi.riga, 0));
    if (analisi.riga < 0)
        m_luogoScelto = false;
    // Written before ImpostaStato, which leaves the label untouched for a verdict.
    lblCodFisc->setText(DaWin(analisi.etichetta));

    // A valid code unlocks printing and copying; an invalid one only shows the stamp.
    if (analisi.valido) {
        ImpostaStato(Stato::Valido);
        ComandiStampa(true);
        ComandiCopia(true);
        ComandiCopiaImmagine(true);
        ComandiArchivio(false);
    } else {
        ImpostaStato(Stato::NonValido);
    }
    // The details follow the list's current row; with no table a blank Variazione is used.
    if (!m_tabelle.comuni.Vuota())
        DisponibilitaDettagli(m_tabelle.comuni.Riga(RigaCorrente()).Variazione());
    else
        DisponibilitaDettagli(' ');
    // The field now looks like a printed label: no frame, read-only, arrow cursor.
    edmCodiceFiscale->setFrame(false);
    edmCodiceFiscale->setReadOnly(true);
    edmCodiceFiscale->setCursor(Qt::ArrowCursor);
    MostraTesserino();
    // Only Continua remains for leaving the verdict layout.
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
    // The fields are emptied first, so ImpostaStato's test of the previous job changes nothing
    // here.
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
    // An enabled Calcola means the computing layout, so Nuovo restarts whichever job is open.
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
    // The label is written with 43 blanks before the card is cleared, so the clearing draws no
    // code text.
    lblCodFisc->setText(QString(43, QLatin1Char(' ')));
    CancellaDatiTesserino();
    // The fields are emptied only while the invalid mark is on show; otherwise the person's data
    // stays for the next computation, since ImpostaStato(Calcolo) shows the fields again without
    // emptying them.
    if (!spbNonValido->isHidden())
        PulisciCampi();
    ImpostaStato(Stato::Calcolo);
    // A place chosen before gets its details back after the computing state has switched them off.
    if (m_luogoScelto && !m_tabelle.comuni.Vuota())
        DisponibilitaDettagli(m_tabelle.comuni.Riga(RigaCorrente()).Variazione());
}

void TfrmMain::btnContinuaContClick()
{
    // The last job was a check, so ImpostaStato keeps the code; its selection is dropped so that
    // typing does not replace it.
    CancellaDatiTesserino();
    ImpostaStato(Stato::Controllo);
    if (!TestoCodice().trimmed().isEmpty())
        edmCodiceFiscale->deselect();
}

// --- Other commands ---

void TfrmMain::RipristinaStatoLavoro()
{
    pnlJobState->setText(m_statoLavoroSalvato);
}

// The prompt state only changes the status text. The input box is modal, and update repaints the
// window after it closes. The result text is shown for every outcome.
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
    // Two checks: SoloCifre on the trimmed text, then the text with only its leading blanks
    // removed must be all digits. Example: "  123" passes both; "123 " passes the first and fails
    // the second, which gives a conversion error.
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
    // Years below the fixed lower limit are refused.
    if (anno < 1976) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Anno di emissione non consentito"));
        return;
    }
    // The label takes the text as typed, leading blanks included, and the footer is redrawn with
    // it.
    lblAnnoCard->setText(risposta.valore);
    DisegnaPiede();
    RipristinaStatoLavoro();
}

void TfrmMain::mnuPreferenzeClick()
{
    // The preferences window is made once and kept; its connections are made only then, so they
    // are never duplicated.
    if (!m_frmPreferenze) {
        m_frmPreferenze = new TfrmPreferenze(this);
        connect(m_frmPreferenze, &TfrmPreferenze::TesserinoCambiato, this,
                &TfrmMain::AggiornaImmagineTesserino);
        // The window's help button opens the program's help file, as the Help command does.
        connect(m_frmPreferenze, &TfrmPreferenze::AiutoRichiesto, this, &TfrmMain::mnuHelpClick);
    }
    m_frmPreferenze->Imposta(m_impostazioni);
    // The window gets a pointer to the working card, so its previews paint straight onto
    // m_tesserino, and a function that gives the data to repaint.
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
    // Modal: the lines below run after the window closes.
    m_frmPreferenze->exec();
    // The window hands back the settings whatever the outcome; they hold for the rest of
    // the run.
    m_impostazioni = m_frmPreferenze->Impostazioni();
    // The code colour and the card picture are refreshed, and the focus returns to whichever
    // Continua button is on show.
    ApplicaColoreCodice();
    AggiornaImmagineTesserino();
    if (btnContinuaCalc->isEnabled() && !btnContinuaCalc->isHidden())
        btnContinuaCalc->setFocus();
    else if (btnContinuaCont->isEnabled() && !btnContinuaCont->isHidden())
        btnContinuaCont->setFocus();
}

void TfrmMain::spbTipClick()
{
    // The tip button triggers the Preferences item, so it runs mnuPreferenzeClick.
    mnuPreferenze->trigger();
}

void TfrmMain::btnOmocodiaClick()
{
    // TODO: the differentiated-codes dialog opens here once it is in the program.
}

void TfrmMain::mnuCopiaClick()
{
    // The code on show without its three blanks, as the only line of the hidden memo, which
    // is what goes on the clipboard.
    const QString mostrato = lblCodFisc->text().leftJustified(19, QLatin1Char(' '));
    const QString codice =
        mostrato.mid(0, 3) + mostrato.mid(4, 3) + mostrato.mid(8, 5) + mostrato.mid(14, 5);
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
    // Paste is switched off in the menu and in the context menu; OnTimerNow sets all three paste
    // commands again on its next tick.
    mnuIncolla->setEnabled(false);
    popIncolla->setEnabled(false);
    // A bitmap with its palette: the card in 256 colours.
    QGuiApplication::clipboard()->setImage(
        m_tesserino.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither));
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
    // Emptying the field first puts the caret at 0, so the insertion fills from the first
    // position.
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
    // The answer is read up to the first '%', trimmed and cut to 255 characters. Example: " 75 %"
    // gives "75", printed at 75 % and stored as "75%".
    const QString testo = risposta.valore.section(QLatin1Char('%'), 0, 0).trimmed().left(255);
    if (!SoloCifre(AWin(testo))) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Percentuale di stampa non consentita."));
        return;
    }
    const int percentuale = testo.toInt();
    // The setting is written only when it changed.
    if (LeggiImpostazione(Impostazione::PercPrint) != testo + QLatin1Char('%'))
        ScriviImpostazione(Impostazione::PercPrint, testo + QLatin1Char('%'));
    // The percentage is stored before the printer check, so it is kept even when nothing prints.
    if (!StampantePresente()) {
        RipristinaStatoLavoro();
        MostraEccezione(EMyException("Nessuna stampante installata!"));
        return;
    }
    pnlJobState->setText(pnlJobState->text() + QStringLiteral(" in corso...."));
    QPrinter &stampante = Stampante();
    stampante.setDocName(QStringLiteral("Velmora Codice Fiscale"));
    QPainter pittore;
    // A painter that cannot start or finish on the printer throws a runtime error out of the slot.
    if (!pittore.begin(&stampante))
        throw std::runtime_error("La stampante non ha accettato il lavoro di stampa.");
    pittore.setPen(Qt::SolidLine);
    pittore.setBrush(Qt::SolidPattern);
    // The card is drawn at the page origin, scaled to the rectangle from RettangoloStampa.
    pittore.drawImage(
        RettangoloStampa(stampante.logicalDpiX(), stampante.logicalDpiY(), percentuale),
        m_tesserino);
    if (!pittore.end())
        throw std::runtime_error("Il lavoro di stampa non è stato completato.");
    RipristinaStatoLavoro();
}

void TfrmMain::mnuImpostaStampanteClick()
{
    if (!StampantePresente()) {
        MostraEccezione(EMyException("Nessuna stampante installata!"));
        return;
    }
    // The dialog works on the kept printer object, so its choices hold for later prints.
    QPrintDialog scelta(&Stampante(), this);
    scelta.setWindowTitle(QStringLiteral("Imposta Stampante"));
    scelta.exec();
}

bool TfrmMain::StampantePresente() const
{
    // The environment can supply the check; otherwise any printer name Qt knows counts.
    return m_ambiente.stampantiInstallate ? m_ambiente.stampantiInstallate()
                                          : !QPrinterInfo::availablePrinterNames().isEmpty();
}

QPrinter &TfrmMain::Stampante()
{
    // Made on first use and kept for the whole run, at high resolution.
    if (!m_stampante)
        m_stampante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_stampante;
}

// Example: at 600 dpi kx is 6, and at 50 % rapporto is 2.0, so the width is LarghezzaTesserino × 6
// / 2, three printer dots per picture pixel. At 300 dpi kx is 3, because 300 / 96 is cut to a
// whole number.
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

void TfrmMain::mnuVediClick()
{
    // TODO: the archive window opens here once it is in the program.
}

void TfrmMain::mnuSalvaClick()
{
    // TODO: saving to the archive arrives with the archive file.
}

void TfrmMain::mnuMusicClick()
{
    // The music plays only where a MIDI player exists; the check mark records the choice.
    spbMusic->setToolTip(mnuMusic->isChecked() ? QStringLiteral("Disattiva sottofondo musicale")
                                               : QStringLiteral("Attiva sottofondo musicale"));
}

// A missing help file makes the command do nothing.
void TfrmMain::mnuHelpClick()
{
    // The help file beside the program, opened by the desktop's own viewer.
    if (QFileInfo::exists(m_fileHelp))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_fileHelp));
}

void TfrmMain::mnuWebSiteClick()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(IndirizzoSito)));
}

// The subject carries m_versione; IndirizzoPosta is the recipient.
void TfrmMain::mnuMailBoxClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:%1?subject=Velmora %2 About...")
                                       .arg(QLatin1String(IndirizzoPosta), m_versione)));
}

void TfrmMain::mnuMailingListIscrClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:%1?subject=Velmora %2 - SUBSCRIBE")
                                       .arg(QLatin1String(IndirizzoPosta), m_versione)));
}

void TfrmMain::mnuMailingListCancClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:%1?subject=Velmora %2 - UNSUBSCRIBE")
                                       .arg(QLatin1String(IndirizzoPosta), m_versione)));
}

void TfrmMain::mnuAboutClick()
{
    // TODO: the about window opens here once it is in the program.
}

void TfrmMain::mnuBannersClick() {}

// While the list is open, setting the flag keeps the next stgLCLTExit from hiding it.
void TfrmMain::spbbtnDettagliClick()
{
    // TODO: the details window opens here once it is in the program.
    if (stgLCLT->isVisibleTo(this))
        m_grigliaEntrata = true;
}

void TfrmMain::spbAvvisoClick()
{
    // TODO: the notice opens in the details window once it is in the program.
}

// Reminds the user that formal correctness does not show whether the code exists or belongs to the
// person named.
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

// Sends the user to the details for the errors found.
void TfrmMain::spbNonValidoClick()
{
    MostraMessaggio(QStringLiteral("Velmora - Avviso"),
                    QStringLiteral("\n                       Codice Fiscale NON VALIDO.\n\n"
                                   "        Per maggiori informazioni, consultare il risultato "
                                   "dell'analisi,\n        effettuata e gli errori riscontrati, "
                                   "premendo il pulsante \"Dettagli\".\n"),
                    QStringLiteral("Info"));
}

// --- Banners and clock ---

void TfrmMain::MostraFrameBanner()
{
    // Nothing happens with banners off or with no frames.
    if (!m_bannerAttivi || m_banner.Conteggio() == 0)
        return;
    // m_banner.SaltaPostiLiberi runs before the current frame is read.
    m_banner.SaltaPostiLiberi();
    const FrameBanner &frame = m_banner.Corrente();
    // A picture that cannot be shown leaves the previous one; the due time is not renewed,
    // so the next tick already moves on.
    const std::optional<TColore> colore = ColoreDaTesto(frame.colore);
    // An unreadable colour stops here as well, before the panel is repainted.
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
    // Example: a 30-second frame shown at noon gets the due time 0.5 + 30 / 86400 ≈ 0.500347.
    const int secondi = frame.secondi.toInt(&numero);
    if (!numero)
        return;
    m_banner.prossimo = OraDelGiorno() + secondi / 86400.0;
}

double TfrmMain::OraDelGiorno() const
{
    // Fraction of the day, from 0 up to just below 1. Example: 06:00 gives 21,600,000 / 86,400,000
    // = 0.25.
    return Adesso().time().msecsSinceStartOfDay() / 86'400'000.0;
}

void TfrmMain::imgBannersClick()
{
    // A frame without a link does nothing.
    if (m_banner.Conteggio() > 0 && !m_banner.Corrente().link.isEmpty())
        QDesktopServices::openUrl(QUrl(m_banner.Corrente().link));
}

void TfrmMain::spbPrevClick()
{
    // Stepping shows the new frame at once, with its own due time.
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
    // When the due time has come, the rotation advances one place and shows that frame.
    if (m_bannerAttivi && OraDelGiorno() >= m_banner.prossimo) {
        m_banner.AvanzaUnPosto();
        MostraFrameBanner();
    }
    // A read-only code field (a check on show) takes no paste.
    ComandiIncolla(edmCodiceFiscale->hasFocus() && !edmCodiceFiscale->isReadOnly() &&
                   ClipboardHaTesto());
    // The clock is rewritten on every tick but shows only minutes, so its text changes at most
    // once a minute.
    pnlNow->setText(QStringLiteral(" ") +
                    Adesso().toString(QStringLiteral("dd/MM/yyyy - hh:mm  ")));
}
