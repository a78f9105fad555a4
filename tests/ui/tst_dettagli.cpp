// The details window on its own (the warning's fixed lines, the lines and texts handed in,
// the list on show, the focus on activation, Escape) and as the main window's details and
// notice commands open it, with the place information of the chosen place.

#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "UDettagli.h"
#include "UDialog.h"
#include "UOmocodia.h"
#include "modale_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// Copies the item texts in order; it is used on both the details list and the warning list.
QStringList Righe(const QListWidget &lista)
{
    QStringList righe;
    for (int i = 0; i < lista.count(); ++i)
        righe << lista.item(i)->text();
    return righe;
}

// Builds the check report of a differentiated code, used as the content handed to Imposta. Its
// title and label are the same strings as TitoloControllo and EtichettaControllo.
ContenutoDettagli Rapporto()
{
    ContenutoDettagli c;
    c.titolo = QStringLiteral(" Velmora - Controllo e Analisi Codici Fiscali");
    c.etichetta = QStringLiteral(" Controllo e Analisi del Codice Fiscale");
    c.righe = {QStringLiteral(" Informazioni: "), QString(),
               QStringLiteral(" - Il Codice Fiscale BNCLCU90E42A00LU"),
               QStringLiteral("   è differenziato.")};
    return c;
}

// The place information of ROMA VECCHIA.
const QStringList InformazioniRomaVecchia = {
    "INFORMAZIONI:",
    "",
    "ROMA VECCHIA (RM) - H502",
    "ha cambiato denominazione in",
    "ROMA (RM) - H501",
    "ha inoltre cambiato Sigla Fiscale in H501",
};

// What the details window showed while it was open.
struct Visto
{
    // This stays false when no TfrmDettagli is the active modal window when the timer fires. The
    // fields below then keep their defaults.
    bool aperto = false;
    QString titolo;
    QString etichetta;
    QStringList righe; // of the list on show
    bool avviso = false;
    // The window's position, which is compared with an offset from the main window.
    QPoint posizione;
};

// Presses `comando` and reads the details window it opens, then closes it with OK.
Visto Apri(QAbstractButton *comando)
{
    // The zero-delay timer is queued before the click, so it fires inside the modal loop that the
    // click starts. It reads the window, checks that OK holds the focus, and clicks OK so that the
    // click returns. A failing QVERIFY or QCOMPARE inside the lambda leaves only the lambda, but
    // the test is still marked failed.
    Visto visto;
    QTimer::singleShot(0, [&visto] {
        auto *f = qobject_cast<TfrmDettagli *>(QApplication::activeModalWidget());
        // A message box, or no window at all, leaves `visto` unopened;
        // storicoMancanteNonApreLaFinestra relies on this.
        if (!f)
            return;
        visto.aperto = true;
        visto.titolo = f->windowTitle();
        visto.etichetta = f->lblDettagli->text();
        visto.avviso = f->lsbAvviso->isVisible();
        // Exactly one of the two lists is on show, and the lines are read from that one.
        QVERIFY(f->lsbAvviso->isVisible() != f->lsbDettagli->isVisible());
        visto.righe = Righe(visto.avviso ? *f->lsbAvviso : *f->lsbDettagli);
        visto.posizione = f->pos();
        QCOMPARE(f->focusWidget(), f->btnChiudiDettagli);
        QTest::mouseClick(f->btnChiudiDettagli, Qt::LeftButton);
    });
    comando->click();
    // A window that did not open leaves the timer to run here, not in a later command.
    QCoreApplication::processEvents();
    return visto;
}

// Switches the main window to check mode, types the code and presses Controlla.
void Controlla(TfrmMain &w, const QString &codice)
{
    Controllo<QAction>(&w, "mnuControllaCF")->trigger();
    QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), codice);
    Controllo<QPushButton>(&w, "btnControlla")->click();
}

