// The main window and the place at the date of birth: the warning of a computation whose
// place did not exist on the date of birth (status bar in the warning colour, the places of
// that time in the details, the flow not stopped), and the details lines after a check.

#include <QtTest>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "Calcolo.h"
#include "PeriodiLocalita.h"
#include "UDettagli.h"
#include "UDialog.h"
#include "UInpBox.h"
#include "tst_main_ambiente.h"

namespace {

std::string Periodo(const char *sigla, int dal, int al, const char *provincia, const char *nome)
{
    char date[24];
    std::snprintf(date, sizeof date, "%08d%08d", dal, al);
    std::string r = std::string(sigla) + date + provincia + nome;
    r.resize(DatiPeriodo, ' ');
    return r + "\r\n";
}

// ROMA VECCHIA until 1929, then ROMA; MILANO ceased in 1928; TORINO always.
std::string PeriodiDiProva()
{
    return Periodo("F205", 18610317, 19281231, "MI", "MILANO") +
           Periodo("H501", 19300101, 99991231, "RM", "ROMA") +
           Periodo("H502", 18610317, 19291231, "RM", "ROMA VECCHIA") +
           Periodo("L219", 18610317, 99991231, "TO", "TORINO");
}

QStringList Righe(const QListWidget &lista)
{
    QStringList righe;
    for (int i = 0; i < lista.count(); ++i)
        righe << lista.item(i)->text();
    return righe;
}

// Presses the details command and reads the list it shows, then closes it.
QStringList RigheDettagli(TfrmMain &w)
{
    QStringList righe;
    bool aperto = false;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfrmDettagli *>(QApplication::activeModalWidget());
        if (!f)
            return;
        aperto = true;
        righe = Righe(*f->lsbDettagli);
        QTest::mouseClick(f->btnChiudiDettagli, Qt::LeftButton);
    });
    Controllo<QToolButton>(&w, "spbBtnDettagli")->click();
    QCoreApplication::processEvents();
    if (!aperto)
        qWarning("the details window did not open");
    return righe;
}

QColor ColoreStato(TfrmMain &w)
{
    return Controllo<QLabel>(&w, "pnlJobState")->palette().color(QPalette::WindowText);
}

void Controlla(TfrmMain &w, const QString &codice)
{
    Controllo<QAction>(&w, "mnuControllaCF")->trigger();
    QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), codice);
    Controllo<QPushButton>(&w, "btnControlla")->click();
}

QString Codice(const char *sigla, int anno)
{
    return QString::fromStdString(ComponiCodice("RSS", "MRA", Data{1, 1, anno}, 'M', sigla));
}

} // namespace

class TestNascita : public QObject
{
    Q_OBJECT
private slots:
    void calcoloDiUnLuogoNonAncoraEsistenteAvvisa();
    void calcoloDiUnLuogoEsistenteNonAvvisa();
    void continuaTornaAlloStatoNormale();
    void unaRichiestaLasciaLAvvisoAlSuoRitorno();
    void controlloDiUnaSiglaCessataLoDiceNeiDettagli();
    void controlloSenzaNullaDaDireLasciaIDettagliSpenti();
    void senzaPeriodiNulla();
    void iPeriodiSiLeggonoAlPrimoBisogno();
    void periodiIlleggibiliDettiUnaVolta();
    void unaCartellaAltruiSiCaricaRigaPerRiga_data();
    void unaCartellaAltruiSiCaricaRigaPerRiga();

private:
    std::unique_ptr<AmbienteDiProva> Ambiente(bool conPeriodi = true)
    {
        auto ambiente = std::make_unique<AmbienteDiProva>();
        ambiente->ScriviFileDati(FileStorico, StoriaDiProva(), RecordStorico);
        if (conPeriodi)
            ambiente->ScriviFileDati(FilePeriodi, PeriodiDiProva(), RecordPeriodo);
        return ambiente;
    }
};

