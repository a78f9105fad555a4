/*
 * The list window runs a CSV list through the engine (compute, check, or match code with person)
 * on a worker thread and shows the answered rows as they come. A CorsaElenco, held by shared_ptr
 * by both the window and the thread, carries the inputs and a mutex-guarded mailbox that the
 * worker's callbacks fill. A 100 ms timer calls Raccogli to move new rows into the model and
 * update the bar and counts. The thread's finished signal calls Concludi, which collects the rest
 * and raises any failure. Double-clicking a row hands its data to the callback set by
 * ImpostaRichiamo, and the result can be saved as CSV.
 */
#include "UElenco.h"

#include <mutex>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include "Calcolo.h"
#include "Codifica.h"
#include "Comando.h"
#include "DatiPersona.h"
#include "Eccezioni.h"
#include "FileDati.h"
#include "ModelloElenco.h"
#include "SceltaFile.h"
#include "StoriaSigle.h"
#include "TestoWin.h"
#include "UExcept.h"

// What a run shares between its thread and the window: the rows answered since the window
// last looked, how far the reading is, and at the end its outcome.
struct CorsaElenco
{
    TabelleLocalita tabelle; // a copy: the main window's may be reloaded meanwhile
    // Loaded by the worker only for the correspondence work.
    StoriaSigle storia;
    std::string percorso;
    LavoroElenco lavoro = LavoroElenco::Controlla;
    // Set by the window to ask the engine to stop; it is read without the mutex, so it is atomic.
    std::atomic<bool> ferma{false};

    // Guards every field below it, since both threads touch them.
    std::mutex mutex;
    // Becomes true once the engine has read the list's first row; the window then resets its model
    // with the fields that follow.
    bool intestazione = false;
    std::vector<std::string> campiIntestazione;
    FormatoCsv formato;
    ColonneElenco colonne;
    // Rows answered but not yet taken by the window; Raccogli swaps them out and leaves this
    // empty.
    std::vector<RigaMostrata> pronte;
    std::uint64_t letti = 0;
    std::uint64_t totale = 0;
    // Set at the end together with finita.
    EsitoElenco esito;
    std::string errore; // a failure that is no outcome of the list (UTF-8)
    bool finita = false;
};

namespace {

const QString TitoloElenco = QStringLiteral("Velmora - Elenco");

void Esegui(CorsaElenco &corsa)
{
    // Stays null for the other works, which need no history.
    const StoriaSigle *storia = nullptr;
    if (corsa.lavoro == LavoroElenco::Corrisponde) {
        // A history that cannot be loaded ends the run as a file error before the list is opened.
        if (auto errore = corsa.storia.Carica(corsa.tabelle)) {
            std::lock_guard blocco(corsa.mutex);
            corsa.esito.erroreFile = errore;
            corsa.finita = true;
            return;
        }
        storia = &corsa.storia;
    }
    OpzioniElenco opzioni;
    opzioni.lavoro = corsa.lavoro;
    opzioni.ferma = &corsa.ferma;
    DestinazioneElenco d;
    d.intestazione = [&](const FormatoCsv &formato, const std::vector<std::string> &campi,
                         const ElaboratoreElenco &elaboratore) {
        std::lock_guard blocco(corsa.mutex);
        corsa.intestazione = true;
        corsa.campiIntestazione = campi;
        corsa.formato = formato;
        corsa.colonne = elaboratore.Colonne();
    };
    // The row is built before the lock is taken, to keep the lock short; returning no error lets
    // the engine go on.
    d.riga = [&](const RigaElenco &riga) -> EsitoFile {
        RigaMostrata r{riga.riga, riga.esito, riga.campi, riga.aggiunte};
        std::lock_guard blocco(corsa.mutex);
        corsa.pronte.push_back(std::move(r));
        return std::nullopt;
    };
    d.avanzamento = [&](std::uint64_t letti, std::uint64_t totale) {
        std::lock_guard blocco(corsa.mutex);
        corsa.letti = letti;
        corsa.totale = totale;
    };
    // Blocks this thread until the list ends, is stopped or fails; the callbacks above run from
    // inside this call.
    EsitoElenco esito = EseguiElenco(corsa.percorso, opzioni, corsa.tabelle, storia, d);
    std::lock_guard blocco(corsa.mutex);
    corsa.esito = std::move(esito);
    corsa.finita = true;
}

} // namespace

