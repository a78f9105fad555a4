// The differentiated-codes dialog on its own (the list built from the code label, the item
// texts, the choice handed back by Conferma, Annulla and the help button) and as the main
// window opens it after a computation and takes the chosen code over.

#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "UOmocodia.h"
#include "modale_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// Spaced form of the code that CalcolaBianchi produces; confermaDellaBase checks that the main
// window's label matches it exactly. The dialog tests open the dialog on this label.
const QString Base = QStringLiteral("BNC LCU 90E42 A000R");

// Reads every item text of the combo in index order, so a whole list can be compared in one
// QCOMPARE. An empty combo gives an empty list.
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
    // The label is set and the answer is registered before exec(), because exec() does not return
    // until the dialog has been closed, and here only the registered answer closes it.
    finestra.ImpostaEtichetta(etichetta);
    RispondiAlModale<TfrmOmocodia>(std::move(rispondi));
    return finestra.exec();
}

// Computes the code of BIANCHI LUCIA, born in ACCIANO (A000) on 02/05/1990.
void CalcolaBianchi(TfrmMain &w)
{
    // Every field is typed through Digita, as a user would. The date goes in as eight bare digits,
    // and confermaDellaBase later reads it back from TestoData as 02/05/1990.
    Digita(Controllo<QLineEdit>(&w, "edtCognome"), QStringLiteral("BIANCHI"));
    Digita(Controllo<QLineEdit>(&w, "edtNome"), QStringLiteral("LUCIA"));
    Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), QStringLiteral("ACCIANO"));
    Digita(Controllo<QLineEdit>(&w, "edtSesso"), QStringLiteral("F"));
    Digita(Controllo<QLineEdit>(&w, "edmDataNascita"), QStringLiteral("02051990"));
    // The callers read the label right after this click, so the computation is expected to have
    // finished by the time click() returns.
    Controllo<QPushButton>(&w, "btnCalcola")->click();
}

// Opens the dialog from the main window, keeps its list, chooses item `voce` and confirms
// or cancels it.
QStringList ScegliVariante(TfrmMain &w, int voce, bool conferma)
{
    // Captured by reference and filled inside the answer while the dialog is open. It is returned
    // only after the button click below comes back.
    QStringList elenco;
    RispondiAlModale<TfrmOmocodia>([&elenco, voce, conferma](TfrmOmocodia &f) {
        elenco = Voci(*f.cmbOmocodia);
        // Every opening from the main window must preselect item 0, the base code, even when the
        // label already shows a variant.
        QCOMPARE(f.cmbOmocodia->currentIndex(), 0);
        // `voce` indexes the same 128-item list that elencoDelCodiceBase checks, so index 5 here
        // means the same variant as there.
        f.cmbOmocodia->setCurrentIndex(voce);
        QTest::mouseClick(conferma ? f.btnConferma : f.btnAnnulla, Qt::LeftButton);
    });
    // This click opens the dialog; the answer registered above picks the item and closes it.
    // ScegliVariante returns only after the click does.
    Controllo<QPushButton>(&w, "btnOmocodia")->click();
    return elenco;
}

// Returns the spaced code shown on lblCodFisc, the form that is compared against Base and the
// chosen variants.
QString Etichetta(TfrmMain &w)
{
    return Controllo<QLabel>(&w, "lblCodFisc")->text();
}

} // namespace

// Tests the dialog both alone and through a TfrmMain built by AmbienteDiProva. The dialog-only
// tests create their own TfrmOmocodia each time.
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
    void laTendinaMostraSeiRighe();

    // From the main window.
    void confermaDellaBase();
    void confermaDiUnaVariante();
    void annullaNonCambiaNulla();
    void laVarianteTieneIlLuogoScelto();
};

// The rows show that the item index works as a seven-bit mask over substitutable positions: 1
// selects position 15, 2 selects position 14, 64 selects position 7 alone, and 127 selects all
// seven. The check letter changes with each variant. Items keep one blank on each side.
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

// The list is counted only after show(); ogniAperturaRifaLElencoESceglieLaBase shows that each
// show rebuilds it.
void TestOmocodia::elencoDelCodiceBase()
{
    QFETCH(int, voce);
    QFETCH(QString, testo);
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    // 128 is 2^7, one item for each combination of the seven positions, with the base at index 0.
    QCOMPARE(finestra.cmbOmocodia->count(), 128);
    QCOMPARE(finestra.cmbOmocodia->itemText(voce), testo);
    QCOMPARE(finestra.cmbOmocodia->currentIndex(), 0);
}

