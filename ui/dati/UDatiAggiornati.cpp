/*
 * Runs the locality data update on a worker thread behind an application-modal progress window,
 * then shows its outcome. EseguiAggiornamento copies the request and hooks a progress callback
 * that posts each percentage to the window's thread. It then spins a local event loop until the
 * worker's finished signal ends it; an std::exception from AggiornaDati comes back inside the
 * returned outcome. TfrmDatiAggiornati is a fixed-size dialog: Mostra writes a summary line, an
 * optional red notice and one table row per change, and OK only accepts.
 */
#include "UDatiAggiornati.h"

#include <exception>
#include <utility>

#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

#include "Comando.h"
#include "TestoFisso.h"
#include "TestoWin.h"

namespace {

// Turns an ISO date from the engine into the Italian form used in the summary and in the Dal
// column.
QString Data(const std::string &iso)
{
    return QString::fromStdString(DataItaliana(iso));
}

} // namespace

EsitoAggiornamento EseguiAggiornamento(QWidget *parent, const RichiestaAggiornamento &richiesta)
{
    // The range 0 to 100 matches the percentages the worker reports. The empty button text,
    // together with setCancelButton(nullptr) below, gives the window no way to cancel the work.
    QProgressDialog progresso(QStringLiteral("Costruzione dei dati delle località in corso..."),
                              QString(), 0, 100, parent);
    progresso.setObjectName(QStringLiteral("frmAvanzamento"));
    progresso.setWindowTitle(QStringLiteral("Velmora - Aggiorna dati località"));
    progresso.setWindowModality(Qt::ApplicationModal);
    progresso.setCancelButton(nullptr);
    // A zero minimum duration shows the window at once. With auto close and auto reset off, it
    // stays up and keeps its value even when the worker reports 100 before it has returned.
    progresso.setMinimumDuration(0);
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    progresso.setValue(0);

    // A copy, so that the progress hook is set without touching the caller's request.
    RichiestaAggiornamento lavoro = richiesta;
    // The worker tells how far it has come; the window learns it on its own thread.
    lavoro.avanzamento = [&progresso](int percentuale) {
        // Queued with the window as context, so setValue runs on the window's thread and not on
        // the worker that calls the hook.
        QMetaObject::invokeMethod(
            &progresso, [&progresso, percentuale] { progresso.setValue(percentuale); },
            Qt::QueuedConnection);
    };
    // Written only by the worker and read only after the wait below, so the two threads never
    // touch it at the same time.
    EsitoAggiornamento esito;
    QThread *filo = QThread::create([&] {
        try {
            esito = AggiornaDati(lavoro);
        } catch (const std::exception &e) {
            // An exception thrown by the update becomes part of the outcome instead of escaping
            // the thread; the true/false field is passed as it stands.
            esito.errore = ErroreCostruzione{e.what(), false};
        }
    });
    // The local loop keeps the progress window painting and taking the queued values while the
    // worker runs. It is connected to finished before start, so even an immediate finish quits it.
    QEventLoop ciclo;
    QObject::connect(filo, &QThread::finished, &ciclo, &QEventLoop::quit);
    progresso.show();
    filo->start();
    ciclo.exec();
    // finished can be delivered while the thread is still winding down, so it is waited for before
    // being deleted.
    filo->wait();
    delete filo;
    return esito;
}