// Computes the code of ROSSI MARIO, born in ROMA VECCHIA (flagged "O") on 01/01/1980.
void CalcolaRossiRomaVecchia(TfrmMain &w)
{
    Digita(Controllo<QLineEdit>(&w, "edtCognome"), QStringLiteral("ROSSI"));
    Digita(Controllo<QLineEdit>(&w, "edtNome"), QStringLiteral("MARIO"));
    Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), QStringLiteral("ROMA VECCHIA"));
    Digita(Controllo<QLineEdit>(&w, "edtSesso"), QStringLiteral("M"));
    Digita(Controllo<QLineEdit>(&w, "edmDataNascita"), QStringLiteral("01011980"));
    Controllo<QPushButton>(&w, "btnCalcola")->click();
    // The five fields must leave the window in the result state, or the details tests that follow
    // start from the wrong mode.
    QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
}

QToolButton *Dettagli(TfrmMain &w)
{
    return Controllo<QToolButton>(&w, "spbBtnDettagli");
}

// The leading spaces are part of the expected window texts.
const QString TitoloControllo = QStringLiteral(" Velmora - Controllo e Analisi Codici Fiscali");
const QString EtichettaControllo = QStringLiteral(" Controllo e Analisi del Codice Fiscale");
const QString TitoloLuogo = QStringLiteral(" Velmora - Informazioni sulla località");
const QString EtichettaLuogo = QStringLiteral(" Informazioni sulla località");

} // namespace

class TestDettagli : public QObject
{
    Q_OBJECT

private slots:
    void avvisoInQuindiciRigheEsatte();
    void primaDiOgniComandoDiceInformazioniVarie();
    void mostraLeRigheEITestiDati();
    void unaListaAllaVolta();
    void attivazioneDaIlFuocoAOK();
    void righeAlteQuattordiciPixel();
    void escapeChiude_data();
    void escapeChiude();

    // As the main window opens it.
    void dopoUnControlloValidoSemplice();
    void dopoUnControlloDifferenziatoSoloIlRapporto();
    void rapportoPoiLuogoUnaVolta_data();
    void rapportoPoiLuogoUnaVolta();
    void inCalcoloLeRigheNonCrescono();
    void dopoUnaVarianteRapportoPoiLuogo();
    void conLaListaApertaIlFuocoTornaAllaLista();
    void siglaFuoriTabellaSoloIlRapporto();
    void storicoMancanteNonApreLaFinestra();
    void avvisoPoiDettagli();
    void messaggiDiValidita_data();
    void messaggiDiValidita();

private:
    // With conStorico false, no history file is written; storicoMancanteNonApreLaFinestra uses
    // this to test a missing file.
    std::unique_ptr<AmbienteDiProva> Ambiente(bool conStorico = true)
    {
        auto ambiente = std::make_unique<AmbienteDiProva>();
        if (conStorico)
            ambiente->ScriviFileDati(FileStorico, StoriaDiProva(), RecordStorico);
        return ambiente;
    }
};

// Fifteen lines, the first of them empty, with their spacing exact.
void TestDettagli::avvisoInQuindiciRigheEsatte()
{
    const QStringList attese = {
        "",
        "               AVVERTENZE",
        "",
        " Si ricorda, che il Codice Fiscale per le ",
        " persone fisiche viene generato esclusivamente ",
        " dal Sistema Informativo del Ministero delle ",
        " Finanze che ne assicura anche l'univocità. ",
        " Velmora, come qualsiasi altro software dello ",
        " stesso genere, calcola o controlla sempre un",
        " codice fiscale PRESUNTO, in relazione ai ",
        " dati indicati. Solo il Ministero delle Finanze ",
        " può stabilire se un codice fiscale è ",
        " attribuibile o meno alla persona indicata.",
        " Per maggiori informazioni consultare il manuale",
        " o Help in linea.",
    };
    // The warning is already filled at construction, before any Imposta.
    TfrmDettagli finestra;
    QCOMPARE(Righe(*finestra.lsbAvviso), attese);
    // Showing the details and the warning in turn never changes the warning.
    finestra.Imposta(Rapporto());
    ContenutoDettagli avviso = Rapporto();
    avviso.avviso = true;
    finestra.Imposta(avviso);
    QCOMPARE(Righe(*finestra.lsbAvviso), attese);
}

