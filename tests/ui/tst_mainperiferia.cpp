// The periphery of the main window: the background music switched by the menu and the tool
// button (a short tune played into a file, a missing file, no audio device), the help
// window opened by F1, "?", the menu and the preferences, the about window driven by the
// main clock, the product links, and the banner rotation with its switch.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "Banner.h"
#include "Colori.h"
#include "Melodia.h"
#include "Sottofondo.h"
#include "UAbout.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UHelp.h"
#include "UOmocodia.h"
#include "UPreferenze.h"
#include "indirizzi_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

const QString CartellaGuida = QStringLiteral(VELMORA_SOURCE_DIR "/help");

// A tune of a few notes, about 300 ms long.
QByteArray BreveMelodia()
{
    ScrittoreMidi midi(480);
    midi.Tempo(0, 120);
    midi.Programma(0, 0, 0);
    for (std::uint32_t t = 0; t < 240; t += 60)
        midi.Nota(t, 55, 0, 64 + static_cast<int>(t / 60), 100);
    midi.Fine(288);
    const std::vector<std::uint8_t> byte = midi.Byte();
    return QByteArray(reinterpret_cast<const char *>(byte.data()), qsizetype(byte.size()));
}

// The environment with the help pages of the project and the music played into a file.
struct Ambiente : AmbienteDiProva
{
    explicit Ambiente(const QString &driver = QStringLiteral("file"))
    {
        ambiente.cartellaHelp = CartellaGuida;
        ambiente.uscitaAudio = {
            driver.toStdString(),
            QDir(ambiente.cartellaDati).filePath(QStringLiteral("uscita.wav")).toStdString()};
    }
    void ScriviMelodia()
    {
        QFile file(QDir(ambiente.cartellaDati).filePath(QLatin1String(NomeFileMelodia)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(BreveMelodia());
    }
};

QString Hint(TfrmMain &w, const char *nome)
{
    return Controllo<QWidget>(&w, nome)->toolTip();
}

QString BannerMostrato(TfrmMain &w)
{
    return Hint(w, "imgBanners");
}

} // namespace

class TestMainPeriferia : public QObject
{
    Q_OBJECT

private slots:
    void laMusicaSuonaInCicloESiFermaSubito()
    {
        Ambiente ambiente;
        ambiente.ScriviMelodia();
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        auto *voce = Controllo<QAction>(w.get(), "mnuMusic");
        QVERIFY(!voce->isChecked());

        Controllo<QToolButton>(w.get(), "spbMusic")->click();
        QVERIFY(voce->isChecked());
        QCOMPARE(Hint(*w, "spbMusic"), QStringLiteral("Disattiva sottofondo musicale"));
        QVERIFY(w->Musica().Acceso());
        QVERIFY(!w->FinestraAbout()->mdpPlayer.Fermo());
        // The tune ends after a fraction of a second; the clock starts it again, twice.
        QTRY_VERIFY_WITH_TIMEOUT(w->Musica().Ripartenze() >= 2, 5000);

        voce->trigger();
        QVERIFY(!voce->isChecked());
        QCOMPARE(Hint(*w, "spbMusic"), QStringLiteral("Attiva sottofondo musicale"));
        QVERIFY(w->FinestraAbout()->mdpPlayer.Fermo());
        const int ripartenze = w->Musica().Ripartenze();
        QTest::qWait(700);
        QCOMPARE(w->Musica().Ripartenze(), ripartenze);
        QVERIFY(w->FinestraAbout()->mdpPlayer.Fermo());
        QVERIFY(registro.messaggi.isEmpty());
    }

    void unaMusicaCheNonSuonaESegnalataUnaVolta_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("file mancante") << "file" << false << "File musicale non trovato: \"";
        QTest::newRow("nessun dispositivo audio")
            << "nessuno" << true
            << "Nessun dispositivo audio disponibile per il sottofondo musicale";
    }
    void unaMusicaCheNonSuonaESegnalataUnaVolta()
    {
        QFETCH(QString, driver);
        QFETCH(bool, file);
        QFETCH(QString, messaggio);
        Ambiente ambiente(driver);
        if (file)
            ambiente.ScriviMelodia();
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        auto *voce = Controllo<QAction>(w.get(), "mnuMusic");
        voce->trigger();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        QVERIFY2(registro.messaggi[0].testo.startsWith(messaggio),
                 qPrintable(registro.messaggi[0].testo));
        // The check mark stays; the clock's loop stays quiet.
        QVERIFY(voce->isChecked());
        QVERIFY(!w->Musica().Acceso());
        QTest::qWait(1000);
        QCOMPARE(registro.messaggi.size(), 1);
        // Switching off says nothing; switching on again tries again and says why again.
        voce->trigger();
        QCOMPARE(registro.messaggi.size(), 1);
        voce->trigger();
        QCOMPARE(registro.messaggi.size(), 2);
    }