// Opened on one of its variants, the dialog rebuilds the list of the base code and selects that
// base. For example, "9LE4N A0L0C" gives back " BNC LCU 90E42 A000R ".
void TestOmocodia::unaVarianteDaLoStessoElenco()
{
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    const QStringList base = Voci(*finestra.cmbOmocodia);
    // Hiding between openings lets each later show() rebuild the list from the newly set label.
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

// Checks that the selection is reset on each opening and that a new label replaces the old items
// rather than being added to them.
void TestOmocodia::ogniAperturaRifaLElencoESceglieLaBase()
{
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    // Any nonzero index works here; the next show() must bring the selection back to 0.
    finestra.cmbOmocodia->setCurrentIndex(77);
    finestra.hide();

    finestra.show();
    // Still 128 after a second show(), so rebuilding on the same label does not add duplicate
    // items.
    QCOMPARE(finestra.cmbOmocodia->count(), 128);
    QCOMPARE(finestra.cmbOmocodia->currentIndex(), 0);
    finestra.hide();

    // Another code on show: a new list, not the previous one added to.
    finestra.ImpostaEtichetta(QStringLiteral("RSS MRA 85M01 H501Q"));
    finestra.show();
    QCOMPARE(finestra.cmbOmocodia->count(), 128);
    QCOMPARE(finestra.cmbOmocodia->itemText(0), QStringLiteral(" RSS MRA 85M01 H501Q "));
}

// `visualizzato` is the item text without its outer blanks; `codice` has no blanks at all. For
// example, item 127 gives "BNC LCU VLEQN ALLLJ" and "BNCLCUVLEQNALLLJ".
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
    // Apri returns the value of exec(), which is compared with QDialog::Accepted below.
    const int esito = Apri(finestra, Base, [voce](TfrmOmocodia &f) {
        f.cmbOmocodia->setCurrentIndex(voce);
        QTest::mouseClick(f.btnConferma, Qt::LeftButton);
    });
    QCOMPARE(esito, int(QDialog::Accepted));
    // Scelta is read after exec() has returned. The dialog is closed by then, but the object still
    // holds the confirmed choice.
    const SceltaOmocodia scelta = finestra.Scelta();
    QCOMPARE(scelta.variante, voce);
    QCOMPARE(scelta.visualizzato, visualizzato);
    QCOMPARE(scelta.codice, codice);
}

// The same dialog object is opened three times. Each opening rebuilds the list, so the earlier
// choice of item 9 does not carry over.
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
        // Focus goes to the combo first so that the Return key below is delivered to the list.
        // Because Conferma is the default button, that key then confirms the dialog.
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
    // The spy is attached before exec(), so it records the signal emitted while the dialog is
    // open.
    QSignalSpy aiuto(&finestra, &TfrmOmocodia::AiutoRichiesto);
    const int esito = Apri(finestra, Base, [](TfrmOmocodia &f) {
        // The help click only emits AiutoRichiesto; the dialog is then closed by Conferma, which
        // is why the result is Accepted.
        QTest::mouseClick(f.btnhelp, Qt::LeftButton);
        // The dialog stays open after the help.
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.btnConferma, Qt::LeftButton);
    });
    QCOMPARE(esito, int(QDialog::Accepted));
    QCOMPARE(aiuto.count(), 1);
    // The first argument of the single emission is the help topic name.
    QCOMPARE(aiuto.at(0).at(0).toString(), QStringLiteral("OMOCODIA"));
}

void TestOmocodia::laTendinaMostraSeiRighe()
{
    TfrmOmocodia finestra;
    finestra.ImpostaEtichetta(Base);
    finestra.show();
    // The window must be exposed before the popup opens, or the popup's geometry has nothing to be
    // placed against.
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    finestra.cmbOmocodia->showPopup();
    QAbstractItemView *vista = finestra.cmbOmocodia->view();
    // QTRY_VERIFY keeps polling, because the popup may become visible only after further event
    // processing.
    QTRY_VERIFY(vista->isVisible());
    // Takes the row under the bottom-left pixel of the viewport. Row 5 means rows 0 to 5 are on
    // show, six in all.
    const int ultima = vista->indexAt(QPoint(1, vista->viewport()->height() - 1)).row();
    QCOMPARE(ultima, 5);
    finestra.cmbOmocodia->hidePopup();
}