void TestDettagli::primaDiOgniComandoDiceInformazioniVarie()
{
    TfrmDettagli finestra;
    // These are the texts before any Imposta: the title has two leading spaces and the list is
    // empty.
    QCOMPARE(finestra.windowTitle(), QStringLiteral("  Velmora - Dettagli"));
    QCOMPARE(finestra.lblDettagli->text(), QStringLiteral("Informazioni varie"));
    QCOMPARE(finestra.lsbDettagli->count(), 0);
}

void TestDettagli::mostraLeRigheEITestiDati()
{
    TfrmDettagli finestra;
    finestra.Imposta(Rapporto());
    QCOMPARE(finestra.windowTitle(), Rapporto().titolo);
    QCOMPARE(finestra.lblDettagli->text(), Rapporto().etichetta);
    QCOMPARE(Righe(*finestra.lsbDettagli), Rapporto().righe);

    // New lines replace the old ones; they are never added to them.
    ContenutoDettagli luogo = Rapporto();
    luogo.righe = {QStringLiteral("INFORMAZIONI:"), QString(),
                   QStringLiteral("BORGO VECCHIO (TO) - B100")};
    finestra.Imposta(luogo);
    QCOMPARE(Righe(*finestra.lsbDettagli), luogo.righe);
    // An empty line list leaves the details list empty.
    luogo.righe.clear();
    finestra.Imposta(luogo);
    QCOMPARE(finestra.lsbDettagli->count(), 0);
}

void TestDettagli::unaListaAllaVolta()
{
    TfrmDettagli finestra;
    ContenutoDettagli c = Rapporto();
    c.avviso = true;
    finestra.Imposta(c);
    finestra.show();
    QVERIFY(finestra.lsbAvviso->isVisible());
    QVERIFY(!finestra.lsbDettagli->isVisible());
    // The warning lies exactly where the details list does.
    QCOMPARE(finestra.lsbAvviso->geometry(), finestra.lsbDettagli->geometry());
    finestra.hide();

    c.avviso = false;
    finestra.Imposta(c);
    finestra.show();
    QVERIFY(!finestra.lsbAvviso->isVisible());
    QVERIFY(finestra.lsbDettagli->isVisible());
    // The details list occupies a fixed rectangle: x 2, y 2, width 350, height 238.
    QCOMPARE(finestra.lsbDettagli->geometry(), QRect(2, 2, 350, 238));
}

