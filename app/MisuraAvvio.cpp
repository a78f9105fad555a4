// A timed run of the main window with the real data files beside the program: the time to a
// usable window (without the splash's fixed hold), the handler time of each letter typed in
// the place field, and the resident memory once started. Prints the figures; no window is
// shown on a screen (offscreen platform) and the user's settings are not touched.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "UMain.h"
#include "USplash.h"

namespace {

long MemoriaResidenteKb()
{
    std::ifstream stato("/proc/self/status");
    std::string riga;
    while (std::getline(stato, riga))
        if (riga.rfind("VmRSS:", 0) == 0)
            return std::stol(riga.substr(6));
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> argomenti(argv, argv + argc);
    char piattaforma[] = "-platform";
    char offscreen[] = "offscreen";
    argomenti.push_back(piattaforma);
    argomenti.push_back(offscreen);
    int numero = static_cast<int>(argomenti.size());
    QApplication app(numero, argomenti.data());
    QApplication::setApplicationName(TitoloApplicazione);

    QTemporaryDir temporanea;
    AmbienteMain ambiente;
    ambiente.fileImpostazioni = temporanea.filePath(QStringLiteral("impostazioni.ini"));
    ambiente.cartellaBanner = temporanea.filePath(QStringLiteral("Banners"));

    QElapsedTimer cronometro;
    cronometro.start();
    TfrmSplash splash(0);
    splash.MostraEAttendi();
    TfrmMain finestra(ambiente);
    splash.close();
    finestra.show();
    if (!QTest::qWaitForWindowActive(&finestra))
        std::fprintf(stderr, "la finestra non è diventata attiva\n");
    const double avvio = cronometro.nsecsElapsed() / 1e6;
    if (!finestra.ErroreCaricamento().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(finestra.ErroreCaricamento()));

    auto *luogo = finestra.findChild<QLineEdit *>(QStringLiteral("edtLuogoDiNascita"));
    std::vector<double> tempi;
    std::vector<double> conDisegno; // the letter's handling plus the repaint it causes
    for (const char *nome : {"ROMA", "MILANO", "SAN GIOVANNI IN FIORE", "REGGIO NELL'EMILIA",
                             "CASTELNUOVO", "ZUNGOLI", "ABANO TERME"}) {
        luogo->setFocus();
        luogo->selectAll();
        QTest::keyClick(luogo, Qt::Key_Backspace);
        for (const char *c = nome; *c; ++c) {
            QElapsedTimer lettera;
            lettera.start();
            QTest::keyClick(luogo, *c);
            tempi.push_back(lettera.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
            conDisegno.push_back(lettera.nsecsElapsed() / 1e6);
        }
        auto *provincia = finestra.findChild<QLineEdit *>(QStringLiteral("edtProvincia"));
        std::printf("  %s -> \"%s\" (%s), riga %d\n", nome, qPrintable(luogo->text()),
                    qPrintable(provincia->text()), finestra.RigaCorrente());
    }
    std::sort(tempi.begin(), tempi.end());
    double somma = 0;
    for (double t : tempi)
        somma += t;

    std::printf("righe della tabella dei comuni: %d\n", finestra.Tabelle().comuni.Righe());
    std::printf("avvio fino alla finestra attiva: %.1f ms\n", avvio);
    std::printf("una lettera nel luogo di nascita: media %.3f ms, mediana %.3f ms, massimo %.3f ms "
                "(%zu lettere)\n",
                somma / static_cast<double>(tempi.size()), tempi[tempi.size() / 2], tempi.back(),
                tempi.size());
    std::sort(conDisegno.begin(), conDisegno.end());
    std::printf("una lettera con il ridisegno della finestra: mediana %.3f ms, massimo %.3f ms\n",
                conDisegno[conDisegno.size() / 2], conDisegno.back());
    if (argc > 1) {
        // A picture of the window as it is after typing, for a look at the layout.
        luogo->setFocus();
        luogo->selectAll();
        QTest::keyClick(luogo, Qt::Key_Backspace);
        QTest::keyClicks(luogo, "ROM");
        QCoreApplication::processEvents();
        finestra.grab().save(QString::fromLocal8Bit(argv[1]));
    }
    if (argc > 2) {
        // And one of a computed code on the card.
        for (const auto &[nome, testo] :
             {std::pair{"edtCognome", "ROSSI"}, std::pair{"edtNome", "MARIO"},
              std::pair{"edtSesso", "M"}, std::pair{"edmDataNascita", "01011980"}}) {
            auto *campo = finestra.findChild<QLineEdit *>(QLatin1String(nome));
            campo->setFocus();
            QTest::keyClicks(campo, QLatin1String(testo));
        }
        QMetaObject::invokeMethod(&finestra, [&finestra] { finestra.btnCalcolaClick(); });
        QCoreApplication::processEvents();
        finestra.grab().save(QString::fromLocal8Bit(argv[2]));
    }
    std::printf("memoria residente: %.1f MB\n", MemoriaResidenteKb() / 1024.0);
    return 0;
}
