/*
 * The archive window: a fixed-size dialog whose tree view shows the ModelloArchivio rows over the
 * Archivio it owns, with buttons to recall the selected person into the main window, with or
 * without the card, to delete every record of its code, and to close. Each time the window is
 * shown, FormActivate runs once the show event is over: it reads the file if it was never loaded
 * or has changed, then restores the remembered selection. A file at or above SogliaCaricamento is
 * read on a worker thread while a local event loop keeps the window painting but ignores user
 * input; a smaller one is read directly. Saves and deletions go through the model, which keeps its
 * rows in step with the archive, and each one ends by refreshing the count label. The style menu
 * and combo box are built but stay hidden, and choosing in them only records the style.
 */
#include "UStore.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "Comando.h"
#include "Eccezioni.h"
#include "OrdineArchivio.h"
#include "TestoWin.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UMain.h"

namespace {

const QString TitoloArchivio = QStringLiteral("Velmora - Archivio");
const QString TestoNessunDato = QStringLiteral("Nessun dato selezionato.");
const QString TestoVuotoDopoSalva =
    QStringLiteral("Archivio vuoto.                              \nDopo aver calcolato un Codice "
                   "Fiscale è possibile\ninserirlo in archivio utilizzando il pulsante "
                   "\"Salva\" ");
const QString TestoVuoto = QStringLiteral(
    "Archivio vuoto.                              \nPer inserire un codice fiscale, utilizzare "
    "\nil pulsante \"Salva\" dopo averlo calcolato ");
const QString HintLista = QStringLiteral("Usa la combinazione di tasti\nShift + <Iniziali "
                                         "Cognome> \nper un accesso immediato al\nnominativo "
                                         "desiderato.");

// Pixel widths of the six columns in the model's order; CarattereLista measures against the
// second, the code column.
constexpr int LarghezzeColonne[] = {200, 120, 35, 130, 35, 80};

// The list's small type: Arial 8, made smaller where the screen draws it so large that a
// code of wide letters would no longer fit its column and would show cut short.
QFont CarattereLista(const QWidget *lista)
{
    QFont carattere(QStringLiteral("Arial"), 8);
    // One pixel more than the focus frame's horizontal margin, taken on both sides of the cell.
    const int margini =
        2 * (lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista) + 1);
    const QString codiceLargo = QStringLiteral("MMMMMM00M00M000M");
    // Starts from the pixel size Arial 8 gets on this screen and shrinks it one pixel at a time
    // until the sample plus margins fits in 120 pixels, stopping at 6 even if it still does not
    // fit: at pixel 7 the test passes and sets 6, and at 6 the loop ends.
    for (int pixel = QFontInfo(carattere).pixelSize();
         pixel > 6 &&
         QFontMetrics(carattere).horizontalAdvance(codiceLargo) + margini > LarghezzeColonne[1];) {
        carattere.setPixelSize(--pixel);
    }
    return carattere;
}

// The list's rows: tall enough for the accents over capitals (ÒDDONE, ÈRCOLI), which stand
// above the type's ascent and would otherwise be cut off by the row's top edge.
class RigaArchivio : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &opzioni, const QModelIndex &indice) const override
    {
        QSize misura = QStyledItemDelegate::sizeHint(opzioni, indice);
        const QFontMetrics metrica(opzioni.font);
        // The bounding top of the accented capitals is negative, above the baseline; added to the
        // ascent it gives how far the accents rise past it, clamped at zero. With ascent 11 and
        // top -13, sopra is 2 and the row grows by 2*2+2 = 6 pixels, room on both sides of the
        // vertically centred text.
        const int sopra =
            std::max(0, -(metrica.ascent() + metrica.boundingRect(QStringLiteral("ÒÈÀÙÌ")).top()));
        misura.rheight() += 2 * sopra + 2;
        return misura;
    }
};