TfrmElenco::TfrmElenco(const TabelleLocalita &tabelle, QWidget *parent)
    : QDialog(parent), m_tabelle(tabelle)
{
    setObjectName(QStringLiteral("frmElenco"));
    setWindowTitle(TitoloElenco);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(760, 520);

    // Small helpers that create a label or a named button at fixed coordinates.
    auto etichetta = [this](const QString &testo, const QRect &posto) {
        auto *l = new QLabel(testo, this);
        l->setGeometry(posto);
        return l;
    };
    auto pulsante = [this](const char *nome, const QString &testo, const QRect &posto) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setGeometry(posto);
        return b;
    };

    etichetta(QStringLiteral("File:"), {10, 12, 60, 24});
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setGeometry(80, 12, 560, 24);
    edtFile->setPlaceholderText(
        QStringLiteral("elenco in formato CSV (separato da ; , o tabulazione)"));
    btnSfoglia = pulsante("btnSfoglia", QStringLiteral("&Sfoglia..."), {650, 10, 100, 28});

    etichetta(QStringLiteral("Lavoro:"), {10, 46, 60, 24});
    cmbLavoro = new QComboBox(this);
    cmbLavoro->setObjectName(QStringLiteral("cmbLavoro"));
    cmbLavoro->setGeometry(80, 46, 300, 24);
    // The item data are the work names that btnEseguiClick passes to LavoroDaNome; index 1 makes
    // the check work the default.
    cmbLavoro->addItem(QStringLiteral("Calcola i codici fiscali"), QStringLiteral("calcola"));
    cmbLavoro->addItem(QStringLiteral("Controlla i codici fiscali"), QStringLiteral("controlla"));
    cmbLavoro->addItem(QStringLiteral("Verifica la corrispondenza codice - persona"),
                       QStringLiteral("corrisponde"));
    cmbLavoro->setCurrentIndex(1);
    btnEsegui = pulsante("btnEsegui", QStringLiteral("&Esegui"), {430, 44, 100, 28});
    btnFerma = pulsante("btnFerma", QStringLiteral("&Ferma"), {540, 44, 100, 28});

    pbrAvanzamento = new QProgressBar(this);
    pbrAvanzamento->setObjectName(QStringLiteral("pbrAvanzamento"));
    pbrAvanzamento->setGeometry(10, 80, 740, 20);
    // A range of 0 to 1000, so the bar moves in tenths of a percent.
    pbrAvanzamento->setRange(0, 1000);
    pbrAvanzamento->setValue(0);

    chkProblemi = new QCheckBox(QStringLiteral("solo le righe con problemi"), this);
    chkProblemi->setObjectName(QStringLiteral("chkProblemi"));
    chkProblemi->setGeometry(10, 108, 240, 24);
    lblConteggi = new QLabel(this);
    lblConteggi->setObjectName(QStringLiteral("lblConteggi"));
    lblConteggi->setGeometry(260, 108, 490, 24);

    m_modello = new ModelloElenco(this);
    stgRisultati = new QTableView(this);
    stgRisultati->setObjectName(QStringLiteral("stgRisultati"));
    stgRisultati->setGeometry(10, 138, 740, 330);
    stgRisultati->setModel(m_modello);
    stgRisultati->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgRisultati->setSelectionMode(QAbstractItemView::SingleSelection);
    stgRisultati->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgRisultati->setWordWrap(false);
    stgRisultati->verticalHeader()->hide();
    // Rows of one height, so that a long list scrolls without measuring each row.
    stgRisultati->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stgRisultati->verticalHeader()->setDefaultSectionSize(20);
    stgRisultati->horizontalHeader()->setDefaultSectionSize(110);
    // Column widths are measured on the first rows only, however long the list.
    stgRisultati->horizontalHeader()->setResizeContentsPrecision(200);
    stgRisultati->horizontalHeader()->setStretchLastSection(true);
    stgRisultati->setToolTip(
        QStringLiteral("Doppio clic su una riga per riportarla nella finestra principale"));

    btnSalva = pulsante("btnSalva", QStringLiteral("Salva &risultato..."), {10, 480, 160, 30});
    btnChiudi = pulsante("btnChiudi", QStringLiteral("&Chiudi"), {650, 480, 100, 30});

    timAvanzamento = new QTimer(this);
    timAvanzamento->setObjectName(QStringLiteral("timAvanzamento"));
    // While a run is going, Raccogli moves new rows in every 100 ms.
    timAvanzamento->setInterval(100);

    connect(btnSfoglia, &QPushButton::clicked, this, Comando(this, &TfrmElenco::btnSfogliaClick));
    connect(btnEsegui, &QPushButton::clicked, this, Comando(this, &TfrmElenco::btnEseguiClick));
    connect(btnFerma, &QPushButton::clicked, this, Comando(this, &TfrmElenco::btnFermaClick));
    connect(chkProblemi, &QCheckBox::toggled, this, Comando(this, &TfrmElenco::chkProblemiClick));
    connect(btnSalva, &QPushButton::clicked, this, Comando(this, &TfrmElenco::btnSalvaClick));
    connect(btnChiudi, &QPushButton::clicked, this, Comando(this, &TfrmElenco::btnChiudiClick));
    connect(stgRisultati, &QTableView::doubleClicked, this,
            Comando(this, &TfrmElenco::stgRisultatiDblClick));
    connect(timAvanzamento, &QTimer::timeout, this,
            Comando(this, &TfrmElenco::timAvanzamentoTimer));
    // Sets the starting state: with nothing running, Esegui is enabled and Ferma and Salva are
    // disabled.
    Pulsanti();
}

