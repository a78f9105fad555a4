// Start-up of the main window: the locality files that cannot be read, the settings read at
// start, the splash, the banner pictures and their table.

#include <filesystem>

#include <sys/stat.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "Banner.h"
#include "Colori.h"
#include "UDialog.h"
#include "USplash.h"
#include "VerificaDati.h"
#include "tst_main_ambiente.h"

class TestMainAvvio : public QObject
{
    Q_OBJECT

private slots:
    void fileDelleLocalitaMancante()
    {
        AmbienteDiProva ambiente(std::string{});
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();

        QVERIFY(w->ErroreCaricamento().contains(QStringLiteral("WxDllclt0.xde")));
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Standard);
        QVERIFY(registro.messaggi[0].testo.contains(QStringLiteral("WxDllclt0.xde")));
        // Said once, not at every activation.
        w->activateWindow();
        QTest::qWait(50);
        QCOMPARE(registro.messaggi.size(), 1);

        // The steps after the load were carried out all the same.
        QCOMPARE(w->Tabelle().comuni.Righe(), 0);
        QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Calcolo);
        QVERIFY(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita")
                    ->toolTip()
                    .startsWith(QStringLiteral("Immettere  il  luogo di nascita\n")));
        QCOMPARE(Controllo<QLabel>(w.get(), "lblAnnoCard")->text(), QStringLiteral("2026"));
        QVERIFY(Controllo<QPushButton>(w.get(), "btnSalva")->isHidden());
        QCOMPARE(Controllo<QToolButton>(w.get(), "spbNonValido")->geometry(),
                 Controllo<QToolButton>(w.get(), "spbAvviso")->geometry());

        // Typing and computing with no table refuse the place without failing.
        Digita(Controllo<QLineEdit>(w.get(), "edtCognome"), "ROSSI");
        Digita(Controllo<QLineEdit>(w.get(), "edtNome"), "MARIO");
        Digita(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita"), "ROMA");
        QCOMPARE(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita")->text(), QStringLiteral("R"));
        Digita(Controllo<QLineEdit>(w.get(), "edtSesso"), "M");
        Digita(Controllo<QLineEdit>(w.get(), "edmDataNascita"), "01011980");
        Controllo<QPushButton>(w.get(), "btnCalcola")->click();
        QCOMPARE(registro.messaggi.size(), 2);
        QCOMPARE(registro.messaggi[1].testo, QStringLiteral("Selezionare il Luogo di Nascita."));
    }

    // With no directories handed in, the window takes the program's files from where the
    // executable lies: here the build's bin folder, whose data folder holds the real tables.
    void cartelleDelProgramma()
    {
        AmbienteDiProva ambiente;
        ambiente.ambiente.cartellaProgramma.clear();
        ambiente.ambiente.cartellaDati.clear();
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        const QString bin = QDir(QStringLiteral(VELMORA_BIN_DIR)).canonicalPath();
        QCOMPARE(QDir(w->CartellaDati()).canonicalPath(),
                 QDir(bin).filePath(QStringLiteral("data")));
        QVERIFY(w->ErroreCaricamento().isEmpty());
        QVERIFY(w->Tabelle().comuni.Righe() > 1000);
    }

    void fileDelleLocalitaIlleggibile()
    {
        AmbienteDiProva ambiente(std::string{});
        // A directory where the file should be: it cannot be read as a file.
        QDir(ambiente.ambiente.cartellaDati).mkdir(QStringLiteral("WxDllclt0.xde"));
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        QVERIFY(w->ErroreCaricamento().contains(QStringLiteral("WxDllclt0.xde")));
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Calcolo);
    }

    // Without a window manager nothing activates the window: the notice comes all the same,
    // once the window has been painted.
    void avvisoSenzaAttivazione()
    {
        // Keeps every activation from the window, as a desktop without a window manager does.
        struct SenzaAttivazione : QObject
        {
            bool eventFilter(QObject *, QEvent *evento) override
            {
                return evento->type() == QEvent::ActivationChange ||
                       evento->type() == QEvent::WindowActivate;
            }
        } senzaAttivazione;
        AmbienteDiProva ambiente(std::string{});
        RegistroMessaggi registro;
        TfrmMain w(ambiente.ambiente);
        w.installEventFilter(&senzaAttivazione);
        QTest::qWait(50);
        QCOMPARE(registro.messaggi.size(), 0); // not before it is on the screen
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QVERIFY(registro.messaggi[0].testo.contains(QStringLiteral("WxDllclt0.xde")));
        w.update();
        QTest::qWait(50);
        QCOMPARE(registro.messaggi.size(), 1);
    }

    void fileDelleLocalitaDanneggiato()
    {
        AmbienteDiProva ambiente;
        const QDir dati(ambiente.ambiente.cartellaDati);
        const std::string comuni = dati.filePath(QStringLiteral("WxDllclt0.xde")).toStdString();
        QFile storico(dati.filePath(QStringLiteral("WxDllclt1.xde")));
        QVERIFY(storico.open(QIODevice::WriteOnly));
        storico.close();
        QFile periodi(dati.filePath(QStringLiteral("WxDllper.xde")));
        QVERIFY(periodi.open(QIODevice::WriteOnly));
        periodi.close();
        QVERIFY(!ScriviManifesto(dati.path().toStdString()));
        // Three whole records of seven: only the manifest can tell.
        std::filesystem::resize_file(comuni, 3 * RecordComune);
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        QCOMPARE(w->ErroreCaricamento().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Impossibile leggere il file \"%1\": file danneggiato: contiene "
                                "129 byte invece di 301")
                     .arg(QString::fromStdString(comuni)));
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Standard);
        QVERIFY(registro.messaggi[0].testo.startsWith(w->ErroreCaricamento()));
        // The program goes on with what it could read.
        QCOMPARE(w->Tabelle().comuni.Righe(), 3);
        QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Calcolo);
    }

    void fileDelleLocalitaCheNonEUnFile()
    {
        // A pipe in place of the file used to hold the program on its splash for ever.
        AmbienteDiProva ambiente(std::string{});
        const QString coda =
            QDir(ambiente.ambiente.cartellaDati).filePath(QStringLiteral("WxDllclt0.xde"));
        QCOMPARE(mkfifo(coda.toLocal8Bit().constData(), 0600), 0);
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        QVERIFY(w->ErroreCaricamento().contains(
            QStringLiteral("\": il percorso non indica un file ordinario")));
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Calcolo);
    }

    void fileDelleAggregazioniMancante()
    {
        AmbienteDiProva ambiente;
        QVERIFY(QFile::remove(
            QDir(ambiente.ambiente.cartellaDati).filePath(QStringLiteral("WxDllslap.xde"))));
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        // The municipalities were read before the failure and stay usable.
        QCOMPARE(w->Tabelle().comuni.Righe(), 7);
        QVERIFY(w->ErroreCaricamento().contains(QStringLiteral("WxDllslap.xde")));
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        Digita(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita"), "TORINO");
        QCOMPARE(Controllo<QLineEdit>(w.get(), "edtProvincia")->text(), QStringLiteral("TO"));
    }

    void coloreDelCodiceDalleImpostazioni_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QColor>("atteso");
        QTest::newRow("assente") << QString() << QColor(Qt::black);
        QTest::newRow("nome") << "clBlue" << QColor(Qt::blue);
        QTest::newRow("numero") << "$000000FF" << QColor(Qt::red);
        QTest::newRow("illeggibile") << "verde bottiglia" << QColor(Qt::black);
    }
    void coloreDelCodiceDalleImpostazioni()
    {
        QFETCH(QString, testo);
        QFETCH(QColor, atteso);
        AmbienteDiProva ambiente;
        if (!testo.isEmpty())
            ScriviImpostazione(Impostazione::CFColor, testo);
        auto w = ambiente.Finestra();
        auto *codice = Controllo<QLineEdit>(w.get(), "edmCodiceFiscale");
        QCOMPARE(codice->palette().color(QPalette::Text), atteso);
        QCOMPARE(Controllo<QLabel>(w.get(), "lblCodFisc")->palette().color(QPalette::WindowText),
                 atteso);
    }

    void splashPoiFinestra()
    {
        AmbienteDiProva ambiente;
        {
            TfrmSplash splash(0, 2031);
            QCOMPARE(splash.size(), QSize(321, 240));
            QCOMPARE(splash.Label12->text(), QStringLiteral("2031"));
            QElapsedTimer tempo;
            tempo.start();
            splash.MostraEAttendi();
            QVERIFY(tempo.elapsed() < 2000);
            QVERIFY(QApplication::overrideCursor());
            auto w = ambiente.Finestra();
            splash.close();
            // The first activation of the main window ends the splash's hand cursor.
            QVERIFY(!QApplication::overrideCursor());
        }
    }

    // "...Loading" starts at (266, 74), below the card miniature, and shows whole.
    void scrittaDiCaricamentoDelloSplash()
    {
        struct CursoreRipristinato
        {
            ~CursoreRipristinato()
            {
                while (QApplication::overrideCursor())
                    QApplication::restoreOverrideCursor();
            }
        } ripristino;
        TfrmSplash splash(0, 2031);
        splash.MostraEAttendi();
        QLabel *scritta = splash.lblCaricamento;
        QCOMPARE(scritta->text(), QStringLiteral("...Loading"));
        QCOMPARE(scritta->pos(), QPoint(266, 74));
        QVERIFY(scritta->width() >= scritta->fontMetrics().horizontalAdvance(scritta->text()));
        QVERIFY(scritta->geometry().right() < splash.width());
        splash.close();
    }

    void doppioClicNelLuogoApreLaLista()
    {
        AmbienteDiProva ambiente;
        auto w = ambiente.Finestra();
        auto *luogo = Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita");
        Digita(luogo, "TO");
        QTest::mouseDClick(luogo, Qt::LeftButton);
        QVERIFY(Controllo<QWidget>(w.get(), "stgLCLT")->hasFocus());
        // Leaving the list for another field takes its current row.
        Digita(Controllo<QLineEdit>(w.get(), "edtNome"), "");
        QCOMPARE(luogo->text(), QStringLiteral("TORINO"));
        QVERIFY(w->LuogoScelto());
    }

    void bannerAlPostoEAllAttivazione()
    {
        AmbienteDiProva ambiente;
        auto w = ambiente.Finestra();
        // The pictures are put beside the program when missing.
        for (const char *nome : {BannerBenvenuto, BannerIdeato, BannerProdotto})
            QVERIFY2(QFileInfo::exists(QDir(w->CartellaBanner()).filePath(QLatin1String(nome))),
                     nome);
        auto *banner = Controllo<QLabel>(w.get(), "imgBanners");
        QCOMPARE(banner->pixmap().size(), QSize(120, 90));
        QCOMPARE(banner->toolTip(), QStringLiteral("Velmora Site"));
    }

    void chiusuraEdEsciTerminanoIlProgramma_data()
    {
        QTest::addColumn<bool>("daMenu");
        QTest::newRow("pulsante di chiusura") << false;
        QTest::newRow("Esci") << true;
    }
    void chiusuraEdEsciTerminanoIlProgramma()
    {
        QFETCH(bool, daMenu);
        AmbienteDiProva ambiente;
        auto w = ambiente.Finestra();
        QTimer::singleShot(0, w.get(), [&w, daMenu] {
            if (daMenu)
                Controllo<QAction>(w.get(), "mnuEsci")->trigger();
            else
                w->close();
        });
        // Should the window not end the loop, this ends it with another code.
        QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void bannerIlleggibileSegnalatoUnaVolta()
    {
        AmbienteDiProva ambiente;
        QDir().mkpath(ambiente.ambiente.cartellaBanner);
        QFile rotto(
            QDir(ambiente.ambiente.cartellaBanner).filePath(QLatin1String(BannerBenvenuto)));
        QVERIFY(rotto.open(QIODevice::WriteOnly));
        rotto.write("non una GIF");
        rotto.close();
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        QVERIFY(registro.messaggi[0].testo.contains(QLatin1String(BannerBenvenuto)));
        // Closing the report reactivates the window: no second report.
        w->FormActivate();
        QTest::qWait(50);
        QCOMPARE(registro.messaggi.size(), 1);
    }

    void caricaGif()
    {
        QTemporaryDir dir;
        const QString percorso = dir.filePath(QStringLiteral("prova.gif"));
        QVERIFY(QFile::copy(QStringLiteral(":/main/banners/tfuvelmora120x90.gif"), percorso));
        const EsitoGif gif = CaricaGif(percorso);
        QVERIFY2(gif.errore.isEmpty(), qPrintable(gif.errore));
        QCOMPARE(gif.immagine.size(), QSize(120, 90));
        // The welcome banner has a green ground and a white lettering.
        QCOMPARE(QColor(gif.immagine.pixel(3, 45)), QColor(0, 110, 70));

        const EsitoGif mancante = CaricaGif(dir.filePath(QStringLiteral("nessuno.gif")));
        QVERIFY(mancante.immagine.isNull());
        QVERIFY(mancante.errore.contains(QStringLiteral("nessuno.gif")));

        const QString rotto = dir.filePath(QStringLiteral("rotto.gif"));
        QFile file(rotto);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("GIF89a\x78\x00\x5a\x00");
        file.close();
        const EsitoGif troncato = CaricaGif(rotto);
        QVERIFY(troncato.immagine.isNull());
        QVERIFY(!troncato.errore.isEmpty());
    }

    void tabellaDeiBanner()
    {
        Banner banner;
        banner.Costruisci(QStringLiteral("/programma/Banners"));
        QCOMPARE(banner.Conteggio(), 3);
        QCOMPARE(banner.Indice(), 1);
        QCOMPARE(banner.Frame(0).immagine,
                 QStringLiteral("/programma/Banners/tfuvelmora120x90.gif"));
        QCOMPARE(banner.Frame(1).secondi, QStringLiteral("18"));
        // Forward three times comes back to the start.
        for (int i = 0; i < 3; ++i)
            banner.Avanti();
        QCOMPARE(banner.Indice(), 1);
        // Back from slot 0 goes to slot 2.
        banner.Indietro();
        QCOMPARE(banner.Indice(), 0);
        banner.Indietro();
        QCOMPARE(banner.Indice(), 2);
        // The clock's step wraps past the count.
        banner.AvanzaUnPosto();
        QCOMPARE(banner.Indice(), 0);
    }

    void rotazioneDeiBanner()
    {
        AmbienteDiProva ambiente;
        auto w = ambiente.Finestra();
        auto *banner = Controllo<QLabel>(w.get(), "imgBanners");
        // Activation made the next frame due at once: the first tick moves on to slot 2.
        QTRY_COMPARE_WITH_TIMEOUT(banner->toolTip(), QStringLiteral("Velmora Archivio"), 1000);
        Controllo<QToolButton>(w.get(), "spbNext")->click();
        QCOMPARE(banner->toolTip(), QStringLiteral("...thanks for using Velmora..."));
        Controllo<QToolButton>(w.get(), "spbPrev")->click();
        QCOMPARE(banner->toolTip(), QStringLiteral("Velmora Archivio"));
    }
};

QTEST_MAIN(TestMainAvvio)
#include "tst_mainavvio.moc"