// A key that types a character into the list: a letter, a digit, a sign, the blank, Enter or
// Backspace, alone or with Shift. Escape and Tab belong to the window.
bool TastoCarattere(const QKeyEvent *tasto)
{
    const QString testo = tasto->text();
    // Only keys that yield exactly one character pass; arrows and function keys yield none.
    // Escape, Tab, Backtab and Delete do yield one but are refused, and eventFilter handles Delete
    // on its own.
    if (testo.size() != 1 || tasto->key() == Qt::Key_Escape || tasto->key() == Qt::Key_Tab ||
        tasto->key() == Qt::Key_Backtab || tasto->key() == Qt::Key_Delete)
        return false;
    // Shift alone is allowed; Control, Alt or Meta make the key a shortcut rather than a typed
    // character.
    return !(tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

QPushButton *Pulsante(QWidget *genitore, const char *nome, const QString &testo, const QRect &r)
{
    auto *p = new QPushButton(testo, genitore);
    p->setObjectName(QString::fromLatin1(nome));
    p->setGeometry(r);
    // With autoDefault off, a button that takes the focus does not become the default one pressed
    // by Enter.
    p->setAutoDefault(false);
    return p;
}

} // namespace

QString TestoConteggioArchivio(int conteggio)
{
    return QStringLiteral("Archivio codici fiscali - n° ") + QString::number(conteggio);
}

QString TestoArchivioDanneggiato(const QString &file, std::size_t illeggibili,
                                 std::size_t frammento)
{
    // An incomplete record at the end of the file counts as one more damaged record: 2 unreadable
    // plus a fragment gives "3 record danneggiati, l'ultimo incompleto", while 0 plus a fragment
    // gives "1 record danneggiato, incompleto".
    const std::size_t danneggiati = illeggibili + (frammento != 0 ? 1 : 0);
    QString testo = QStringLiteral("L'archivio \"%1\" contiene %2 ").arg(file).arg(danneggiati) +
                    (danneggiati == 1 ? QStringLiteral("record danneggiato")
                                      : QStringLiteral("record danneggiati"));
    // Without a fragment the damage is only reported; with one, the text adds that the next save
    // will fix the end.
    if (frammento == 0)
        return testo + QStringLiteral(".\nI record danneggiati restano in elenco come sono.");
    testo += danneggiati == 1 ? QStringLiteral(", incompleto alla fine del file")
                              : QStringLiteral(", l'ultimo incompleto alla fine del file");
    return testo + QStringLiteral(".\nIl prossimo salvataggio ne sistemerà la fine.");
}

TfrmStore::TfrmStore(TfrmMain *frmMain, const QString &fileArchivio)
    : QDialog(frmMain), m_frmMain(frmMain), m_archivio(fileArchivio.toStdString())
{
    setObjectName(QStringLiteral("frmStore"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(448, 333);

    m_modello = new ModelloArchivio(m_archivio, this);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(0, 0, 448, 272);
    ListView1->setModel(m_modello);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    // Uniform row heights let the view size every row from the first, which holds because all rows
    // share this font and the RigaArchivio delegate.
    ListView1->setFont(CarattereLista(ListView1));
    ListView1->setItemDelegate(new RigaArchivio(ListView1));
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setStretchLastSection(false);
    // One width per column, the six the model reports.
    for (int c = 0; c < 6; ++c)
        ListView1->header()->resizeSection(c, LarghezzeColonne[c]);
    // The selection stays visible when the list does not have the focus.
    QPalette tavolozza = ListView1->palette();
    // The inactive highlight takes the active colours.
    for (QPalette::ColorRole ruolo : {QPalette::Highlight, QPalette::HighlightedText})
        tavolozza.setColor(QPalette::Inactive, ruolo, tavolozza.color(QPalette::Active, ruolo));
    ListView1->setPalette(tavolozza);
    // Key presses reach TfrmStore::eventFilter before the view handles them.
    ListView1->installEventFilter(this);

    btnTesserino = Pulsante(this, "btnTesserino", QStringLiteral("&Tesserino"), {8, 280, 75, 25});
    btnDati = Pulsante(this, "btnDati", QStringLiteral("&Dati"), {88, 280, 75, 25});
    btnElimina = Pulsante(this, "btnElimina", QStringLiteral("&Elimina"), {168, 280, 75, 25});
    btnChiudiArchivio =
        Pulsante(this, "btnChiudiArchivio", QStringLiteral("&Chiudi"), {365, 280, 75, 25});

    pnlJobState = new QFrame(this);
    pnlJobState->setObjectName(QStringLiteral("pnlJobState"));
    pnlJobState->setGeometry(0, 313, 448, 20);
    pnlJobState->setFrameShape(QFrame::Panel);
    pnlJobState->setFrameShadow(QFrame::Sunken);
    lblArchivio = new QLabel(pnlJobState);
    lblArchivio->setObjectName(QStringLiteral("lblArchivio"));
    lblArchivio->setGeometry(4, 1, 440, 18);

    pnlInCorso = new QFrame(this);
    pnlInCorso->setObjectName(QStringLiteral("pnlInCorso"));
    pnlInCorso->setGeometry(114, 100, 220, 64);
    pnlInCorso->setFrameShape(QFrame::Panel);
    pnlInCorso->setFrameShadow(QFrame::Raised);
    pnlInCorso->setAutoFillBackground(true);
    lblInCorso =
        new QLabel(QStringLiteral("Caricamento in corso.\nAttendere per favore..."), pnlInCorso);
    lblInCorso->setObjectName(QStringLiteral("lblInCorso"));
    lblInCorso->setAlignment(Qt::AlignCenter);
    lblInCorso->setGeometry(2, 2, 216, 60);
    // Shown only while LeggiArchivio is reading.
    pnlInCorso->hide();
    pnlInCorso->setEnabled(false);

    // The style menu and its combo box exist, hidden and disabled: the list shows in report
    // style.
    mnuStore = new QMenuBar(this);
    mnuStore->setObjectName(QStringLiteral("mnuStore"));
    mnuStoreVedi = mnuStore->addMenu(QStringLiteral("&Visualizza"));
    mnuStoreVedi->setObjectName(QStringLiteral("mnuStoreVedi"));
    m_gruppoStili = new QActionGroup(this);
    // Each entry is checkable and joins one action group, exclusive by default, so ticking one
    // unticks the others.
    auto voce = [this](const char *nome, const QString &testo) {
        QAction *a = mnuStoreVedi->addAction(testo);
        a->setObjectName(QString::fromLatin1(nome));
        a->setCheckable(true);
        m_gruppoStili->addAction(a);
        return a;
    };
    mnuStoreIconeGrandi = voce("mnuStoreIconeGrandi", QStringLiteral("&Icone grandi"));
    mnuStoreIconePiccole = voce("mnuStoreIconePiccole", QStringLiteral("I&cone piccole"));
    mnuStoreIconeLista = voce("mnuStoreIconeLista", QStringLiteral("&Elenco"));
    mnuStoreIconeDettagli = voce("mnuStoreIconeDettagli", QStringLiteral("&Dettagli"));
    // Ticked here, so FormCreate always starts from style 3, report.
    mnuStoreIconeDettagli->setChecked(true);
    mnuStoreVedi->menuAction()->setVisible(false);
    mnuStoreVedi->menuAction()->setEnabled(false);
    mnuStore->hide();
    mnuStore->setEnabled(false);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(248, 282, 110, 21);
    ComboBox1->hide();
    ComboBox1->setEnabled(false);

    connect(btnTesserino, &QPushButton::clicked, this,
            Comando(this, &TfrmStore::btnTesserinoClick));
    connect(btnDati, &QPushButton::clicked, this, Comando(this, &TfrmStore::btnDatiClick));
    connect(btnElimina, &QPushButton::clicked, this, Comando(this, &TfrmStore::btnEliminaClick));
    connect(btnChiudiArchivio, &QPushButton::clicked, this,
            Comando(this, &TfrmStore::btnChiudiArchivioClick));
    // The current item is the whole person: wherever its row was clicked, the type-ahead looks
    // for the letters typed in the captions.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Comando([this](const QModelIndex &corrente) {
                // Moved to column 0 with NoUpdate, which leaves the selection as it is; the second
                // currentChanged this emits is already in column 0, so the change stops there.
                if (corrente.isValid() && corrente.column() != 0)
                    ListView1->selectionModel()->setCurrentIndex(corrente.siblingAtColumn(0),
                                                                 QItemSelectionModel::NoUpdate);
            }));
    connect(ListView1, &QTreeView::clicked, this, Comando(this, &TfrmStore::ListView1Click));
    connect(ListView1, &QTreeView::doubleClicked, this,
            Comando(this, &TfrmStore::ListView1DblClick));
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            Comando(this, &TfrmStore::ListView1ColumnClick));
    connect(mnuStoreIconeGrandi, &QAction::triggered, this,
            Comando(this, &TfrmStore::mnuStoreIconeGrandiClick));
    connect(mnuStoreIconePiccole, &QAction::triggered, this,
            Comando(this, &TfrmStore::mnuStoreIconePiccoleClick));
    connect(mnuStoreIconeLista, &QAction::triggered, this,
            Comando(this, &TfrmStore::mnuStoreIconeListaClick));
    connect(mnuStoreIconeDettagli, &QAction::triggered, this,
            Comando(this, &TfrmStore::mnuStoreIconeDettagliClick));
    // activated fires only on a user choice; the handler reads the style from the item's data.
    connect(ComboBox1, &QComboBox::activated, this, Comando(this, &TfrmStore::ComboBox1Click));

    // Runs last, when every widget it touches exists.
    FormCreate();
}