void TestDettagli::attivazioneDaIlFuocoAOK()
{
    TfrmDettagli finestra;
    finestra.Imposta(Rapporto());
    // The loop runs twice to show that every activation, not only the first, gives the focus to
    // OK.
    for (int volta = 0; volta < 2; ++volta) {
        finestra.show();
        QVERIFY(QTest::qWaitForWindowActive(&finestra));
        QCOMPARE(finestra.focusWidget(), finestra.btnChiudiDettagli);
        // A click moves the focus into the list; the next activation takes it back.
        QTest::mouseClick(finestra.lsbDettagli->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(finestra.focusWidget(), finestra.lsbDettagli);
        finestra.hide();
    }
}

void TestDettagli::righeAlteQuattordiciPixel()
{
    TfrmDettagli finestra;
    finestra.Imposta(Rapporto());
    finestra.show();
    for (QListWidget *lista : {finestra.lsbDettagli, finestra.lsbAvviso}) {
        // The warning list is hidden while details are shown, so it is shown too, so that both
        // lists have laid-out rows to measure.
        lista->show();
        // Each row is 14 pixels high, and the second row starts exactly 14 pixels below the first.
        QCOMPARE(lista->visualItemRect(lista->item(0)).height(), 14);
        QCOMPARE(lista->visualItemRect(lista->item(1)).top(),
                 lista->visualItemRect(lista->item(0)).top() + 14);
    }
}

// Each row names the control that holds the focus when Escape is pressed. The warning list is on
// show only when avviso is true.
void TestDettagli::escapeChiude_data()
{
    QTest::addColumn<QString>("controllo");
    QTest::addColumn<bool>("avviso");
    QTest::newRow("OK button") << "btnChiudiDettagli" << false;
    QTest::newRow("details list") << "lsbDettagli" << false;
    QTest::newRow("warning list") << "lsbAvviso" << true;
}

void TestDettagli::escapeChiude()
{
    QFETCH(QString, controllo);
    QFETCH(bool, avviso);
    TfrmDettagli finestra;
    ContenutoDettagli c = Rapporto();
    c.avviso = avviso;
    finestra.Imposta(c);
    bool aperta = false;
    // The handler is registered before exec() and runs once the window is modal. It only presses
    // Escape, so exec() returns only if Escape closes the window.
    RispondiAlModale<TfrmDettagli>([&](TfrmDettagli &f) {
        aperta = true;
        auto *destinatario = f.findChild<QWidget *>(controllo);
        QVERIFY(destinatario);
        destinatario->setFocus();
        QTest::keyClick(destinatario, Qt::Key_Escape);
    });
    finestra.exec();
    QVERIFY(aperta);
    QVERIFY(!finestra.isVisible());
}

void TestDettagli::dopoUnControlloValidoSemplice()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    Controlla(*w, QStringLiteral("BNCLCU90E42A000R"));
    // A valid, undifferentiated code shows no invalid mark, and both details commands stay
    // disabled.
    QVERIFY(!Controllo<QToolButton>(w.get(), "spbNonValido")->isVisible());
    QVERIFY(!Dettagli(*w)->isEnabled());
    QVERIFY(!Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
}

void TestDettagli::dopoUnControlloDifferenziatoSoloIlRapporto()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    Controlla(*w, QStringLiteral("BNCLCU90E42A00LU"));
    const QStringList rapporto = w->Dettagli();
    QVERIFY(rapporto.contains(QStringLiteral("   è differenziato.")));
    QVERIFY(Dettagli(*w)->isEnabled());

    const Visto visto = Apri(Dettagli(*w));
    QVERIFY(visto.aperto);
    QCOMPARE(visto.righe, rapporto);
    QVERIFY(!visto.avviso);
    QCOMPARE(visto.titolo, TitoloControllo);
    QCOMPARE(visto.etichetta, EtichettaControllo);
    // The window opens 59 pixels right of and 22 pixels below the main window's position.
    QCOMPARE(visto.posizione, w->pos() + QPoint(59, 22));
    // After OK, the focus returns to the main window's continue button of check mode.
    QCOMPARE(w->focusWidget(), Controllo<QPushButton>(w.get(), "btnContinuaCont"));
}

void TestDettagli::rapportoPoiLuogoUnaVolta_data()
{
    QTest::addColumn<QString>("codice");
    // Both codes lead to ROMA VECCHIA, one differentiated and one with a wrong check character.
    QTest::newRow("differentiated") << "RSSMRA80A01H50NO";
    QTest::newRow("invalid check character") << "RSSMRA80A01H502A";
}

void TestDettagli::rapportoPoiLuogoUnaVolta()
{
    QFETCH(QString, codice);
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    Controlla(*w, codice);
    const QStringList rapporto = w->Dettagli();
    QVERIFY(!rapporto.isEmpty());

    // The tool-bar button and the panel button are the same command.
    for (const char *comando : {"spbBtnDettagli", "spbDettagli", "spbBtnDettagli"}) {
        const Visto visto = Apri(Controllo<QToolButton>(w.get(), comando));
        QVERIFY(visto.aperto);
        QCOMPARE(visto.righe, rapporto + InformazioniRomaVecchia);
        QCOMPARE(visto.titolo, TitoloControllo);
    }
}

