// Drawing the whole card as the main window does after every change: the picture as shipped,
// then each room's blanking and text, at one picture pixel per card pixel (a normal screen,
// the copy and the saved picture) and at two (a screen at 200 %).
#include "Tesserino.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

StatoTesserino CartaPiena()
{
    DatiTesserino dati;
    dati.codice = QStringLiteral("DLL GMR 55M41 G337W");
    dati.cognome = QStringLiteral("DELL'ACQUA BIANCHI");
    dati.nome = QStringLiteral("GIANMARIA ROSARIA");
    dati.sesso = QStringLiteral("M");
    dati.luogo = QStringLiteral("SAN GIOVANNI IN PERSICETO");
    dati.provincia = QStringLiteral("BO");
    dati.dataNascita = QStringLiteral("31/08/1955");
    const ClasseRisoluzione classe = ClasseRisoluzione::Normale;
    StatoTesserino carta;
    carta.DisegnaDati(dati, Qt::black, Qt::blue, classe);
    carta.DisegnaPiede(QStringLiteral("2026"), QStringLiteral("Comune di Casalecchio di Reno"),
                       Qt::blue, MetricheTestoUtentePer(classe), classe);
    return carta;
}

void BM_DisegnaTesserino(benchmark::State &state)
{
    const StatoTesserino carta = CartaPiena();
    const qreal rapporto = state.range(0);
    for (auto _ : state) {
        QImage immagine = carta.Immagine(rapporto);
        benchmark::DoNotOptimize(immagine.constBits());
    }
}
BENCHMARK(BM_DisegnaTesserino)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