void TfrmStore::FormCreate()
{
    setWindowTitle(TitoloArchivio);
    // Each item's data is its own position, 0 to 3, the numbering ImpostaStile uses.
    for (const char *stile : {"vsIcon", "vsSmallIcon", "vsList", "vsReport"})
        ComboBox1->addItem(QString::fromLatin1(stile), ComboBox1->count());
    ComboBox1->setCurrentIndex(3);
    ImpostaStile(mnuStoreIconeDettagli->isChecked() ? 3 : m_stile);
    ListView1->setToolTip(HintLista);
    AggiornaConteggio();
}

int TfrmStore::ConteggioArchivio() const
{
    // Rows the model shows: zero while it is emptied for a read or after a failed one.
    return m_modello->rowCount();
}

void TfrmStore::AggiornaConteggio()
{
    lblArchivio->setText(TestoConteggioArchivio(ConteggioArchivio()));
}

int TfrmStore::RigaSelezionata() const
{
    const QModelIndexList righe = ListView1->selectionModel()->selectedRows();
    // Single selection, so there is at most one row; -1 when none is selected.
    return righe.isEmpty() ? -1 : righe.first().row();
}

bool TfrmStore::HaElementoCorrente() const
{
    return ListView1->currentIndex().isValid();
}

void TfrmStore::SelezionaRiga(int riga)
{
    const QModelIndex indice = m_modello->index(riga, 0);
    // Rows selects the whole row from its first cell, and the current index moves with it.
    ListView1->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    ListView1->scrollTo(indice);
}