    void laGuidaSiApreDaOgniComando_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::newRow("F1") << "F1";
        QTest::newRow("menu") << "mnuHelp";
        QTest::newRow("pulsante") << "spbHelp";
    }
    void laGuidaSiApreDaOgniComando()
    {
        QFETCH(QString, comando);
        Ambiente ambiente;
        auto w = ambiente.Finestra();
        QVERIFY(!w->FinestraHelp());
        if (comando == QLatin1String("F1"))
            QTest::keyClick(w.get(), Qt::Key_F1);
        else if (comando == QLatin1String("mnuHelp"))
            Controllo<QAction>(w.get(), "mnuHelp")->trigger();
        else
            Controllo<QToolButton>(w.get(), "spbHelp")->click();
        TfrmHelp *guida = w->FinestraHelp();
        QVERIFY(guida);
        QVERIFY(guida->isVisible());
        QCOMPARE(guida->PaginaCorrente(), QStringLiteral("indice.html"));
        QCOMPARE(guida->windowModality(), Qt::NonModal);

        // A topic by name, as the differentiated-codes window asks for it; the same window.
        w->ApriHelp(QStringLiteral("OMOCODIA"));
        QCOMPARE(w->FinestraHelp(), guida);
        QCOMPARE(guida->PaginaCorrente(), QStringLiteral("omocodia.html"));

        // The help window goes with the main window.
        QPointer<TfrmHelp> rimasta(guida);
        w.reset();
        QVERIFY(rimasta.isNull());
    }

    void ilPulsanteHelpDellePreferenzeApreIlSuoArgomento()
    {
        Ambiente ambiente;
        auto w = ambiente.Finestra();
        bool risposto = false;
        Qt::WindowModality modalita = Qt::NonModal;
        QTimer::singleShot(0, [&] {
            auto *preferenze = qobject_cast<TfrmPreferenze *>(QApplication::activeModalWidget());
            QVERIFY(preferenze);
            preferenze->BitBtn2->click();
            // Above the modal preferences the help takes input too.
            QVERIFY(w->FinestraHelp());
            modalita = w->FinestraHelp()->windowModality();
            risposto = true;
            w->FinestraHelp()->close();
            preferenze->reject();
        });
        Controllo<QAction>(w.get(), "mnuPreferenze")->trigger();
        QVERIFY(risposto);
        QCOMPARE(w->FinestraHelp()->PaginaCorrente(), QStringLiteral("preferenze.html"));
        QCOMPARE(modalita, Qt::ApplicationModal);
        // From the main window again it is an ordinary window.
        Controllo<QAction>(w.get(), "mnuHelp")->trigger();
        QCOMPARE(w->FinestraHelp()->windowModality(), Qt::NonModal);
        QVERIFY(w->FinestraHelp()->isVisible());
    }

    void ilPulsanteHelpDeiCodiciDifferenziatiApreIlSuoArgomento()
    {
        Ambiente ambiente;
        auto w = ambiente.Finestra();
        auto *differenziati = w->findChild<TfrmOmocodia *>();
        QVERIFY(differenziati);
        differenziati->btnhelp->click();
        QVERIFY(w->FinestraHelp());
        QVERIFY(w->FinestraHelp()->isVisible());
        QCOMPARE(w->FinestraHelp()->PaginaCorrente(), QStringLiteral("omocodia.html"));
    }

    void senzaPagineLaGuidaLoDice()
    {
        Ambiente ambiente;
        ambiente.ambiente.cartellaHelp =
            QDir(ambiente.ambiente.cartellaProgramma).filePath(QStringLiteral("help"));
        RegistroMessaggi registro;
        auto w = ambiente.Finestra();
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(
            registro.messaggi[0].testo,
            QStringLiteral("Pagina della guida non trovata: \"%1\"")
                .arg(QDir(ambiente.ambiente.cartellaHelp).filePath(QStringLiteral("indice.html"))));
        QVERIFY(!w->FinestraHelp()->isVisible());
    }

    void lInfoSiApreAccantoEScorreColTimerPrincipale()
    {
        Ambiente ambiente;
        auto w = ambiente.Finestra();
        auto *timer = Controllo<QTimer>(w.get(), "timNow");
        QCOMPARE(timer->interval(), 300);
        bool provato = false;
        QTimer::singleShot(0, [&] {
            TfrmAbout *about = w->FinestraAbout();
            QCOMPARE(QApplication::activeModalWidget(), about);
            QVERIFY(QTest::qWaitForWindowActive(about));
            QCOMPARE(about->pos(), w->pos() + QPoint(59, 0));
            QCOMPARE(timer->interval(), TfrmAbout::PeriodoMinimo);
            // The main window's clock moves the credits.
            QTRY_VERIFY_WITH_TIMEOUT(about->mem1About->y() < 100, 3000);
            provato = true;
            about->btnChiudi->click();
        });
        Controllo<QAction>(w.get(), "mnuAbout")->trigger();
        QVERIFY(provato);
        QCOMPARE(timer->interval(), 300);
        QVERIFY(!w->FinestraAbout()->isVisible());
    }

    void ogniAperturaDellInfoRileggeLeImpostazioni()
    {
        Ambiente ambiente;
        auto w = ambiente.Finestra();
        QCOMPARE(w->Impostazioni().cfColor, QStringLiteral("clBlack"));
        // Another copy of the program changed the store since the start.
        ScriviImpostazione(Impostazione::MsgAfterCopy, QStringLiteral("True"));
        ScriviImpostazione(Impostazione::CFColor, QStringLiteral("clRed"));
        ScriviImpostazione(Impostazione::UserText, QStringLiteral("SALUTI"));
        const QImage primaDellInfo = w->Tesserino();
        QTimer::singleShot(0, [&] { w->FinestraAbout()->btnChiudi->click(); });
        Controllo<QAction>(w.get(), "mnuAbout")->trigger();

        QVERIFY(w->Impostazioni().MessaggioDopoCopia());
        QCOMPARE(w->Impostazioni().cfColor, QStringLiteral("clRed"));
        QCOMPARE(w->Impostazioni().userText, QStringLiteral("SALUTI"));
        QCOMPARE(Controllo<QWidget>(w.get(), "edmCodiceFiscale")->palette().color(QPalette::Text),
                 QColor(Qt::red));
        // The user text is painted at the bottom of the card.
        QVERIFY(w->Tesserino() != primaDellInfo);

        // A store without the settings key leaves the settings in memory as they are.
        QVERIFY(QFile::remove(ambiente.ambiente.fileImpostazioni));
        QTimer::singleShot(0, [&] { w->FinestraAbout()->btnChiudi->click(); });
        Controllo<QAction>(w.get(), "mnuAbout")->trigger();
        QCOMPARE(w->Impostazioni().cfColor, QStringLiteral("clRed"));
        QCOMPARE(w->Impostazioni().userText, QStringLiteral("SALUTI"));
    }

    void iCollegamentiApronoGliIndirizziEsatti()
    {
        Ambiente ambiente;
        RegistroIndirizzi indirizzi;
        auto w = ambiente.Finestra();
        const QString sito = QStringLiteral("https://www.velmora.it/");
        const QString posta = QStringLiteral("mailto:info@velmora.it?subject=Velmora 5.00");
        struct Caso
        {
            const char *controllo;
            QString indirizzo;
        };
        const Caso casi[] = {
            {"mnuWebSite", sito},
            {"mnuMailBox", posta + QStringLiteral(" About...")},
            {"mnuMailingListIscr", posta + QStringLiteral(" - SUBSCRIBE")},
            {"mnuMailingListCanc", posta + QStringLiteral(" - UNSUBSCRIBE")},
            {"spbWebSite", sito},
            {"spbMailTo", posta + QStringLiteral(" About...")},
            {"imgVelmora", sito},
            {"lblVelmora", sito},
            {"lblVelmoraWebSite", sito},
        };
        for (const Caso &caso : casi) {
            indirizzi.aperti.clear();
            QObject *controllo = w->findChild<QObject *>(QLatin1String(caso.controllo));
            QVERIFY2(controllo, caso.controllo);
            if (auto *voce = qobject_cast<QAction *>(controllo))
                voce->trigger();
            else if (auto *pulsante = qobject_cast<QToolButton *>(controllo))
                pulsante->click();
            else
                QTest::mouseClick(static_cast<QWidget *>(controllo), Qt::LeftButton);
            QCOMPARE(indirizzi.Testi(), QStringList{caso.indirizzo});
        }

        // The product-site controls: hint, hand cursor; the larger logo hidden and disabled.
        for (const char *nome :
             {"imgVelmora", "lblVelmora", "lblVelmoraWebSite", "imgVelmoraPlus"}) {
            auto *controllo = Controllo<QLabel>(w.get(), nome);
            QCOMPARE(controllo->toolTip(), QStringLiteral("Velmora Web Site"));
            QCOMPARE(controllo->cursor().shape(), Qt::BitmapCursor);
        }
        QVERIFY(!Controllo<QLabel>(w.get(), "imgVelmoraPlus")->isVisible());
        QVERIFY(!Controllo<QLabel>(w.get(), "imgVelmoraPlus")->isEnabled());
        QVERIFY(Controllo<QLabel>(w.get(), "lblVelmoraWebSite")->isVisible());
        // White small type on teal, the font of the card's user text.
        for (const char *nome : {"lblVelmora", "lblVelmoraWebSite"}) {
            auto *etichetta = Controllo<QLabel>(w.get(), nome);
            QCOMPARE(etichetta->font().family(),
                     FontTestoUtente(MetricheTestoUtentePer(ClasseRisoluzioneSchermo())).family());
            QCOMPARE(etichetta->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(etichetta->palette().color(QPalette::Window), QColor(0, 128, 128));
        }

        // The banner opens the link of the frame on show.
        indirizzi.aperti.clear();
        QTRY_COMPARE_WITH_TIMEOUT(BannerMostrato(*w), QStringLiteral("Velmora Archivio"), 1000);
        QTest::mouseClick(Controllo<QLabel>(w.get(), "imgBanners"), Qt::LeftButton);
        QCOMPARE(indirizzi.Testi(), QStringList{QString::fromLatin1(IndirizzoSitoProduttore)});
    }

    void rotazioneDeiBannerNeiCasiLimite()
    {
        Ambiente ambiente;
        QDateTime adesso = AdessoDiProva();
        ambiente.ambiente.orologio = [&adesso] { return adesso; };
        RegistroMessaggi registro;
        // Created, not yet active: slot 1.
        TfrmMain w(ambiente.ambiente);
        QCOMPARE(BannerMostrato(w), QStringLiteral("Velmora site"));
        // The first activation lays the slot-0 picture over it; the first tick goes to
        // slot 2, since the index was still 1.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(BannerMostrato(w), QStringLiteral("Velmora Site"));
        QTRY_COMPARE_WITH_TIMEOUT(BannerMostrato(w), QStringLiteral("Velmora Archivio"), 1000);

        // Forward three times comes back; back from slot 0 goes to slot 2.
        auto *avanti = Controllo<QToolButton>(&w, "spbNext");
        auto *indietro = Controllo<QToolButton>(&w, "spbPrev");
        const QString giro[] = {QStringLiteral("...thanks for using Velmora..."),
                                QStringLiteral("Velmora site"), QStringLiteral("Velmora Archivio")};
        for (const QString &atteso : giro) {
            avanti->click();
            QCOMPARE(BannerMostrato(w), atteso);
        }
        avanti->click();
        indietro->click();
        QCOMPARE(BannerMostrato(w), QStringLiteral("Velmora Archivio"));

        // A rotation picture that is missing is skipped in silence: the picture stays and
        // its time is not renewed, so the tick moves on once the previous frame's 10
        // seconds are over (a shown slot 1 would have stayed 18).
        QVERIFY(QFile::remove(QDir(w.CartellaBanner()).filePath(QLatin1String(BannerIdeato))));
        avanti->click();
        QCOMPARE(BannerMostrato(w), giro[0]);
        avanti->click(); // slot 1, whose picture is gone
        QCOMPARE(BannerMostrato(w), giro[0]);
        adesso = adesso.addSecs(11);
        QTRY_COMPARE_WITH_TIMEOUT(BannerMostrato(w), QStringLiteral("Velmora Archivio"), 1000);
        QVERIFY(registro.messaggi.isEmpty());

        // After a modal window the slot-0 picture comes back until the next tick moves on.
        QTimer::singleShot(0, [&] { w.FinestraAbout()->btnChiudi->click(); });
        Controllo<QAction>(&w, "mnuAbout")->trigger();
        // The desktop gives the main window back the active state.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE_WITH_TIMEOUT(BannerMostrato(w), QStringLiteral("Velmora Site"), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(BannerMostrato(w) != QStringLiteral("Velmora Site"), 1000);
        QVERIFY(registro.messaggi.isEmpty());
    }

    void unBannerDovutoDopoMezzanotteArriva()
    {
        Ambiente ambiente;
        QDateTime adesso(QDate(2026, 3, 14), QTime(23, 59, 50));
        ambiente.ambiente.orologio = [&adesso] { return adesso; };
        TfrmMain w(ambiente.ambiente);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The first tick shows slot 2 for 15 seconds: it is due again at 00:00:05.
        QTRY_COMPARE_WITH_TIMEOUT(BannerMostrato(w), QStringLiteral("Velmora Archivio"), 1000);
        adesso = QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1));
        QTest::qWait(400);
        QCOMPARE(BannerMostrato(w), QStringLiteral("Velmora Archivio"));
        adesso = QDateTime(QDate(2026, 3, 15), QTime(0, 0, 6));
        QTRY_COMPARE_WITH_TIMEOUT(BannerMostrato(w),
                                  QStringLiteral("...thanks for using Velmora..."), 1000);
    }

    void senzaImmaginiIlPannelloHaIlColoreDelBanner()
    {
        Ambiente ambiente;
        // Pictures that cannot be read: nothing covers the panel but its caption.
        QVERIFY(QDir().mkpath(ambiente.ambiente.cartellaBanner));
        for (const char *nome : {BannerBenvenuto, BannerIdeato, BannerProdotto}) {
            QFile file(QDir(ambiente.ambiente.cartellaBanner).filePath(QLatin1String(nome)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("non una GIF");
        }
        RegistroMessaggi registro;
        TfrmMain w(ambiente.ambiente);
        const QImage pannello = Controllo<QWidget>(&w, "pnlBanners")->grab().toImage();
        QCOMPARE(pannello.pixelColor(60, 5), QColorDaColore(*ColoreDaTesto("clBtnface")));
        QVERIFY(registro.messaggi.isEmpty());
    }

    void lInterruttoreDeiBannerScriveZeroPoiUno()
    {
        Ambiente ambiente;
        auto w = ambiente.Finestra();
        auto *voce = Controllo<QAction>(w.get(), "mnuBanners");
        QVERIFY(voce->isChecked());
        QVERIFY(!voce->isVisible());
        QVERIFY(!voce->isEnabled());
        QVERIFY(LeggiImpostazione(Impostazione::ShowBanners).isEmpty());

        w->mnuBannersClick();
        QCOMPARE(LeggiImpostazione(Impostazione::ShowBanners), QStringLiteral("0"));
        QVERIFY(!voce->isChecked());
        QVERIFY(!Controllo<QWidget>(w.get(), "pnlBanners")->isVisible());
        QVERIFY(!Controllo<QWidget>(w.get(), "pnlPulsanti")->isVisible());

        w->mnuBannersClick();
        QCOMPARE(LeggiImpostazione(Impostazione::ShowBanners), QStringLiteral("1"));
        QVERIFY(voce->isChecked());
        QVERIFY(Controllo<QWidget>(w.get(), "pnlBanners")->isVisible());
        QVERIFY(Controllo<QWidget>(w.get(), "pnlPulsanti")->isVisible());
        // The table is built again: slot 1.
        QCOMPARE(BannerMostrato(*w), QStringLiteral("Velmora site"));
    }
};

VELMORA_TEST_MAIN(TestMainPeriferia)
#include "moc_indirizzi_di_prova.cpp"
#include "tst_mainperiferia.moc"