void TestNascita::calcoloDiUnLuogoNonAncoraEsistenteAvvisa()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    QVERIFY(w->ErroreCaricamento().isEmpty());
    DigitaDati(*w, "ROSSI", "MARIO", "M", "ROMA", "01011920");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();

    // The code is computed and the flow goes on as ever.
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
    QCOMPARE(w->CodiceEtichetta(), Codice("H501", 1920));
    QVERIFY(Controllo<QPushButton>(w.get(), "btnContinuaCalc")->hasFocus());

    // The status bar says it in the warning colour, with the whole warning as its hint.
    auto *stato = Controllo<QLabel>(w.get(), "pnlJobState");
    QCOMPARE(stato->text(), QStringLiteral(" Attenzione: il luogo non esisteva alla nascita "));
    QCOMPARE(ColoreStato(*w), QColor(Qt::red));
    QCOMPARE(stato->toolTip(),
             QStringLiteral("Attenzione: ROMA (RM) non esisteva alla data di nascita "
                            "(01/01/1920): esiste dal 01/01/1930. Il codice di chi vi è nato "
                            "prima riporta il comune di allora: ROMA VECCHIA (RM) - H502."));

    // The details, available although ROMA has no history of its own, tell it too.
    QVERIFY(Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
    const QStringList righe = RigheDettagli(*w);
    QVERIFY2(!righe.isEmpty(), "no details");
    QCOMPARE(righe.first(), QStringLiteral("LUOGO ALLA DATA DI NASCITA:"));
    QVERIFY(righe.join(' ').contains(QStringLiteral("ROMA VECCHIA (RM) - H502")));
    // Each use rebuilds the list: it never grows.
    QCOMPARE(RigheDettagli(*w), righe);
}

void TestNascita::calcoloDiUnLuogoEsistenteNonAvvisa()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    DigitaDati(*w, "ROSSI", "MARIO", "M", "ROMA", "01011980");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
    QCOMPARE(Controllo<QLabel>(w.get(), "pnlJobState")->text(),
             QStringLiteral(" Calcolo Codice Fiscale "));
    QCOMPARE(ColoreStato(*w), QColor(Qt::blue));
    QVERIFY(w->AvvisoNascita().isEmpty());
    QVERIFY(!Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
}

void TestNascita::continuaTornaAlloStatoNormale()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    DigitaDati(*w, "ROSSI", "MARIO", "M", "ROMA", "01011920");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QVERIFY(!w->AvvisoNascita().isEmpty());
    Controllo<QPushButton>(w.get(), "btnContinuaCalc")->click();
    auto *stato = Controllo<QLabel>(w.get(), "pnlJobState");
    QCOMPARE(stato->text(), QStringLiteral(" Calcolo Codice Fiscale "));
    QCOMPARE(ColoreStato(*w), QColor(Qt::blue));
    QVERIFY(stato->toolTip().isEmpty());
    QVERIFY(w->AvvisoNascita().isEmpty());
    QVERIFY(w->RigheNascita().isEmpty());
}

void TestNascita::unaRichiestaLasciaLAvvisoAlSuoRitorno()
{
    // The VAT check asks through the status bar in the job's colour, then gives the warning
    // back as it was.
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    DigitaDati(*w, "ROSSI", "MARIO", "M", "ROMA", "01011920");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    auto *stato = Controllo<QLabel>(w.get(), "pnlJobState");
    const QString avviso = stato->text();
    QString chiesto;
    QColor coloreChiesto;
    ImpostaRispostaInpBox([&](const DatiInpBox &dati) {
        chiesto = stato->text();
        coloreChiesto = ColoreStato(*w);
        DatiInpBox risposta = dati;
        risposta.ok = false;
        return risposta;
    });
    Controllo<QToolButton>(w.get(), "spbPartitaIVA")->click();
    ImpostaRispostaInpBox({});
    QCOMPARE(chiesto, QStringLiteral(" Controllo Partita I.V.A. "));
    QCOMPARE(coloreChiesto, QColor(Qt::blue));
    QCOMPARE(stato->text(), avviso);
    QCOMPARE(ColoreStato(*w), QColor(Qt::red));
}

void TestNascita::controlloDiUnaSiglaCessataLoDiceNeiDettagli()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    // A sound code: no report of its own, and MILANO has no history flag.
    Controlla(*w, Codice("F205", 1950));
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Valido);
    QVERIFY(w->Dettagli().isEmpty());
    QVERIFY(Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
    const QStringList atteso = {
        "LUOGO ALLA DATA DI NASCITA:",
        "",
        " - nascita del 01/01/1950: la sigla",
        "   F205 non era in uso in quella data",
        "",
        " La sigla F205 non può appartenere a questa",
        " persona: il luogo aveva cessato di esistere",
        " prima della data di nascita.",
    };
    QCOMPARE(RigheDettagli(*w), atteso);
    QCOMPARE(RigheDettagli(*w), atteso);
    // The verdict stays as it is.
    QVERIFY(Controllo<QToolButton>(w.get(), "spbValido")->isVisible());

    // After a report the lines follow it, once.
    QString sbagliato = Codice("F205", 1950);
    sbagliato[15] = sbagliato[15] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    Controlla(*w, sbagliato);
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::NonValido);
    const QStringList rapporto = w->Dettagli();
    const QStringList prima = RigheDettagli(*w);
    QCOMPARE(prima.mid(0, rapporto.size()), rapporto);
    QCOMPARE(prima.mid(rapporto.size()), atteso);
    QCOMPARE(RigheDettagli(*w), prima);
}