void TfrmStore::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once the window is on the screen, so that its messages stand over it.
    QTimer::singleShot(0, this, Comando([this] {
                           if (isVisible())
                               FormActivate();
                       }));
}

void TfrmStore::FormActivate()
{
    if (m_archivio.Caricato()) {
        // Another copy of the program, or the command line, may have changed the file while
        // the window was closed: the list shows the file as it is now.
        const bool letto = !m_archivio.Cambiato() || LeggiArchivio();
        if (letto && ConteggioArchivio() == 0)
            MostraMessageBox(this, QMessageBox::Critical, TitoloArchivio, TestoVuotoDopoSalva);
    } else if (m_archivio.Esiste()) {
        LeggiArchivio();
    } else {
        MostraMessageBox(this, QMessageBox::Critical, TitoloArchivio, TestoVuoto);
    }

    const int selezionata = RigaSelezionata();
    // The selected row if there is a current item, else 0; then clamped to the last row, so 5 with
    // 3 rows selects row 2.
    m_indiceRicordato = HaElementoCorrente() && selezionata >= 0 ? selezionata : 0;
    if (ListView1->isEnabled() && ListView1->isVisible()) {
        if (ConteggioArchivio() > 0)
            SelezionaRiga(std::min(m_indiceRicordato, ConteggioArchivio() - 1));
        ListView1->setFocus();
    }
    ListView1->viewport()->update();
    AggiornaConteggio();
    m_attivata = true;
}

bool TfrmStore::LeggiArchivio()
{
    // Wait cursor and panel first; repaint draws the panel now, since a direct read blocks the
    // event loop until it ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pnlInCorso->setEnabled(true);
    pnlInCorso->show();
    pnlInCorso->raise();
    pnlInCorso->repaint();
    EsitoFile esito;
    // Size of the file on disk against the threshold; a missing file has size 0 and is read
    // directly.
    if (QFileInfo(QString::fromStdString(m_archivio.Percorso())).size() >= SogliaCaricamento) {
        esito = LeggiInSottofondo();
    } else {
        esito = m_archivio.Leggi();
        // An empty result means success, and only then is the list sorted anew.
        if (!esito)
            m_modello->Ricostruisci();
    }
    // The list mirrors the file: a file that cannot be read shows no persons at all.
    if (esito)
        m_modello->Svuota();
    pnlInCorso->hide();
    pnlInCorso->setEnabled(false);
    QApplication::restoreOverrideCursor();
    AggiornaConteggio();
    if (esito) {
        // The file stays exactly as it is: the list is not read and nothing is written.
        MostraMessageBox(this, QMessageBox::Critical, TitoloArchivio,
                         QString::fromStdString(esito->Messaggio()));
        return false;
    }
    // The damage warning comes only after a good read.
    SegnalaDanni();
    return true;
}

