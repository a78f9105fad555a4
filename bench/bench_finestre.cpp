// Opening the differentiated-codes dialog (128 codes) and the details window, each up to the
// end of its first paint, on the platform the program runs on (offscreen when none is set):
// the windows alone, and through the main window's commands on the real data files beside
// the executable (the details command reads the place's history record each time). The
// first opening of each window in the process is timed on its own and printed before the
// repeated runs.
#include "UDettagli.h"
#include "UMain.h"
#include "UOmocodia.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QWidget>

namespace {

// Counts the widgets of a window that have been painted since the last reset.
class ContaPittura : public QObject
{
public:
    explicit ContaPittura(QWidget *finestra) : m_finestra(finestra)
    {
        m_finestra->installEventFilter(this);
        for (QWidget *figlio : m_finestra->findChildren<QWidget *>())
            figlio->installEventFilter(this);
    }
    void Azzera() { m_dipinti.clear(); }
    int Aperture() const { return m_aperture; }
    // Every visible widget of the window has had a paint event.
    bool Completa() const
    {
        if (!m_dipinti.contains(m_finestra))
            return false;
        for (QWidget *figlio : m_finestra->findChildren<QWidget *>())
            if (figlio->isVisible() && !figlio->isWindow() && !m_dipinti.contains(figlio))
                return false;
        return true;
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint)
            m_dipinti.insert(oggetto);
        if (evento->type() == QEvent::Show && oggetto == m_finestra)
            ++m_aperture;
        return false;
    }

private:
    QWidget *m_finestra;
    QSet<QObject *> m_dipinti;
    int m_aperture = 0;
};

// Closes a modal window as soon as every visible part of it has been painted.
class ChiudiDopoPittura : public ContaPittura
{
public:
    explicit ChiudiDopoPittura(QDialog *finestra) : ContaPittura(finestra), m_dialogo(finestra) {}

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        ContaPittura::eventFilter(oggetto, evento);
        if (evento->type() == QEvent::Paint && Completa())
            QMetaObject::invokeMethod(m_dialogo, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }

private:
    QDialog *m_dialogo;
};

// Shows the window and returns once every visible part of it has been painted.
void ApriEDipingi(QWidget &finestra, ContaPittura &conta)
{
    conta.Azzera();
    finestra.show();
    while (!conta.Completa())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

const QString Etichetta = QStringLiteral("BNC LCU 90E42 A000R");

ContenutoDettagli Rapporto()
{
    ContenutoDettagli c;
    c.titolo = QStringLiteral(" Velmora - Controllo e Analisi Codici Fiscali");
    c.etichetta = QStringLiteral(" Controllo e Analisi del Codice Fiscale");
    for (int i = 0; i < 30; ++i)
        c.righe << QStringLiteral(" - Riga %1 del rapporto di analisi").arg(i);
    c.righe << QStringLiteral("INFORMAZIONI:") << QString()
            << QStringLiteral("BORGO VECCHIO (TO) - B100")
            << QStringLiteral("ha cambiato denominazione in")
            << QStringLiteral("BORGO NUOVO (TO) - B101");
    return c;
}

template <class Finestra> void Apertura(benchmark::State &state, Finestra &finestra)
{
    ContaPittura conta(&finestra);
    for (auto _ : state) {
        ApriEDipingi(finestra, conta);
        state.PauseTiming();
        finestra.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_AperturaOmocodia(benchmark::State &state)
{
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Etichetta);
    Apertura(state, finestra);
}
BENCHMARK(BM_AperturaOmocodia)->Unit(benchmark::kMillisecond);

void BM_AperturaDettagli(benchmark::State &state)
{
    TfrmDettagli finestra;
    finestra.Imposta(Rapporto());
    Apertura(state, finestra);
}
BENCHMARK(BM_AperturaDettagli)->Unit(benchmark::kMillisecond);

void BM_AperturaAvviso(benchmark::State &state)
{
    TfrmDettagli finestra;
    ContenutoDettagli c;
    c.avviso = true;
    finestra.Imposta(c);
    Apertura(state, finestra);
}
BENCHMARK(BM_AperturaAvviso)->Unit(benchmark::kMillisecond);

// The main window on the program's own data, after a check of `codice`.
std::unique_ptr<TfrmMain> FinestraDopoControllo(const QString &codice)
{
    auto w = std::make_unique<TfrmMain>();
    w->show();
    w->mnuControllaCFClick();
    w->findChild<QLineEdit *>(QStringLiteral("edmCodiceFiscale"))->setText(codice);
    w->btnControllaClick();
    QApplication::processEvents();
    return w;
}

// A command of the main window that opens `Finestra` modally, timed from the press to the
// window closed again right after its first paint.
template <class Finestra>
void Comando(benchmark::State &state, const QString &codice, void (TfrmMain::*comando)())
{
    auto w = FinestraDopoControllo(codice);
    if (!w->ErroreCaricamento().isEmpty()) {
        state.SkipWithError("the data files beside the executable cannot be read");
        return;
    }
    ChiudiDopoPittura chiudi(w->findChild<Finestra *>());
    for (auto _ : state) {
        chiudi.Azzera();
        ((*w).*comando)();
    }
    if (chiudi.Aperture() != static_cast<int>(state.iterations()))
        state.SkipWithError("the command did not open its window every time");
}

// An invalid code (its check character) of a place flagged "O": the report, then the place.
const QString CodiceConRapporto = QStringLiteral("RSSMRA80A01E667X");

void BM_ComandoDettagli(benchmark::State &state)
{
    Comando<TfrmDettagli>(state, CodiceConRapporto, &TfrmMain::spbbtnDettagliClick);
}
BENCHMARK(BM_ComandoDettagli)->Unit(benchmark::kMillisecond);

void BM_ComandoOmocodia(benchmark::State &state)
{
    Comando<TfrmOmocodia>(state, QStringLiteral("RSSMRA80A01A001B"), &TfrmMain::btnOmocodiaClick);
}
BENCHMARK(BM_ComandoOmocodia)->Unit(benchmark::kMillisecond);

// The first opening of a freshly created window, in milliseconds.
template <class Finestra, class Prepara> double PrimaApertura(Prepara prepara)
{
    Finestra finestra;
    prepara(finestra);
    ContaPittura conta(&finestra);
    QElapsedTimer tempo;
    tempo.start();
    ApriEDipingi(finestra, conta);
    const double ms = tempo.nsecsElapsed() / 1e6;
    finestra.hide();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // In the program the main window is on screen before either window opens: a window with
    // a label and a button is shown first, so that the figures leave out the platform's own
    // start (its first connection, style and default font).
    {
        QWidget principale;
        auto *etichetta = new QLabel(QStringLiteral("Velmora"), &principale);
        auto *pulsante = new QPushButton(QStringLiteral("&Calcola"), &principale);
        pulsante->move(0, 30);
        ContaPittura conta(&principale);
        QElapsedTimer tempo;
        tempo.start();
        ApriEDipingi(principale, conta);
        std::printf("first window of the process (platform start): %.2f ms\n",
                    tempo.nsecsElapsed() / 1e6);
        Q_UNUSED(etichetta);
    }
    std::printf(
        "first opening, differentiated codes: %.2f ms\n",
        PrimaApertura<TfrmOmocodia>([](TfrmOmocodia &f) { f.ImpostaEtichetta(Etichetta); }));
    std::printf("first opening, details: %.2f ms\n",
                PrimaApertura<TfrmDettagli>([](TfrmDettagli &f) { f.Imposta(Rapporto()); }));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
