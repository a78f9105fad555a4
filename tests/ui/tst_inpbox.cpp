// The input box in its three modes: field value, arrows, OK rules, preparation.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "UDialog.h"
#include "UInpBox.h"
#include "modale_di_prova.h"

// Registers ModoInpBox with the meta-type system so it can be a QTest data column; the _data
// functions below add it with addColumn and the tests read it back with QFETCH.
Q_DECLARE_METATYPE(ModoInpBox)

namespace {

// Title expected on every error about non-numeric input, in both the arrow tests and the OK tests.
const QString TitoloNumerico = QStringLiteral("Velmora - Anno Emissione");
// SenzaPunto and ConPunto differ only by the final full stop. The frecce rows expect SenzaPunto
// when Up is pressed on a text with no number, and ConPunto on Down or OK, so the two ways of
// reporting the same fault are told apart.
const QString SenzaPunto = QStringLiteral("Sono ammessi solo caratteri numerici");
const QString ConPunto = QStringLiteral("Sono ammessi solo caratteri numerici.");

// A box prepared for `modo` with `testo` in the field, shown without blocking.
struct BoxAperto
{
    // The box is a plain member, so it is built before the constructor body runs and destroyed
    // after the destructor body has hidden it.
    TfrmInpBox box;
    // Imposta prepares the box for the mode, then show() displays it without a local event loop,
    // so the test can click its controls and read them back at once; the blocking paths, Chiedi
    // and MostraInpBox, are tested further down.
    BoxAperto(ModoInpBox modo, const QString &testo)
    {
        box.Imposta(DatiInpBoxPerModo(modo, testo));
        box.show();
    }
    // Hides the box when the row ends, so it is off screen while it is destroyed.
    ~BoxAperto() { box.hide(); }
};

} // namespace