EsitoFile TfrmStore::LeggiInSottofondo()
{
    // The list lets go of the persons before the worker replaces them, and nothing can ask
    // for one until it is done.
    m_modello->Svuota();
    // With these disabled, no button can ask the model for a person while the worker replaces the
    // list.
    QPushButton *const pulsanti[] = {btnTesserino, btnDati, btnElimina};
    for (QPushButton *p : pulsanti)
        p->setEnabled(false);
    EsitoFile esito;
    std::vector<std::size_t> righe;
    std::exception_ptr guasto;
    // The worker reads and also sorts, with its own OrdineArchivio; it captures the locals by
    // reference, which stay alive because wait() comes before they go out of scope.
    QThread *lavoro = QThread::create([&] {
        try {
            esito = m_archivio.Leggi();
            if (!esito)
                righe = OrdineArchivio().Ordina(m_archivio.Voci());
        } catch (...) {
            guasto = std::current_exception(); // raised again on this window's thread
        }
    });
    QEventLoop attesa;
    connect(lavoro, &QThread::finished, &attesa, &QEventLoop::quit);
    lavoro->start();
    // Paint and timer events still run, so the panel keeps drawing; clicks and keys are held back.
    // The loop quits on finished.
    attesa.exec(QEventLoop::ExcludeUserInputEvents);
    // finished can arrive before the thread has fully ended; waiting makes deleting it sound.
    lavoro->wait();
    delete lavoro;
    for (QPushButton *p : pulsanti)
        p->setEnabled(true);
    // Rethrown only after the buttons are enabled again; the list stays empty.
    if (guasto)
        std::rethrow_exception(guasto);
    if (!esito)
        m_modello->Adotta(std::move(righe));
    return esito;
}

void TfrmStore::SegnalaDanni()
{
    // Nothing is shown unless there are unreadable records or a fragment.
    if (m_archivio.Illeggibili() == 0 && m_archivio.Frammento() == 0)
        return;
    MostraMessageBox(this, QMessageBox::Warning, TitoloArchivio,
                     TestoArchivioDanneggiato(QString::fromStdString(m_archivio.Percorso()),
                                              m_archivio.Illeggibili(), m_archivio.Frammento()));
}

EsitoSalvataggio TfrmStore::SalvaPersona(const VoceArchivio &voce)
{
    EsitoSalvataggio esito;
    // The model returns -1 unless the person was saved, else the new row, which is then selected
    // and scrolled into view.
    const int riga = m_modello->Salva(voce, esito);
    if (riga >= 0)
        SelezionaRiga(riga);
    // Refreshed in every case, since a save can reread the file and change the list.
    AggiornaConteggio();
    return esito;
}

void TfrmStore::Richiama(bool tesserino)
{
    const int riga = RigaSelezionata();
    if (riga < 0) {
        MostraMessageBox(this, QMessageBox::Critical, TitoloArchivio, TestoNessunDato);
    } else {
        // Remembered for the next activation.
        m_indiceRicordato = riga;
        const VoceArchivio &v = m_modello->Voce(riga);
        TfrmMain::DatiRichiamo dati;
        // Each field goes through DaWin, as the list's cells do.
        dati.codice = DaWin(v.Codice());
        dati.cognome = DaWin(v.Cognome());
        dati.nome = DaWin(v.Nome());
        dati.sesso = DaWin(v.Sesso());
        dati.luogo = DaWin(v.Luogo());
        dati.provincia = DaWin(v.Provincia());
        dati.data = DaWin(v.Data());
        m_frmMain->RichiamaDaArchivio(dati, tesserino);
    }
    // Called whether or not a person was recalled.
    m_frmMain->NascondiListaAttiva();
}

void TfrmStore::btnTesserinoClick()
{
    // The window is accepted even with no selection, after the message.
    Richiama(true);
    accept();
}

void TfrmStore::btnDatiClick()
{
    setResult(QDialog::Accepted);
    Richiama(false);
    accept();
}