void TestOmocodia::confermaDellaBase()
{
    AmbienteDiProva ambiente;
    auto w = ambiente.Finestra();
    // This computes the base code, so the dialog opens on a label that has not yet been changed.
    CalcolaBianchi(*w);
    QCOMPARE(Etichetta(*w), Base);

    const QStringList elenco = ScegliVariante(*w, 0, true);
    QCOMPARE(elenco.size(), 128);
    QCOMPARE(elenco.first(), QStringLiteral(" BNC LCU 90E42 A000R "));
    QCOMPARE(Etichetta(*w), Base);
    // The main window keeps the code without blanks, while the label keeps it spaced.
    QCOMPARE(w->TestoCodice(), QStringLiteral("BNCLCU90E42A000R"));
    // No information block: the base code is no variant, and ACCIANO has no history.
    QVERIFY(w->Dettagli().isEmpty());
    // Without details, the details button stays disabled, as checked just below.
    QVERIFY(!w->DettagliDisponibili());
    QCOMPARE(w->Sostituzioni(), 0);
    QVERIFY(!Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
    // The typed data stay, not the letters the code holds of them.
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtCognome")->text(), QStringLiteral("BIANCHI"));
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtNome")->text(), QStringLiteral("LUCIA"));
    QCOMPARE(w->TestoData(), QStringLiteral("02/05/1990"));
    // Confirming a code leaves the window in its result state, so no new computation is started.
    QCOMPARE(w->StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
}

void TestOmocodia::confermaDiUnaVariante()
{
    AmbienteDiProva ambiente;
    auto w = ambiente.Finestra();
    CalcolaBianchi(*w);
    // Snapshot of the card, used to prove that the variant redraws it.
    const QImage prima = w->Tesserino();

    // Index 5 sets bits 0 and 2 of the mask, which is positions 15 and 13: A000R becomes AL0LX.
    // That is why Sostituzioni reports 2.
    const QStringList elenco = ScegliVariante(*w, 5, true);
    QCOMPARE(elenco.at(5), QStringLiteral(" BNC LCU 90E42 AL0LX "));
    QCOMPARE(Etichetta(*w), QStringLiteral("BNC LCU 90E42 AL0LX"));
    QCOMPARE(w->TestoCodice(), QStringLiteral("BNCLCU90E42AL0LX"));
    // The details must contain the line stating that the code is a variant.
    QVERIFY(w->Dettagli().contains(QStringLiteral("   è differenziato.")));
    QVERIFY(w->DettagliDisponibili());
    QCOMPARE(w->Sostituzioni(), 2);
    QVERIFY(Controllo<QToolButton>(w.get(), "spbDettagli")->isEnabled());
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtCognome")->text(), QStringLiteral("BIANCHI"));
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtNome")->text(), QStringLiteral("LUCIA"));
    QCOMPARE(w->TestoData(), QStringLiteral("02/05/1990"));
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtSesso")->text(), QStringLiteral("F"));
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita")->text(), QStringLiteral("ACCIANO"));
    // The card shows the new code.
    QVERIFY(w->Tesserino() != prima);

    // The variant on show lists the same codes, the base code selected again.
    QCOMPARE(ScegliVariante(*w, 0, false), elenco);

    // Checked as a typed code, the variant decodes the same person as its base code.
    auto decodifica = [&w](const QString &codice) {
        // Switches the main window to checking a typed code; this action is used before every
        // decoding.
        Controllo<QAction>(w.get(), "mnuControllaCF")->trigger();
        // keyClicks types the code one key at a time, so the field handles it as typed input and
        // not as text set directly.
        QTest::keyClicks(Controllo<QLineEdit>(w.get(), "edmCodiceFiscale"), codice);
        Controllo<QPushButton>(w.get(), "btnControlla")->click();
        // Reads back sex, date, place and province, the data that a variant must share with its
        // base code.
        return QStringList{Controllo<QLineEdit>(w.get(), "edtSesso")->text(), w->TestoData(),
                           Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita")->text(),
                           Controllo<QLineEdit>(w.get(), "edtProvincia")->text()};
    };
    // Decodes the variant first; the valid marker must be visible for it before it is compared
    // with the base code.
    const QStringList variante = decodifica(QStringLiteral("BNCLCU90E42AL0LX"));
    QVERIFY(Controllo<QToolButton>(w.get(), "spbValido")->isVisible());
    QCOMPARE(variante, decodifica(QStringLiteral("BNCLCU90E42A000R")));
    QCOMPARE(variante.at(2), QStringLiteral("ACCIANO"));
}

void TestOmocodia::annullaNonCambiaNulla()
{
    AmbienteDiProva ambiente;
    auto w = ambiente.Finestra();
    CalcolaBianchi(*w);
    // A variant is confirmed first, so a cancel that wrongly reset to the base would show up as a
    // change.
    ScegliVariante(*w, 5, true);
    const QString etichetta = Etichetta(*w);
    const QString codice = w->TestoCodice();
    const QStringList dettagli = w->Dettagli();
    const QImage tesserino = w->Tesserino();

    // Item 9 is picked and then cancelled; every value captured above must stay as it was.
    ScegliVariante(*w, 9, false);
    QCOMPARE(Etichetta(*w), etichetta);
    QCOMPARE(w->TestoCodice(), codice);
    QCOMPARE(w->Dettagli(), dettagli);
    QCOMPARE(w->Sostituzioni(), 2);
    QVERIFY(w->Tesserino() == tesserino);
}

void TestOmocodia::laVarianteTieneIlLuogoScelto()
{
    // Two municipalities sharing one place code, neither flagged.
    AmbienteDiProva ambiente(RigaDiProva("ALBARETO", "PR", "A138") +
                             RigaDiProva("ALBARETO DI BORGOTARO", "PC", "A138") +
                             RigaDiProva("ROMA", "RM", "H501"));
    // In this test table, ALBARETO DI BORGOTARO is row 1, and it shares place code A138 with row
    // 0.
    auto w = ambiente.Finestra();
    Digita(Controllo<QLineEdit>(w.get(), "edtCognome"), QStringLiteral("BIANCHI"));
    Digita(Controllo<QLineEdit>(w.get(), "edtNome"), QStringLiteral("LUCIA"));
    Digita(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita"),
           QStringLiteral("ALBARETO DI BORGOTARO"));
    Digita(Controllo<QLineEdit>(w.get(), "edtSesso"), QStringLiteral("F"));
    Digita(Controllo<QLineEdit>(w.get(), "edmDataNascita"), QStringLiteral("02051990"));
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QCOMPARE(Etichetta(*w), QStringLiteral("BNC LCU 90E42 A138L"));
    // Row 1 is the row of the typed place, not row 0, even though both rows have the same code.
    QCOMPARE(w->RigaCorrente(), 1);

    // Variant 1 changes only position 15 and the check letter: A138L becomes A13UI.
    ScegliVariante(*w, 1, true);
    QCOMPARE(Etichetta(*w), QStringLiteral("BNC LCU 90E42 A13UI"));
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita")->text(),
             QStringLiteral("ALBARETO DI BORGOTARO"));
    // The province PC comes from the chosen row, not PR from the other row that shares A138.
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtProvincia")->text(), QStringLiteral("PC"));
    QCOMPARE(w->RigaCorrente(), 1);
    QVERIFY(w->LuogoScelto());

    // Continua shows the same person, ready for a new computation from the same place.
    Controllo<QPushButton>(w.get(), "btnContinuaCalc")->click();
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita")->text(),
             QStringLiteral("ALBARETO DI BORGOTARO"));
    // The new computation starts again from the typed data, so it gives the base code, not the
    // variant confirmed earlier.
    Controllo<QPushButton>(w.get(), "btnCalcola")->click();
    QCOMPARE(Etichetta(*w), QStringLiteral("BNC LCU 90E42 A138L"));
    QCOMPARE(Controllo<QLineEdit>(w.get(), "edtProvincia")->text(), QStringLiteral("PC"));
}

// QTEST_MAIN builds the application object and runs each private slot of TestOmocodia in turn.
QTEST_MAIN(TestOmocodia)
#include "tst_omocodia.moc"