TfrmElenco::~TfrmElenco()
{
    // A running thread is asked to stop and is waited for, so it never outlives the window that
    // owns its QThread.
    FermaEAttendi();
}

void TfrmElenco::ImpostaRichiamo(std::function<void(const RichiamoElenco &)> richiamo)
{
    m_richiamo = std::move(richiamo);
}

bool TfrmElenco::InCorso() const
{
    // Non-null from btnEseguiClick until Concludi or FermaEAttendi clears it.
    return m_thread != nullptr;
}

void TfrmElenco::Pulsanti()
{
    const bool inCorso = InCorso();
    btnEsegui->setEnabled(!inCorso);
    btnSfoglia->setEnabled(!inCorso);
    edtFile->setEnabled(!inCorso);
    cmbLavoro->setEnabled(!inCorso);
    btnFerma->setEnabled(inCorso);
    // Saving needs at least one row and no run in progress.
    btnSalva->setEnabled(!inCorso && !m_modello->Righe().empty());
}

void TfrmElenco::btnSfogliaClick()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Velmora - Apri elenco"), QFileInfo(edtFile->text()).absolutePath(),
        QStringLiteral("Elenchi CSV (*.csv *.txt);;Tutti i file (*)"));
    if (!file.isEmpty())
        edtFile->setText(file);
}

void TfrmElenco::btnEseguiClick()
{
    const QString file = edtFile->text().trimmed();
    // An empty path stops here, before anything of the previous run is reset.
    if (file.isEmpty())
        throw EMyException(QStringLiteral("Indicare il file dell'elenco."));
    auto corsa = std::make_shared<CorsaElenco>();
    corsa->tabelle = m_tabelle;
    corsa->percorso = file.toStdString();
    // The dereference relies on every combo item carrying a name that LavoroDaNome knows, as the
    // three added in the constructor do.
    corsa->lavoro = *LavoroDaNome(cmbLavoro->currentData().toString().toStdString());
    m_corsa = corsa;
    // A new header will reset the model again on the next Raccogli.
    m_intestazioneMostrata = false;
    m_modello->Svuota();
    lblConteggi->clear();
    pbrAvanzamento->setValue(0);

    // Captures the shared_ptr, so the run's data live as long as the thread, even after the window
    // drops m_corsa.
    m_thread = QThread::create([corsa] {
        try {
            Esegui(*corsa);
        } catch (const std::exception &e) {
            // An exception escaping the engine is stored as errore, so that Concludi can raise it
            // on the window's thread.
            std::lock_guard blocco(corsa->mutex);
            corsa->errore = e.what();
            corsa->finita = true;
        }
    });
    // Owned by the window as well, so that it goes with it even if its deferred deletion
    // never comes.
    m_thread->setParent(this);
    // finished is emitted on the worker and delivered here queued, on the window's thread.
    connect(m_thread, &QThread::finished, this, Comando(this, &TfrmElenco::Concludi));
    m_thread->start();
    timAvanzamento->start();
    Pulsanti();
}

void TfrmElenco::btnFermaClick()
{
    // Only raises the flag. The run still ends through the thread's finished signal, and Concludi
    // marks the counts as interrupted.
    if (m_corsa)
        m_corsa->ferma = true;
}