void TfrmStore::btnEliminaClick()
{
    const int riga = RigaSelezionata();
    // Needs both a current item and a selected row.
    if (!HaElementoCorrente() || riga < 0) {
        MostraMessageBox(this, QMessageBox::Critical, QStringLiteral("Velmora - Elimina"),
                         TestoNessunDato);
        return;
    }
    // Any answer but Yes, closing the box included, cancels.
    if (MostraMessageBox(this, QMessageBox::Question, QStringLiteral("Velmora - Eliminazione"),
                         QStringLiteral("Eliminare questo codice fiscale\ndall'archivio?"),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_indiceRicordato = riga;
    // Copied first, since the record it is read from is removed by the deletion.
    const std::string codice(m_modello->Voce(riga).Codice());
    const EsitoEliminazione esito = m_modello->Elimina(codice);
    AggiornaConteggio();
    // The model has already followed the file; the selection is not restored.
    if (esito.errore) {
        MostraEccezione(EInOutError(esito.errore->Messaggio()));
        return;
    }
    // The deletion stands; a step after it failed.
    if (esito.avviso)
        MostraEccezione(EInOutError(esito.avviso->Messaggio()));
    if (ListView1->isEnabled()) {
        const int conteggio = ConteggioArchivio();
        // Deleting the last of 5 rows, index 4, leaves 4 rows and selects row 3; otherwise the
        // same index selects the row that followed.
        if (m_indiceRicordato >= conteggio && conteggio > 0)
            m_indiceRicordato = conteggio - 1;
        if (conteggio > 0)
            SelezionaRiga(m_indiceRicordato);
        ListView1->setFocus();
    }
    ListView1->viewport()->update();
}

void TfrmStore::btnChiudiArchivioClick()
{
    m_frmMain->ImpostaRichiamato(false);
    reject();
}

void TfrmStore::done(int risultato)
{
    // Every way of closing, accept, reject, Escape or the title bar, passes through done, so
    // FormClose always runs first.
    FormClose();
    QDialog::done(risultato);
}

void TfrmStore::FormClose()
{
    m_attivata = false;
    m_frmMain->ImpostaRichiamato(false);
}

void TfrmStore::ListView1Click()
{
    // Captions are never edited in place: there is nothing to cancel.
}

void TfrmStore::ListView1ColumnClick()
{
    // Whichever column: by caption, ascending. The same person stays selected.
    const int riga = RigaSelezionata();
    // Empty when nothing is selected, and then no row is searched.
    const std::string codice = riga >= 0 ? std::string(m_modello->Voce(riga).Codice()) : "";
    m_modello->Ricostruisci();
    // Ricostruisci resets the model and drops the selection; the first row with the remembered
    // code is selected again, the first in the new order when several share it.
    for (int r = 0; riga >= 0 && r < ConteggioArchivio(); ++r) {
        if (m_modello->Voce(r).Codice() == codice) {
            SelezionaRiga(r);
            break;
        }
    }
}

void TfrmStore::ListView1DblClick()
{
    Richiama(true);
}

bool TfrmStore::eventFilter(QObject *oggetto, QEvent *event)
{
    if (oggetto == ListView1 && event->type() == QEvent::KeyPress) {
        auto *tasto = static_cast<QKeyEvent *>(event);
        // Plain Delete deletes; Shift+Delete does nothing. Both are consumed, so the view never
        // sees them.
        if (tasto->key() == Qt::Key_Delete) {
            if (!(tasto->modifiers() & Qt::ShiftModifier))
                btnEliminaClick();
            return true;
        }
        // Character keys recall the person and then fall through, so the view still handles the
        // key.
        if (TastoCarattere(tasto)) {
            // The person selected now is recalled; the list's type-ahead then moves on to the
            // first caption that begins with the letters typed.
            Richiama(true);
        }
    }
    return QDialog::eventFilter(oggetto, event);
}

void TfrmStore::ImpostaStile(int stile)
{
    // The list draws itself in report style only; the chosen style is kept and ticked.
    m_stile = stile;
    QAction *voci[] = {mnuStoreIconeGrandi, mnuStoreIconePiccole, mnuStoreIconeLista,
                       mnuStoreIconeDettagli};
    // A style outside 0..3 is recorded without ticking any entry.
    if (stile >= 0 && stile < 4)
        voci[stile]->setChecked(true);
}

void TfrmStore::mnuStoreIconeGrandiClick()
{
    ImpostaStile(0);
}

void TfrmStore::mnuStoreIconePiccoleClick()
{
    // Ends with style 1 recorded and its entry ticked.
    ImpostaStile(0);
    ImpostaStile(1);
}

void TfrmStore::mnuStoreIconeListaClick()
{
    ImpostaStile(2);
}

void TfrmStore::mnuStoreIconeDettagliClick()
{
    ImpostaStile(3);
}

void TfrmStore::ComboBox1Click()
{
    // Records the style from the item's data without changing the menu's ticks.
    m_stile = ComboBox1->currentData().toInt();
}
