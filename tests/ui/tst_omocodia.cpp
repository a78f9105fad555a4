// The differentiated-codes dialog: the list built from the code label, the item texts, the
// choice handed back by Conferma, Annulla and the help button.

#include <QtTest>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include "UOmocodia.h"
#include "modale_di_prova.h"

namespace {

const QString Base = QStringLiteral("BNC LCU 90E42 A000R");

QStringList Voci(const QComboBox &lista)
{
    QStringList voci;
    for (int i = 0; i < lista.count(); ++i)
        voci << lista.itemText(i);
    return voci;
}

// Opens the dialog on `etichetta`, lets `rispondi` answer it, and returns the dialog's result.
int Apri(TfrmOmocodia &finestra, const QString &etichetta,
         std::function<void(TfrmOmocodia &)> rispondi)
{
    finestra.ImpostaEtichetta(etichetta);
    RispondiAlModale<TfrmOmocodia>(std::move(rispondi));
    return finestra.exec();
}

} // namespace

class TestOmocodia : public QObject
{
    Q_OBJECT

private slots:
    void elencoDelCodiceBase_data();
    void elencoDelCodiceBase();
    void unaVarianteDaLoStessoElenco();
    void ogniAperturaRifaLElencoESceglieLaBase();
    void confermaRestituisceLaVoceScelta_data();
    void confermaRestituisceLaVoceScelta();
    void annullaEscapeEInvio();
    void helpChiedeLArgomentoOmocodia();
};

void TestOmocodia::elencoDelCodiceBase_data()
{
    QTest::addColumn<int>("voce");
    QTest::addColumn<QString>("testo");
    QTest::newRow("0: the base code") << 0 << " BNC LCU 90E42 A000R ";
    QTest::newRow("1: position 15, check recomputed") << 1 << " BNC LCU 90E42 A00LU ";
    QTest::newRow("2: position 14") << 2 << " BNC LCU 90E42 A0L0C ";
    QTest::newRow("64: position 7 alone") << 64 << " BNC LCU V0E42 A000G ";
    QTest::newRow("127: all seven positions") << 127 << " BNC LCU VLEQN ALLLJ ";
}

void TestOmocodia::elencoDelCodiceBase()
{
    QFETCH(int, voce);
    QFETCH(QString, testo);
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    QCOMPARE(finestra.cmbOmocodia->count(), 128);
    QCOMPARE(finestra.cmbOmocodia->itemText(voce), testo);
    QCOMPARE(finestra.cmbOmocodia->currentIndex(), 0);
}

void TestOmocodia::unaVarianteDaLoStessoElenco()
{
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    const QStringList base = Voci(*finestra.cmbOmocodia);
    finestra.hide();

    for (const QString &variante :
         {QStringLiteral("BNC LCU 90E42 A00LU"), QStringLiteral("BNC LCU VLEQN ALLLJ"),
          QStringLiteral("BNC LCU 9LE4N A0L0C")}) {
        finestra.ImpostaEtichetta(variante);
        finestra.show();
        QCOMPARE(Voci(*finestra.cmbOmocodia), base);
        QCOMPARE(finestra.cmbOmocodia->currentText(), QStringLiteral(" BNC LCU 90E42 A000R "));
        finestra.hide();
    }
}

void TestOmocodia::ogniAperturaRifaLElencoESceglieLaBase()
{
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    finestra.cmbOmocodia->setCurrentIndex(77);
    finestra.hide();

    finestra.show();
    QCOMPARE(finestra.cmbOmocodia->count(), 128);
    QCOMPARE(finestra.cmbOmocodia->currentIndex(), 0);
    finestra.hide();

    // Another code on show: a new list, not the previous one added to.
    finestra.ImpostaEtichetta(QStringLiteral("RSS MRA 85M01 H501Q"));
    finestra.show();
    QCOMPARE(finestra.cmbOmocodia->count(), 128);
    QCOMPARE(finestra.cmbOmocodia->itemText(0), QStringLiteral(" RSS MRA 85M01 H501Q "));
}

void TestOmocodia::confermaRestituisceLaVoceScelta_data()
{
    QTest::addColumn<int>("voce");
    QTest::addColumn<QString>("visualizzato");
    QTest::addColumn<QString>("codice");
    QTest::newRow("base") << 0 << "BNC LCU 90E42 A000R"
                          << "BNCLCU90E42A000R";
    QTest::newRow("variant 1") << 1 << "BNC LCU 90E42 A00LU"
                               << "BNCLCU90E42A00LU";
    QTest::newRow("variant 127") << 127 << "BNC LCU VLEQN ALLLJ"
                                 << "BNCLCUVLEQNALLLJ";
}

void TestOmocodia::confermaRestituisceLaVoceScelta()
{
    QFETCH(int, voce);
    QFETCH(QString, visualizzato);
    QFETCH(QString, codice);
    TfrmOmocodia finestra;
    const int esito = Apri(finestra, Base, [voce](TfrmOmocodia &f) {
        f.cmbOmocodia->setCurrentIndex(voce);
        QTest::mouseClick(f.btnConferma, Qt::LeftButton);
    });
    QCOMPARE(esito, int(QDialog::Accepted));
    const SceltaOmocodia scelta = finestra.Scelta();
    QCOMPARE(scelta.variante, voce);
    QCOMPARE(scelta.visualizzato, visualizzato);
    QCOMPARE(scelta.codice, codice);
}

void TestOmocodia::annullaEscapeEInvio()
{
    TfrmOmocodia finestra;
    int esito = Apri(finestra, Base, [](TfrmOmocodia &f) {
        f.cmbOmocodia->setCurrentIndex(9);
        QTest::mouseClick(f.btnAnnulla, Qt::LeftButton);
    });
    QCOMPARE(esito, int(QDialog::Rejected));

    esito = Apri(finestra, Base, [](TfrmOmocodia &f) {
        f.cmbOmocodia->setCurrentIndex(9);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    QCOMPARE(esito, int(QDialog::Rejected));

    // Enter in the list confirms: Conferma is the default button.
    esito = Apri(finestra, Base, [](TfrmOmocodia &f) {
        f.cmbOmocodia->setFocus();
        f.cmbOmocodia->setCurrentIndex(3);
        QTest::keyClick(f.cmbOmocodia, Qt::Key_Return);
    });
    QCOMPARE(esito, int(QDialog::Accepted));
    QCOMPARE(finestra.Scelta().variante, 3);
}

void TestOmocodia::helpChiedeLArgomentoOmocodia()
{
    TfrmOmocodia finestra;
    QSignalSpy aiuto(&finestra, &TfrmOmocodia::AiutoRichiesto);
    const int esito = Apri(finestra, Base, [](TfrmOmocodia &f) {
        QTest::mouseClick(f.btnhelp, Qt::LeftButton);
        // The dialog stays open after the help.
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.btnConferma, Qt::LeftButton);
    });
    QCOMPARE(esito, int(QDialog::Accepted));
    QCOMPARE(aiuto.count(), 1);
    QCOMPARE(aiuto.at(0).at(0).toString(), QStringLiteral("OMOCODIA"));
}

QTEST_MAIN(TestOmocodia)
#include "tst_omocodia.moc"