void TfrmElenco::Raccogli()
{
    if (!m_corsa)
        return;
    std::vector<RigaMostrata> pronte;
    std::uint64_t letti = 0;
    std::uint64_t totale = 0;
    {
        std::lock_guard blocco(m_corsa->mutex);
        // Inizia empties the model, so it runs only for the first header of a run.
        if (m_corsa->intestazione && !m_intestazioneMostrata) {
            m_modello->Inizia(m_corsa->campiIntestazione, m_corsa->formato, m_corsa->lavoro,
                              m_corsa->colonne);
            m_intestazioneMostrata = true;
        }
        // Taking the whole batch by swap keeps the lock short and leaves the worker an empty
        // vector.
        pronte.swap(m_corsa->pronte);
        letti = m_corsa->letti;
        totale = m_corsa->totale;
    }
    if (!pronte.empty()) {
        const bool prime = m_modello->Righe().empty();
        m_modello->Aggiungi(std::move(pronte));
        // Columns are sized once, on the first batch, and measured on at most the first 200 rows
        // as set in the constructor.
        if (prime)
            stgRisultati->resizeColumnsToContents();
    }
    // Example: 250 read of 1000 give 250, a quarter of the bar; while the total is still 0, the
    // bar is left as it is.
    if (totale > 0)
        pbrAvanzamento->setValue(static_cast<int>(letti * 1000 / totale));
    lblConteggi->setText(QString::fromStdString(TestoConteggi(m_modello->Conteggi())));
}

void TfrmElenco::timAvanzamentoTimer()
{
    Raccogli();
}

void TfrmElenco::Concludi()
{
    // The timer stops first, then the thread is waited for. Once the thread has returned, the
    // Raccogli below is sure to take the last rows and the outcome.
    timAvanzamento->stop();
    if (m_thread) {
        m_thread->wait();
        m_thread->deleteLater();
        m_thread = nullptr;
    }
    Raccogli();
    Pulsanti();
    // Moving m_corsa out makes a second call stop here after refreshing the buttons; such a call
    // is the queued finished that follows closeEvent.
    const std::shared_ptr<CorsaElenco> corsa = std::move(m_corsa);
    if (!corsa)
        return;
    const EsitoElenco esito = corsa->esito;
    const std::string errore = corsa->errore;
    // The bar is filled only for a run that ended on its own without any error.
    if (!esito.interrotto && errore.empty() && esito.Riuscito())
        pbrAvanzamento->setValue(pbrAvanzamento->maximum());
    if (esito.interrotto)
        lblConteggi->setText(lblConteggi->text() + QStringLiteral(" (interrotto)"));
    // Failures are checked in this order: an exception from the thread, a file error, then a
    // complaint about the list's content. Only the first found is raised, and the window has
    // already been updated by then.
    if (!errore.empty())
        throw EInOutError(QString::fromStdString(errore));
    if (esito.erroreFile)
        throw EInOutError(QString::fromStdString(esito.erroreFile->Messaggio()));
    if (!esito.errore.empty()) {
        QString messaggio = QString::fromStdString(esito.errore);
        // The text is non-empty here; its first letter is capitalised and a full stop is added, so
        // "abc" becomes "Abc." under the heading line.
        messaggio[0] = messaggio[0].toUpper();
        throw EMyException(QStringLiteral("Il file non è un elenco utilizzabile.\n") + messaggio +
                           QLatin1Char('.'));
    }
}

void TfrmElenco::chkProblemiClick()
{
    m_modello->ImpostaSoloProblemi(chkProblemi->isChecked());
}

void TfrmElenco::btnSalvaClick()
{
    if (m_modello->Righe().empty())
        return;
    RichiestaFile richiesta;
    richiesta.titolo = QStringLiteral("Velmora - Salva risultato");
    const QFileInfo elenco(edtFile->text().trimmed());
    // For example, C:/dati/clienti.csv gives C:/dati/clienti_risultato.csv. completeBaseName keeps
    // every dot but the last, so a.b.csv gives a.b_risultato.csv.
    richiesta.proposto = elenco.absolutePath() + QLatin1Char('/') + elenco.completeBaseName() +
                         QStringLiteral("_risultato.csv");
    richiesta.filtro = QStringLiteral("Elenchi CSV (*.csv)");
    richiesta.suffisso = QStringLiteral("csv");
    const QString file = ChiediFileDaSalvare(this, richiesta);
    if (file.isEmpty())
        return;
    const std::string percorso = file.toStdString();
    const ModelloElenco &m = *m_modello;
    // The answer exactly as the command line writes it, whatever the filter shows.
    const EsitoFile errore = ScriviFileAFlusso(percorso, [&](std::FILE *f) -> EsitoFile {
        std::string testo;
        ScriviIntestazioneCsv(testo, m.Formato(), m.Intestazione(), m.Lavoro());
        for (const RigaMostrata &riga : m.Righe()) {
            ScriviRigaCsv(testo, m.Formato(), riga.campi, riga.aggiunte);
            // Text is written in pieces once it reaches 65536 bytes, so memory stays bounded on
            // long lists; the remainder goes out after the loop.
            if (testo.size() >= (std::size_t{1} << 16)) {
                // errno may still be 0 after a short write, and then EIO is reported in its place.
                if (std::fwrite(testo.data(), 1, testo.size(), f) != testo.size())
                    return ErroreSistema(percorso, errno ? errno : EIO, true);
                testo.clear();
            }
        }
        if (std::fwrite(testo.data(), 1, testo.size(), f) != testo.size())
            return ErroreSistema(percorso, errno ? errno : EIO, true);
        return std::nullopt;
    });
    if (errore)
        throw EInOutError(QString::fromStdString(errore->Messaggio()));
}