void TestNascita::controlloSenzaNullaDaDireLasciaIDettagliSpenti()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    Controlla(*w, Codice("L219", 1980));
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Valido);
    QVERIFY(w->RigheNascita().isEmpty());
    QVERIFY(!Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
}

void TestNascita::senzaPeriodiNulla()
{
    // A data folder without periods loads as before and says nothing about them.
    auto ambiente = Ambiente(false);
    auto w = ambiente->Finestra();
    QVERIFY(w->ErroreCaricamento().isEmpty());
    DigitaDati(*w, "ROSSI", "MARIO", "M", "ROMA", "01011920");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QCOMPARE(Controllo<QLabel>(w.get(), "pnlJobState")->text(),
             QStringLiteral(" Calcolo Codice Fiscale "));
    Controlla(*w, Codice("F205", 1950));
    QVERIFY(!Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
}

void TestNascita::iPeriodiSiLeggonoAlPrimoBisogno()
{
    // The start-up reads no periods; the first check does.
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    QVERIFY(w->Tabelle().periodi.Vuota());
    Controlla(*w, Codice("L219", 1980));
    QCOMPARE(w->Tabelle().periodi.Righe(), 4);
}

void TestNascita::periodiIlleggibiliDettiUnaVolta()
{
    // A periods file of a folder from elsewhere that is no whole number of records: the
    // window starts as ever, the first job that needs the periods says so once, and the code
    // is computed all the same.
    auto ambiente = Ambiente(false);
    ambiente->ScriviFileDati(FilePeriodi, PeriodiDiProva() + "xy", RecordPeriodo);
    RegistroMessaggi registro;
    auto w = ambiente->Finestra();
    QVERIFY(w->ErroreCaricamento().isEmpty());
    DigitaDati(*w, "ROSSI", "MARIO", "M", "ROMA", "01011920");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
    QVERIFY2(registro.messaggi[0].testo.contains(QStringLiteral("WxDllper.xde")),
             qPrintable(registro.messaggi[0].testo));
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
    QVERIFY(w->AvvisoNascita().isEmpty());
    Controllo<QPushButton>(w.get(), "btnContinuaCalc")->click();
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QCoreApplication::processEvents();
    QCOMPARE(registro.messaggi.size(), 1);
}

void TestNascita::unaCartellaAltruiSiCaricaRigaPerRiga_data()
{
    QTest::addColumn<QString>("luogo");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("sigla vuota") << "BETA"
                                 << "Luogo di nascita inesistente";
    QTest::newRow("provincia vuota") << "GAMMA"
                                     << "Provincia inesistente";
}

void TestNascita::unaCartellaAltruiSiCaricaRigaPerRiga()
{
    // No manifest: rows with a blank place code or province are records, loaded as they are;
    // the computation refuses them when they are chosen.
    QFETCH(QString, luogo);
    QFETCH(QString, messaggio);
    AmbienteDiProva ambiente(RigaDiProva("ALFA", "AA", "A001") + RigaDiProva("BETA", "BB", "    ") +
                             RigaDiProva("GAMMA", "  ", "G001") +
                             RigaDiProva("DELTA", "DD", "D001", 'X'));
    RegistroMessaggi registro;
    auto w = ambiente.Finestra();
    QVERIFY2(w->ErroreCaricamento().isEmpty(), qPrintable(w->ErroreCaricamento()));
    QCOMPARE(w->Tabelle().comuni.Righe(), 4);
    DigitaDati(*w, "ROSSI", "MARIO", "M", luogo, "01011980");
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
    QCOMPARE(registro.messaggi[0].testo, messaggio);
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::Calcolo);
}

QTEST_MAIN(TestNascita)
#include "tst_nascita.moc"