TfrmDatiAggiornati::TfrmDatiAggiornati(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDatiAggiornati"));
    setWindowTitle(QStringLiteral("Velmora - Dati località aggiornati"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Every child below is placed at absolute pixel coordinates inside this fixed size.
    setFixedSize(560, 372);
    setModal(true);

    lblRiepilogo = new QLabel(this);
    lblRiepilogo->setObjectName(QStringLiteral("lblRiepilogo"));
    lblRiepilogo->setGeometry(10, 8, 540, 44);
    lblRiepilogo->setWordWrap(true);
    lblRiepilogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblAvviso = new QLabel(this);
    lblAvviso->setObjectName(QStringLiteral("lblAvviso"));
    lblAvviso->setGeometry(10, 300, 540, 32);
    lblAvviso->setWordWrap(true);
    lblAvviso->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The notice is drawn in red through the label's palette.
    QPalette rosso = lblAvviso->palette();
    rosso.setColor(QPalette::WindowText, Qt::red);
    lblAvviso->setPalette(rosso);

    // Five columns: kind of change, code, place, province and the date from which the change
    // holds.
    stgCambi = new QTableWidget(0, 5, this);
    stgCambi->setObjectName(QStringLiteral("stgCambi"));
    stgCambi->setGeometry(10, 56, 540, 238);
    stgCambi->setHorizontalHeaderLabels({QStringLiteral("Cambio"), QStringLiteral("Codice"),
                                         QStringLiteral("Luogo"), QStringLiteral("Prov."),
                                         QStringLiteral("Dal")});
    stgCambi->verticalHeader()->hide();
    // Read-only, selected one whole row at a time.
    stgCambi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgCambi->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgCambi->setSelectionMode(QAbstractItemView::SingleSelection);
    stgCambi->setWordWrap(false);
    stgCambi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImpostaTestoFissoBlu(stgCambi, 12);
    stgCambi->verticalHeader()->setDefaultSectionSize(20);
    // The name takes what the other columns leave.
    QHeaderView *intestazione = stgCambi->horizontalHeader();
    // The fixed widths of columns 0, 1, 3 and 4 add up to 316 of the table's 540 pixels.
    for (const auto &[colonna, larghezza] : {std::pair{0, 130}, {1, 52}, {3, 44}, {4, 90}}) {
        intestazione->setSectionResizeMode(colonna, QHeaderView::Fixed);
        stgCambi->setColumnWidth(colonna, larghezza);
    }
    intestazione->setSectionResizeMode(2, QHeaderView::Stretch);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(240, 336, 80, 26);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, Comando(this, &TfrmDatiAggiornati::btnOKClick));
}

void TfrmDatiAggiornati::Mostra(const EsitoAggiornamento &esito)
{
    // The four counts in the summary are the sizes of the change lists, and the totals come from
    // esito.figure.
    const CambiDati &c = esito.cambi;
    lblRiepilogo->setText(
        QStringLiteral("Dati delle località aggiornati al %1: %2 comuni (%3 attivi) e %4 stati "
                       "esteri.\nNuovi: %5, cessati: %6, rinominati: %7, cambi di provincia: %8.")
            .arg(Data(esito.aggiornatiAl))
            .arg(esito.figure.comuni)
            .arg(esito.figure.comuniAttuali)
            .arg(esito.figure.stati)
            .arg(c.nuovi.size())
            .arg(c.cessati.size())
            .arg(c.rinominati.size())
            .arg(c.cambiProvincia.size()));
    // The notice stays empty when the new data are in use; otherwise it says that the installed
    // data remain in use.
    lblAvviso->setText(esito.inUso ? QString()
                                   : QStringLiteral("I dati installati con il programma sono "
                                                    "aggiornati almeno quanto questi, e restano "
                                                    "in uso."));
    // Drops the rows of an earlier call, so a second Mostra replaces the table rather than adding
    // to it.
    stgCambi->setRowCount(0);
    // Appends one row per change, tagged with the given kind; engine text goes through DaWin and
    // dates through Data.
    auto aggiungi = [this](const QString &tipo, const std::vector<CambioLuogo> &cambi) {
        for (const CambioLuogo &v : cambi) {
            const int riga = stgCambi->rowCount();
            stgCambi->insertRow(riga);
            const QStringList celle = {tipo, DaWin(v.codice), DaWin(v.luogo), DaWin(v.provincia),
                                       Data(v.dal)};
            for (int colonna = 0; colonna < celle.size(); ++colonna)
                stgCambi->setItem(riga, colonna, new QTableWidgetItem(celle[colonna]));
        }
    };
    // Groups follow this fixed order: new, ceased, renamed, then province changes. For example, 2
    // new and 1 renamed give rows 0 and 1 tagged "nuovo" and row 2 tagged "rinominato".
    aggiungi(QStringLiteral("nuovo"), c.nuovi);
    aggiungi(QStringLiteral("cessato"), c.cessati);
    aggiungi(QStringLiteral("rinominato"), c.rinominati);
    aggiungi(QStringLiteral("cambio provincia"), c.cambiProvincia);
}

void TfrmDatiAggiornati::btnOKClick()
{
    accept();
}