void TestDettagli::inCalcoloLeRigheNonCrescono()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    CalcolaRossiRomaVecchia(*w);

    // In compute mode only the place information is shown, under the place title. Three openings
    // show that the lines never grow.
    for (int volta = 0; volta < 3; ++volta) {
        const Visto visto = Apri(Dettagli(*w));
        QVERIFY(visto.aperto);
        QCOMPARE(visto.righe, InformazioniRomaVecchia);
        QCOMPARE(visto.titolo, TitoloLuogo);
        QCOMPARE(visto.etichetta, EtichettaLuogo);
        QCOMPARE(w->focusWidget(), Controllo<QPushButton>(w.get(), "btnContinuaCalc"));
    }
}

void TestDettagli::dopoUnaVarianteRapportoPoiLuogo()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    CalcolaRossiRomaVecchia(*w);
    // The handler is registered before the click. It picks the variant at index 1 and confirms it,
    // which turns the result into a differentiated report.
    RispondiAlModale<TfrmOmocodia>([](TfrmOmocodia &f) {
        f.cmbOmocodia->setCurrentIndex(1);
        QTest::mouseClick(f.btnConferma, Qt::LeftButton);
    });
    Controllo<QPushButton>(w.get(), "btnOmocodia")->click();
    const QStringList rapporto = w->Dettagli();
    QVERIFY(rapporto.contains(QStringLiteral("   è differenziato.")));

    for (int volta = 0; volta < 2; ++volta) {
        const Visto visto = Apri(Dettagli(*w));
        QVERIFY(visto.aperto);
        QCOMPARE(visto.righe, rapporto + InformazioniRomaVecchia);
        QCOMPARE(visto.titolo, TitoloLuogo);
    }
}

void TestDettagli::conLaListaApertaIlFuocoTornaAllaLista()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    // A partial name opens the list and selects row 4 of the fixture table, ROMA VECCHIA. The
    // details then describe the selected row.
    Digita(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita"), QStringLiteral("ROMA V"));
    auto *lista = Controllo<QTableView>(w.get(), "stgLCLT");
    QVERIFY(lista->isVisible());
    QCOMPARE(w->RigaCorrente(), 4);

    const Visto visto = Apri(Controllo<QToolButton>(w.get(), "spbDettagli"));
    QVERIFY(visto.aperto);
    QCOMPARE(visto.righe, InformazioniRomaVecchia);
    QCOMPARE(visto.titolo, TitoloLuogo);
    QVERIFY(lista->isVisible());
    // With the list open, the focus returns to it and not to the continue button.
    QCOMPARE(w->focusWidget(), lista);
}

void TestDettagli::siglaFuoriTabellaSoloIlRapporto()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    // The code's place code is not in the table, so the window shows only the report, each time it
    // opens.
    Controlla(*w, QStringLiteral("BNCLCU90E42Z999N"));
    QVERIFY(!w->LuogoNoto());
    const QStringList rapporto = w->Dettagli();
    QVERIFY(!rapporto.isEmpty());
    for (int volta = 0; volta < 2; ++volta) {
        const Visto visto = Apri(Dettagli(*w));
        QVERIFY(visto.aperto);
        QCOMPARE(visto.righe, rapporto);
    }
}