class TestInpBox : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the field text, whether ValoreCampoInpBox finds a number in it, and that
    // number. Leading blanks, a sign, a "$" before hexadecimal digits in either case, and a "%"
    // with anything after it are accepted. A blank at the end or in the middle, letters, decimals,
    // a sign before "$", or nothing but "%", "$" or a sign gives no value.
    void valoreCampo_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("numero");
        QTest::addColumn<int>("valore");
        QTest::newRow("cifre") << "120" << true << 120;
        QTest::newRow("con percento") << "120%" << true << 120;
        QTest::newRow("blank iniziali") << "  120%" << true << 120;
        QTest::newRow("coda dopo percento") << "12%abc" << true << 12;
        QTest::newRow("negativo") << "-5" << true << -5;
        QTest::newRow("segno piu") << "+7" << true << 7;
        // "$7B" is 7 * 16 + 11 = 123; a "%" after hexadecimal digits is dropped just as it is
        // after decimal ones.
        QTest::newRow("esadecimale") << "$7B" << true << 123;
        QTest::newRow("esadecimale minuscolo") << "$7b%" << true << 123;
        QTest::newRow("zeri iniziali") << "0080" << true << 80;
        // Numbers out of range are clamped, not refused: eleven digits give 32767 and -99999 gives
        // -32768, the bounds of a signed 16-bit number.
        QTest::newRow("undici cifre") << "12345678901" << true << 32767;
        QTest::newRow("molto negativo") << "-99999" << true << -32768;
        QTest::newRow("vuoto") << "" << false << 0;
        QTest::newRow("solo percento") << "%" << false << 0;
        QTest::newRow("solo blank") << "   " << false << 0;
        // Unlike leading blanks, a trailing blank makes the whole text invalid.
        QTest::newRow("blank finale") << "12 " << false << 0;
        QTest::newRow("blank in mezzo") << "1 2" << false << 0;
        QTest::newRow("lettere") << "ABC" << false << 0;
        QTest::newRow("cifre e lettere") << "12A" << false << 0;
        QTest::newRow("solo dollaro") << "$" << false << 0;
        QTest::newRow("solo segno") << "-" << false << 0;
        QTest::newRow("segno e dollaro") << "+$10" << false << 0;
        QTest::newRow("esadecimale errato") << "$G1" << false << 0;
        QTest::newRow("decimali") << "1.5" << false << 0;
    }

    void valoreCampo()
    {
        QFETCH(QString, testo);
        QFETCH(bool, numero);
        QFETCH(int, valore);
        // The optional is dereferenced only when the row expects a number, since an empty result
        // has nothing to read.
        const std::optional<int> letto = ValoreCampoInpBox(testo);
        QCOMPARE(letto.has_value(), numero);
        if (numero)
            QCOMPARE(*letto, valore);
    }

    // Rows give the mode, the text before the click, which arrow, the text expected after it and
    // the expected error message, empty when none. In Percentuale the arrows keep the value
    // between 50 and 150. A value outside that range jumps to the nearest limit, written with "%"
    // after Up and without it after Down: 49% with Down gives "50", and 200 with Down gives "150".
    // A step inside the range ends with "%".
    void frecce_data()
    {
        QTest::addColumn<ModoInpBox>("modo");
        QTest::addColumn<QString>("prima");
        QTest::addColumn<bool>("su");
        QTest::addColumn<QString>("dopo");
        QTest::addColumn<QString>("messaggio");
        const auto P = ModoInpBox::Percentuale;
        const auto A = ModoInpBox::Anno;
        QTest::newRow("perc 150% su") << P << "150%" << true << "150%"
                                      << "";
        QTest::newRow("perc 150% giu") << P << "150%" << false << "149%"
                                       << "";
        QTest::newRow("perc 49% su") << P << "49%" << true << "50%"
                                     << "";
        QTest::newRow("perc 49% giu") << P << "49%" << false << "50"
                                      << "";
        QTest::newRow("perc 200 su") << P << "200" << true << "150%"
                                     << "";
        QTest::newRow("perc 200 giu") << P << "200" << false << "150"
                                      << "";
        QTest::newRow("perc 100% su") << P << "100%" << true << "101%"
                                      << "";
        QTest::newRow("perc 100 giu") << P << "100" << false << "99%"
                                      << "";
        QTest::newRow("perc 50% giu") << P << "50%" << false << "50%"
                                      << "";
        QTest::newRow("perc 51 giu") << P << "51" << false << "50%"
                                     << "";
        QTest::newRow("perc 149 su") << P << "149" << true << "150%"
                                     << "";
        // "-5" lies below 50, so Up gives the lower limit and not -4; "$64" is hexadecimal 100, so
        // Up gives 101%.
        QTest::newRow("perc negativo su") << P << "-5" << true << "50%"
                                          << "";
        QTest::newRow("perc esadecimale su") << P << "$64" << true << "101%"
                                             << "";
        // Up on a text with no number leaves the field as it is and reports without the full stop;
        // Down writes the lower limit and reports with it.
        QTest::newRow("perc vuoto su") << P << "" << true << "" << SenzaPunto;
        QTest::newRow("perc vuoto giu") << P << "" << false << "50" << ConPunto;
        QTest::newRow("perc lettere giu") << P << "AB" << false << "50" << ConPunto;
        // In Anno the arrows work between 1976 and 9999 and write no "%". Below the lower limit Up
        // still steps by one, so 1900 gives 1901, while Down jumps to 1976. "2000%" is read as
        // 2000, and Down writes "1999".
        QTest::newRow("anno 1976 giu") << A << "1976" << false << "1976"
                                       << "";
        QTest::newRow("anno 1976 su") << A << "1976" << true << "1977"
                                      << "";
        QTest::newRow("anno 9999 su") << A << "9999" << true << "9999"
                                      << "";
        QTest::newRow("anno 9999 giu") << A << "9999" << false << "9998"
                                       << "";
        QTest::newRow("anno 1900 su") << A << "1900" << true << "1901"
                                      << "";
        QTest::newRow("anno 1900 giu") << A << "1900" << false << "1976"
                                       << "";
        QTest::newRow("anno 2026 su") << A << "2026" << true << "2027"
                                      << "";
        QTest::newRow("anno vuoto su") << A << "" << true << "" << SenzaPunto;
        QTest::newRow("anno vuoto giu") << A << "" << false << "1976" << ConPunto;
        QTest::newRow("anno con percento giu") << A << "2000%" << false << "1999"
                                               << "";
    }

    void frecce()
    {
        QFETCH(ModoInpBox, modo);
        QFETCH(QString, prima);
        QFETCH(bool, su);
        QFETCH(QString, dopo);
        QFETCH(QString, messaggio);
        // The register is declared before the box, so it is already in place when the box opens
        // and it outlives the box.
        RegistroMessaggi registro;
        BoxAperto aperto(modo, prima);
        // The arrow is looked up by object name so that one test body serves both directions. The
        // check below makes sure a hidden or disabled arrow cannot make the click silently do
        // nothing.
        QToolButton *freccia = aperto.box.findChild<QToolButton *>(
            su ? QStringLiteral("spbInpBoxSu") : QStringLiteral("spbInpBoxGiu"));
        QVERIFY(freccia && freccia->isVisible() && freccia->isEnabled());
        QTest::mouseClick(freccia, Qt::LeftButton);
        QCOMPARE(aperto.box.edtTesto->text(), dopo);
        // An empty expected message means no message at all was shown. Otherwise exactly one is
        // expected, on the standard channel, with the critical icon and the numeric-input title.
        if (messaggio.isEmpty()) {
            QCOMPARE(registro.messaggi.size(), 0);
        } else {
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Standard);
            QCOMPARE(registro.messaggi[0].icona, QMessageBox::Critical);
            QCOMPARE(registro.messaggi[0].titolo, TitoloNumerico);
            QCOMPARE(registro.messaggi[0].testo, messaggio);
        }
        QVERIFY(aperto.box.isVisible()); // the arrows never close the box
    }

    void ripetereLaFrecciaSiFermaAlLimite()
    {
        RegistroMessaggi registro;
        // From 147%, three Up clicks reach 150% and the other three leave it there. From 150%, a
        // hundred Down clicks reach 50% and the other hundred leave it there, and no message is
        // shown either way.
        BoxAperto aperto(ModoInpBox::Percentuale, QStringLiteral("147%"));
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(aperto.box.spbInpBoxSu, Qt::LeftButton);
        QCOMPARE(aperto.box.edtTesto->text(), QStringLiteral("150%"));
        for (int i = 0; i < 200; ++i)
            QTest::mouseClick(aperto.box.spbInpBoxGiu, Qt::LeftButton);
        QCOMPARE(aperto.box.edtTesto->text(), QStringLiteral("50%"));
        QVERIFY(registro.messaggi.isEmpty());
    }

    // Rows give the mode, the text put in by Imposta, the text typed after it, whether OK closes
    // the box, the field text after OK, and the message's icon as an int, its title and its text.
    // A Percentuale number outside 50 to 150 keeps the box open with a warning and puts back the
    // opening text. A text with no number shows an error yet still closes the box.
    void pulsanteOk_data()
    {
        QTest::addColumn<ModoInpBox>("modo");
        QTest::addColumn<QString>("iniziale");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<bool>("chiuso");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("icona");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QString>("messaggio");
        const auto P = ModoInpBox::Percentuale;
        const auto A = ModoInpBox::Anno;
        const auto I = ModoInpBox::Iva;
        // The out-of-limits text is built from the UTF-8 bytes of TestoPercentualeFuoriLimiti.
        const QString fuori = QString::fromUtf8(TestoPercentualeFuoriLimiti);
        const QString stampa = QStringLiteral("Velmora - Stampa");
        const int nessuna = QMessageBox::NoIcon;
        const int errore = QMessageBox::Critical;
        const int avviso = QMessageBox::Warning;
        // A number typed without "%" gets one added on OK: "80" becomes "80%", and hexadecimal
        // "$78", which is 120, becomes "120%".
        QTest::newRow("perc 80") << P << "100%"
                                 << "80" << true << "80%" << nessuna << ""
                                 << "";
        QTest::newRow("perc 150") << P << "100%"
                                  << "150" << true << "150%" << nessuna << ""
                                  << "";
        QTest::newRow("perc 50%") << P << "100%"
                                  << "50%" << true << "50%" << nessuna << ""
                                  << "";
        QTest::newRow("perc esadecimale") << P << ""
                                          << "$78" << true << "120%" << nessuna << ""
                                          << "";
        QTest::newRow("perc 45%") << P << "100%"
                                  << "45%" << false << "100%" << avviso << stampa << fuori;
        QTest::newRow("perc 151") << P << "100%"
                                  << "151" << false << "100%" << avviso << stampa << fuori;
        // With an empty opening text, a refused value is replaced by an empty field, not by a
        // default value.
        QTest::newRow("perc 49 da vuoto") << P << ""
                                          << "49" << false << "" << avviso << stampa << fuori;
        // Non-numeric text stays in the field as it was typed. In Iva and Anno it is uppercased,
        // because typing uppercases it there. The box closes after the error.
        QTest::newRow("perc lettere")
            << P << "100%"
            << "AB" << true << "AB" << errore << TitoloNumerico << ConPunto;
        QTest::newRow("iva 11 cifre") << I << ""
                                      << "12345678901" << true << "12345678901" << nessuna << ""
                                      << "";
        QTest::newRow("iva lettere")
            << I << ""
            << "abc" << true << "ABC" << errore << TitoloNumerico << ConPunto;
        QTest::newRow("iva vuota") << I << ""
                                   << "" << true << "" << errore << TitoloNumerico << ConPunto;
        // Anno applies no limit on OK: 1900, which lies below the limit the Down arrow jumps to,
        // closes the box.
        QTest::newRow("anno senza limiti") << A << "2026"
                                           << "1900" << true << "1900" << nessuna << ""
                                           << "";
        QTest::newRow("anno lettere")
            << A << "2026"
            << "19x" << true << "19X" << errore << TitoloNumerico << ConPunto;
    }

    void pulsanteOk()
    {
        QFETCH(ModoInpBox, modo);
        QFETCH(QString, iniziale);
        QFETCH(QString, digitato);
        QFETCH(bool, chiuso);
        QFETCH(QString, campo);
        QFETCH(int, icona);
        QFETCH(QString, titolo);
        QFETCH(QString, messaggio);
        RegistroMessaggi registro;
        BoxAperto aperto(modo, iniziale);
        // The field is cleared and the text is typed key by key, so the field's own input rules,
        // uppercasing and maximum length, act as they would for a user; setText would bypass them.
        aperto.box.edtTesto->clear();
        QTest::keyClicks(aperto.box.edtTesto, digitato);
        QTest::mouseClick(aperto.box.btnOk, Qt::LeftButton);
        // A box that stays open after OK is still visible. The result is checked only when the box
        // closed, and it must then be Accepted, even for rows that showed an error.
        QCOMPARE(aperto.box.isVisible(), !chiuso);
        if (chiuso)
            QCOMPARE(aperto.box.result(), int(QDialog::Accepted));
        QCOMPARE(aperto.box.edtTesto->text(), campo);
        // NoIcon in a row means no message is expected. The icon is compared as an int because the
        // column holds an int.
        if (icona == QMessageBox::NoIcon) {
            QCOMPARE(registro.messaggi.size(), 0);
        } else {
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(int(registro.messaggi[0].icona), icona);
            QCOMPARE(registro.messaggi[0].titolo, titolo);
            QCOMPARE(registro.messaggi[0].testo, messaggio);
        }
    }

    void testoRicordatoAllApertura()
    {
        // The text put back is the one shown when the box opened, not a later one.
        RegistroMessaggi registro;
        BoxAperto aperto(ModoInpBox::Percentuale, QStringLiteral("100%"));
        // Up turns 100% into 101%, yet OK below puts back "100%", the text from Imposta, and not
        // the one the arrow left.
        QTest::mouseClick(aperto.box.spbInpBoxSu, Qt::LeftButton);
        aperto.box.edtTesto->setText(QStringLiteral("20"));
        QTest::mouseClick(aperto.box.btnOk, Qt::LeftButton);
        QCOMPARE(aperto.box.edtTesto->text(), QStringLiteral("100%"));
        QVERIFY(aperto.box.isVisible());
        // Hiding the box and preparing it again with new text replaces the remembered text, so the
        // next refused value is replaced by "120%".
        aperto.box.hide();
        aperto.box.Imposta(DatiInpBoxPerModo(ModoInpBox::Percentuale, QStringLiteral("120%")));
        aperto.box.show();
        aperto.box.edtTesto->setText(QStringLiteral("10"));
        QTest::mouseClick(aperto.box.btnOk, Qt::LeftButton);
        QCOMPARE(aperto.box.edtTesto->text(), QStringLiteral("120%"));
    }

    // Rows give, for each mode, the window title with its leading blank, the prompt, the OK
    // caption with its mnemonic, whether the arrows are present, the field's geometry and maximum
    // length, a typed text and what the field keeps of it, and the widget with the focus. Iva
    // uppercases and stops at 11 characters. Anno uppercases and stops at 4. Percentuale stops at
    // 4 but keeps a small letter as typed.
    void preparazionePerModo_data()
    {
        QTest::addColumn<ModoInpBox>("modo");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<bool>("frecce");
        QTest::addColumn<QRect>("campo");
        QTest::addColumn<int>("lunghezza");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("letto");
        QTest::addColumn<QString>("fuoco");
        QTest::newRow("iva") << ModoInpBox::Iva << " Velmora - Controllo Partita I.V.A."
                             << "Partita I.V.A da controllare"
                             << "&Controlla" << false << QRect(81, 45, 76, 21) << 11
                             << "it0123456789x"
                             << "IT012345678"
                             << "edtTesto";
        // Only Percentuale starts with the focus on the OK button; the other two modes start in
        // the field.
        QTest::newRow("percentuale") << ModoInpBox::Percentuale << " Velmora - Stampa"
                                     << "Percentuale di stampa:"
                                     << "&Stampa" << true << QRect(96, 45, 40, 21) << 4 << "1a0%x"
                                     << "1a0%"
                                     << "btnOk";
        QTest::newRow("anno") << ModoInpBox::Anno << " Velmora - Anno di Emissione"
                              << "Anno di emissione desiderato:"
                              << "&Conferma" << true << QRect(96, 45, 40, 21) << 4 << "20a6x"
                              << "20A6"
                              << "edtTesto";
    }

    void preparazionePerModo()
    {
        QFETCH(ModoInpBox, modo);
        QFETCH(QString, titolo);
        QFETCH(QString, prompt);
        QFETCH(QString, ok);
        QFETCH(bool, frecce);
        QFETCH(QRect, campo);
        QFETCH(int, lunghezza);
        QFETCH(QString, digitato);
        QFETCH(QString, letto);
        QFETCH(QString, fuoco);
        // The opening text is empty, so the field holds only what is typed below.
        BoxAperto aperto(modo, QString());
        TfrmInpBox &box = aperto.box;
        QCOMPARE(box.windowTitle(), titolo);
        QCOMPARE(box.lblTesto->text(), prompt);
        QCOMPARE(box.btnOk->text(), ok);
        QCOMPARE(box.btnCancel->text(), QStringLiteral("&Annulla"));
        QCOMPARE(box.spbInpBox->isVisible(), frecce);
        QCOMPARE(box.spbInpBox->isEnabled(), frecce);
        QCOMPARE(box.edtTesto->geometry(), campo);
        QCOMPARE(box.edtTesto->maxLength(), lunghezza);
        // focusWidget can be null; that case is compared as an empty name.
        QCOMPARE(box.focusWidget() ? box.focusWidget()->objectName() : QString(), fuoco);
        QTest::keyClicks(box.edtTesto, digitato);
        QCOMPARE(box.edtTesto->text(), letto);
        // The box has one fixed size in all three modes.
        QCOMPARE(box.size(), QSize(244, 143));
    }

    void chiediConExecDigitandoECliccando()
    {
        QString prompt;
        // The handler is registered before MostraInpBox is called, because the box is dealt with
        // inside that call. The prompt is captured inside the handler and checked after the call
        // returns. Two Up clicks add two years to the opening year and OK accepts, so the result
        // holds the value the field then shows.
        RispondiAlModale<TfrmInpBox>([&](TfrmInpBox &box) {
            prompt = box.lblTesto->text();
            QTest::mouseClick(box.spbInpBoxSu, Qt::LeftButton);
            QTest::mouseClick(box.spbInpBoxSu, Qt::LeftButton);
            QTest::mouseClick(box.btnOk, Qt::LeftButton);
        });
        const DatiInpBox esito =
            MostraInpBox(nullptr, DatiInpBoxPerModo(ModoInpBox::Anno, QStringLiteral("2024")));
        QCOMPARE(prompt, QStringLiteral("Anno di emissione desiderato:"));
        QVERIFY(esito.ok);
        QCOMPARE(esito.valore, QStringLiteral("2026"));
    }

    void annullaConEscOPulsante()
    {
        TfrmInpBox box;
        // Chiedi does not return until the box closes, so the keys are queued with a zero-delay
        // single shot that runs inside Chiedi's event loop. Escape closes the box with ok false
        // even though "80" was typed.
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(box.edtTesto, QStringLiteral("80"));
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        DatiInpBox esito = box.Chiedi(DatiInpBoxPerModo(ModoInpBox::Percentuale, QString()));
        QVERIFY(!esito.ok);

        // The Cancel button gives the same result as Escape.
        QTimer::singleShot(0, [&] { QTest::mouseClick(box.btnCancel, Qt::LeftButton); });
        esito = box.Chiedi(DatiInpBoxPerModo(ModoInpBox::Iva, QString()));
        QVERIFY(!esito.ok);

        // The same box, reused, still closes with OK afterwards.
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(box.edtTesto, QStringLiteral("12345678901"));
            // Return in the field presses the default OK button. Eleven digits are accepted in
            // Iva, so the box closes with the typed value.
            QTest::keyClick(box.edtTesto, Qt::Key_Return);
        });
        esito = box.Chiedi(DatiInpBoxPerModo(ModoInpBox::Iva, QString()));
        QVERIFY(esito.ok);
        QCOMPARE(esito.valore, QStringLiteral("12345678901"));
    }

    void rispostaDiProvaAlPostoDelBox()
    {
        // ImpostaRispostaInpBox installs a function that answers in place of the box, and it
        // returns the function installed before. That function is put back before the checks, so a
        // failing check, which returns from the test, cannot leave this answer in place for later
        // tests.
        const RispostaInpBox precedente = ImpostaRispostaInpBox([](const DatiInpBox &dati) {
            // The answer starts from a copy of the prepared data, so the fields it does not set,
            // such as the prompt in testo, come back as DatiInpBoxPerModo filled them.
            DatiInpBox esito = dati;
            esito.valore = QStringLiteral("120%");
            esito.ok = true;
            return esito;
        });
        const DatiInpBox esito = MostraInpBox(
            nullptr, DatiInpBoxPerModo(ModoInpBox::Percentuale, QStringLiteral("100%")));
        ImpostaRispostaInpBox(precedente);
        QVERIFY(esito.ok);
        QCOMPARE(esito.valore, QStringLiteral("120%"));
        QCOMPARE(esito.testo, QStringLiteral("Percentuale di stampa:"));
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestInpBox)
#include "tst_inpbox.moc"