RichiamoElenco TfrmElenco::RichiamoDellaRiga(int riga) const
{
    const ModelloElenco &m = *m_modello;
    // riga is a view row; Riga maps it through the filter to the kept row.
    const RigaMostrata &r = m.Riga(riga);
    RichiamoElenco richiamo;
    const ColonneElenco &colonne = m.Colonne();
    std::string codice;
    if (m.Lavoro() == LavoroElenco::Calcola) {
        // For compute work, the code is the first added column. For the other works, it is read
        // from the list's code column, trimmed and uppercased, when that column exists in the row.
        codice = r.aggiunte.empty() ? std::string() : r.aggiunte.front();
    } else if (colonne.codice >= 0 && static_cast<std::size_t>(colonne.codice) < r.campi.size()) {
        codice = MaiuscoloWin1252(
            Rifila(TestoCampo(r.campi[static_cast<std::size_t>(colonne.codice)], m.Formato())));
    }
    richiamo.codice = DaWin(codice);
    // Check work sends the code alone.
    if (m.Lavoro() == LavoroElenco::Controlla) {
        richiamo.tipo = RichiamoElenco::Tipo::Codice;
        return richiamo;
    }
    // The person as the computation reads it: the place's name and province as the table
    // has them, the date in its normal form.
    const Persona persona = PersonaDaCampi(r.campi, colonne, m.Formato());
    const DatiCalcolo dati = DatiDaPersona(m_tabelle.comuni, persona);
    richiamo.cognome = DaWin(Rifila(dati.cognome));
    richiamo.nome = DaWin(Rifila(dati.nome));
    richiamo.sesso = DaWin(dati.sesso);
    // A date the engine can read is sent in its normal form; otherwise it is sent as written,
    // trimmed.
    const auto data = LeggiData(dati.data, AnnoCorrente());
    richiamo.data = DaWin(data ? DataNormale(*data) : Rifila(dati.data));
    richiamo.luogo = DaWin(dati.luogo);
    richiamo.provincia = DaWin(Rifila(dati.provincia));
    // Only a full 16-character code makes the row a person with a code; for example, a row with an
    // empty code column sends its data alone.
    richiamo.tipo =
        codice.size() == 16 ? RichiamoElenco::Tipo::Persona : RichiamoElenco::Tipo::SoloDati;
    return richiamo;
}

void TfrmElenco::stgRisultatiDblClick(const QModelIndex &indice)
{
    // Nothing happens until ImpostaRichiamo has set a callback.
    if (!indice.isValid() || !m_richiamo)
        return;
    m_richiamo(RichiamoDellaRiga(indice.row()));
}

void TfrmElenco::btnChiudiClick()
{
    close();
}

void TfrmElenco::FermaEAttendi()
{
    if (!m_thread)
        return;
    // Unlike the Ferma button, this waits for the thread and deletes it at once, without Concludi,
    // so no outcome is reported.
    if (m_corsa)
        m_corsa->ferma = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    timAvanzamento->stop();
}

void TfrmElenco::closeEvent(QCloseEvent *event)
{
    // A list still running is stopped: nothing of it is kept half-read by the window.
    if (InCorso()) {
        m_corsa->ferma = true;
        m_thread->wait();
        // Concludi runs here so that the last rows and any failure are dealt with before closing.
        // The queued finished signal that follows finds no thread and no run.
        EseguiComando([this] { Concludi(); });
    }
    QDialog::closeEvent(event);
}