void TestDettagli::storicoMancanteNonApreLaFinestra()
{
    auto ambiente = Ambiente(false);
    auto w = ambiente->Finestra();
    Controlla(*w, QStringLiteral("RSSMRA80A01H50NO"));
    const QStringList rapporto = w->Dettagli();
    RegistroMessaggi registro;
    // Without the history file, an EInOutError naming the file is recorded instead of a window
    // opening.
    const Visto visto = Apri(Dettagli(*w));
    QVERIFY(!visto.aperto);
    QCOMPARE(registro.messaggi.size(), 1);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
    QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("EInOutError"));
    QVERIFY2(registro.messaggi[0].testo.contains(QLatin1String(FileStorico.data())),
             qPrintable(registro.messaggi[0].testo));
    // The report is untouched and the place information is still to come.
    QCOMPARE(w->Dettagli(), rapporto);
    QVERIFY(w->InfoLuogoInSospeso());

    // Once the file is there, the same command shows report and place.
    ambiente->ScriviFileDati(FileStorico, StoriaDiProva(), RecordStorico);
    const Visto dopo = Apri(Dettagli(*w));
    QVERIFY(dopo.aperto);
    QCOMPARE(dopo.righe, rapporto + InformazioniRomaVecchia);
}

void TestDettagli::avvisoPoiDettagli()
{
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    Controlla(*w, QStringLiteral("BNCLCU90E42A00LU"));
    // The warning button shows the fixed warning in the warning list, under its own title and
    // label.
    const Visto avviso = Apri(Controllo<QToolButton>(w.get(), "spbAvviso"));
    QVERIFY(avviso.aperto);
    QVERIFY(avviso.avviso);
    QCOMPARE(avviso.righe, TfrmDettagli::RigheAvviso());
    QCOMPARE(avviso.righe.size(), 15);
    QCOMPARE(avviso.titolo, QStringLiteral(" Velmora - Avviso"));
    QCOMPARE(avviso.etichetta, QStringLiteral(" Titolarità del Ministero delle Finanze"));

    // Opening the details after the warning shows the details list again: the warning choice does
    // not carry over.
    const Visto dettagli = Apri(Dettagli(*w));
    QVERIFY(!dettagli.avviso);
    QCOMPARE(dettagli.righe, w->Dettagli());
    QCOMPARE(dettagli.titolo, TitoloControllo);
}

void TestDettagli::messaggiDiValidita_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("testo");
    // The exact texts of the validity marks, spaces and newlines included.
    QTest::newRow("valid") << "BNCLCU90E42A000R"
                           << "spbValido"
                           << "        Questo Codice Fiscale è formalmente corretto. Ciò "
                              "nonostante, \n        si ricorda che solo il  Ministero  delle  "
                              "Finanze può stabilire \n        se esso esista e se sia "
                              "attribuibile effettivamente alla\n        persona  indicata  o  "
                              "se  risulti, invece,   comune a più soggetti\n        e quindi da "
                              "differenziare secondo i criteri contenuti\n        nel D.M. 23 "
                              "dicembre 1976 - Art. 6 \n\n";
    QTest::newRow("invalid")
        << "BNCLCU90E42A000X"
        << "spbNonValido"
        << "\n                       Codice Fiscale NON VALIDO.\n\n        Per "
           "maggiori informazioni, consultare il risultato dell'analisi,\n  "
           "      effettuata e gli errori riscontrati, premendo il pulsante "
           "\"Dettagli\".\n";
}

void TestDettagli::messaggiDiValidita()
{
    QFETCH(QString, codice);
    QFETCH(QString, pulsante);
    QFETCH(QString, testo);
    auto ambiente = Ambiente();
    auto w = ambiente->Finestra();
    Controlla(*w, codice);
    // The test data holds the button name as a QString, so it is converted to the char string that
    // Controllo takes.
    auto *mark = Controllo<QToolButton>(w.get(), pulsante.toLatin1().constData());
    QVERIFY(mark->isVisible());
    RegistroMessaggi registro;
    // Clicking the mark records a single Info message titled "Velmora - Avviso".
    mark->click();
    QCOMPARE(registro.messaggi.size(), 1);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Messaggio);
    QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Avviso"));
    QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("Info"));
    QCOMPARE(registro.messaggi[0].testo, testo);
}

QTEST_MAIN(TestDettagli)
#include "tst_dettagli.moc"
