// The details window: the warning's fixed lines, the details lines and texts handed in, the
// list on show, the focus on activation and Escape.

#include <QtTest>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "UDettagli.h"
#include "modale_di_prova.h"

namespace {

QStringList Righe(const QListWidget &lista)
{
    QStringList righe;
    for (int i = 0; i < lista.count(); ++i)
        righe << lista.item(i)->text();
    return righe;
}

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
};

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
    QCOMPARE(finestra.lsbDettagli->geometry(), QRect(2, 2, 350, 238));
}

void TestDettagli::attivazioneDaIlFuocoAOK()
{
    TfrmDettagli finestra;
    finestra.Imposta(Rapporto());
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
        lista->show();
        QCOMPARE(lista->visualItemRect(lista->item(0)).height(), 14);
        QCOMPARE(lista->visualItemRect(lista->item(1)).top(),
                 lista->visualItemRect(lista->item(0)).top() + 14);
    }
}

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

QTEST_MAIN(TestDettagli)
#include "tst_dettagli.moc"
