// The main window driven as a user drives it: typing in the fields, pressing the buttons,
// reading the code label, the card, the marks and the messages.

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "Calcolo.h"
#include "Tesserino.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UInpBox.h"
#include "UOmocodia.h"
#include "UPreferenze.h"
#include "modale_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// Whether the card holds anything but white in the rectangle of one painted text.
bool ScrittoSulTesserino(const QImage &tesserino, QPoint posizione, int larghezza = 120,
                         int altezza = 12)
{
    // The rectangle runs from posizione for larghezza columns and altezza rows. The alpha byte is
    // masked off so only the colour counts, and the scan stops at the first pixel that is not pure
    // white. Tests that check nothing is left pass a wider rectangle, up to 200 pixels, so that
    // longer text is caught too.
    for (int y = posizione.y(); y < posizione.y() + altezza; ++y)
        for (int x = posizione.x(); x < posizione.x() + larghezza; ++x)
            if ((tesserino.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return true;
    return false;
}

QString CodiceDifferenziato()
{
    // BNCLCU90E42A000R with the last digit of the place number replaced by its letter.
    std::string corpo = "BNCLCU90E42A00L";
    // The check character is computed from the altered fifteen characters, so the code still
    // passes the check-character test while its place part differs from the plain code.
    return QString::fromStdString(corpo + CarattereDiControllo(corpo));
}

// Starts a check from the menu, types `codice` and presses Controlla.
void ControllaDalMenu(TfrmMain &w, const QString &codice)
{
    // The menu action comes first, because it puts the window in check mode and shows the code
    // field that the keys are typed into.
    Controllo<QAction>(&w, "mnuControllaCF")->trigger();
    QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), codice);
    Controllo<QPushButton>(&w, "btnControlla")->click();
}

} // namespace

class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test, and each data row, starts from a new environment and a new window, so no
        // state carries over between them.
        m_ambiente = std::make_unique<AmbienteDiProva>();
        m_w = m_ambiente->Finestra();
        // An empty clipboard at the start keeps the paste controls disabled, which
        // incollaSegueGliAppunti relies on.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The window is built from the environment, so it is destroyed first.
        m_w.reset();
        m_ambiente.reset();
    }

    void avvioInModalitaCalcolo()
    {
        TfrmMain &w = *m_w;
        // The window opens at a fixed size, its minimum equal to its maximum, in compute mode with
        // no job done. The focus is on the surname, and the code field, the check buttons, the
        // marks and the place list are hidden.
        QCOMPARE(w.windowTitle(), QStringLiteral("Velmora 5.00"));
        QCOMPARE(w.centralWidget()->size(), QSize(487, 329));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        QCOMPARE(w.UltimoLavoro(), TfrmMain::Lavoro::Nessuno);
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Calcolo Codice Fiscale "));
        QCOMPARE(Controllo<QLabel>(&w, "lblAnnoCard")->text(), QStringLiteral("2026"));
        QVERIFY(Controllo<QLineEdit>(&w, "edtCognome")->hasFocus());
        QVERIFY(Controllo<QLineEdit>(&w, "edmCodiceFiscale")->isHidden());
        QCOMPARE(w.TestoData(), QStringLiteral("  /  /    "));
        QVERIFY(!Controllo<QPushButton>(&w, "btnCalcola")->isHidden());
        QVERIFY(Controllo<QPushButton>(&w, "btnControlla")->isHidden());
        QVERIFY(Controllo<QPushButton>(&w, "btnSalva")->isHidden());
        QVERIFY(!Controllo<QPushButton>(&w, "btnVedi")->isHidden());
        QVERIFY(!Controllo<QToolButton>(&w, "spbSalva")->isEnabled());
        QVERIFY(!Controllo<QToolButton>(&w, "spbIncolla")->isEnabled());
        QVERIFY(!Controllo<QToolButton>(&w, "spbStampaCF")->isEnabled());
        QVERIFY(Controllo<QToolButton>(&w, "spbTip")->isHidden());
        QVERIFY(Controllo<QFrame>(&w, "pnlValidoOMeno")->isHidden());
        QVERIFY(Controllo<QTableView>(&w, "stgLCLT")->isHidden());
        // The place table of the test environment holds seven rows; the place tests below refer to
        // them by row number.
        QCOMPARE(w.Tabelle().comuni.Righe(), 7);
        QVERIFY(w.ErroreCaricamento().isEmpty());
        // The slots: every button of a slot takes the slot's bounds.
        const QRect slot1 = Controllo<QPushButton>(&w, "btnCalcola")->geometry();
        // Controlla and both Continua buttons take exactly Calcola's rectangle; Salva shares
        // Vedi's and the valid mark shares the warning mark's.
        for (const char *nome : {"btnControlla", "btnContinuaCalc", "btnContinuaCont"})
            QCOMPARE(Controllo<QPushButton>(&w, nome)->geometry(), slot1);
        QCOMPARE(Controllo<QPushButton>(&w, "btnSalva")->geometry(),
                 Controllo<QPushButton>(&w, "btnVedi")->geometry());
        QCOMPARE(Controllo<QToolButton>(&w, "spbValido")->geometry(),
                 Controllo<QToolButton>(&w, "spbAvviso")->geometry());
        // The welcome banner is on show once the window is active.
        QVERIFY(!Controllo<QLabel>(&w, "imgBanners")->pixmap().isNull());
    }

    void calcolaDaiCampiDigitati_data()
    {
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("sesso");
        QTest::addColumn<QString>("luogo");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("etichetta");
        QTest::addColumn<QString>("provincia");
        // Rows give the typed surname, name, sex, place and date digits, the grouped code expected
        // on the label, and the province the place fills in. Small letters are accepted, as
        // "Bianchi" and "f" show.
        QTest::newRow("donna") << "Bianchi"
                               << "Lucia"
                               << "f"
                               << "ACCIANO"
                               << "02051990"
                               << "BNC LCU 90E42 A000R"
                               << "AQ";
        QTest::newRow("uomo") << "ROSSI"
                              << "MARIO"
                              << "M"
                              << "ROMA"
                              << "01011980"
                              << "RSS MRA 80A01 H501U"
                              << "RM";
        // Typing a prefix and leaving the field takes the list's current row.
        QTest::newRow("prefisso del luogo") << "ROSSI"
                                            << "MARIO"
                                            << "M"
                                            << "ROM"
                                            << "01011980"
                                            << "RSS MRA 80A01 H501U"
                                            << "RM";
    }
    void calcolaDaiCampiDigitati()
    {
        QFETCH(QString, cognome);
        QFETCH(QString, nome);
        QFETCH(QString, sesso);
        QFETCH(QString, luogo);
        QFETCH(QString, data);
        QFETCH(QString, etichetta);
        QFETCH(QString, provincia);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // DigitaDati types each field as a user would. The label shows the sixteen characters
        // grouped 3, 3, 5 and 5, with blanks between the groups.
        DigitaDati(w, cognome, nome, sesso, luogo, data);
        QTest::mouseClick(Controllo<QPushButton>(&w, "btnCalcola"), Qt::LeftButton);

        // On failure the text of the first message is printed, so an unexpected refusal shows its
        // reason.
        QVERIFY2(registro.messaggi.isEmpty(),
                 qPrintable(registro.messaggi.isEmpty() ? QString() : registro.messaggi[0].testo));
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(), etichetta);
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), provincia);
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
        QCOMPARE(w.UltimoLavoro(), TfrmMain::Lavoro::Calcolo);
        // The fields are hidden and their values painted on the card.
        QVERIFY(Controllo<QLineEdit>(&w, "edtCognome")->isHidden());
        // Each painted value is found as non-white pixels at its position on the card.
        QVERIFY(ScrittoSulTesserino(w.Tesserino(), PosizioneCodice));
        QVERIFY(ScrittoSulTesserino(w.Tesserino(), PosizioneCognome));
        QVERIFY(ScrittoSulTesserino(w.Tesserino(), PosizioneLuogo));
        // Continua takes Calcola's place and the focus, Salva replaces Vedi, and printing and
        // copying become available.
        QVERIFY(!Controllo<QPushButton>(&w, "btnContinuaCalc")->isHidden());
        QVERIFY(Controllo<QPushButton>(&w, "btnContinuaCalc")->hasFocus());
        QVERIFY(!Controllo<QPushButton>(&w, "btnSalva")->isHidden());
        QVERIFY(Controllo<QPushButton>(&w, "btnVedi")->isHidden());
        QVERIFY(Controllo<QToolButton>(&w, "spbStampaCF")->isEnabled());
        QVERIFY(Controllo<QToolButton>(&w, "spbCopia")->isEnabled());
        QVERIFY(!Controllo<QToolButton>(&w, "spbTip")->isHidden());
        QVERIFY(!Controllo<QToolButton>(&w, "spbValido")->isHidden());
        QVERIFY(Controllo<QLabel>(&w, "imgNonValido")->isHidden());
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Calcolo Codice Fiscale "));
    }

    void calcolaRiscriveLaData()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // "1/1/80" typed in the date mask is rewritten with day and month padded with zeros and a
        // four-digit year, "01/01/2080", while the code keeps the two digits "80".
        DigitaDati(w, "ROSSI", "MARIO", "M", "ROMA", "1/1/80");
        QTest::mouseClick(Controllo<QPushButton>(&w, "btnCalcola"), Qt::LeftButton);
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(w.TestoData(), QStringLiteral("01/01/2080"));
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(),
                 QStringLiteral("RSS MRA 80A01 H501U"));
    }

    void calcolaRifiuta_data()
    {
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("sesso");
        QTest::addColumn<QString>("luogo");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("fuoco");
        QTest::addColumn<int>("altezza"); // the report's height afterwards; 0 = as its text
        // One allowed-character text serves the rows with a hyphen and with a digit; each row puts
        // the field's name in front of it.
        const QString caratteri =
            QStringLiteral(" contiene caratteri non validi.\n\nI caratteri ammessi sono:\nA-Z\n"
                           "À Á Â Ã Ä Å Ç È É Ê Ë Ì Í Î Ï Ñ Ò Ó Ô Õ Ö\nÙ Ú Û Ü Ý  \nspazio    \n"
                           "apostrofo ");
        // Rows give the fields, the exception text, the field that must get the focus back and the
        // report height. Each of these stops the computation: a surname or name that is too short,
        // a character outside the allowed list, a missing sex, a day the month does not have, or
        // an empty date.
        QTest::newRow("cognome corto")
            << "R"
            << "MARIO"
            << "M"
            << "ROMA"
            << "01011980"
            << "Il Cognome non è valido.\nDeve contenere almeno 2 caratteri."
            << "edtCognome" << 0;
        QTest::newRow("cognome con trattino") << "ROSSI-BIANCHI"
                                              << "MARIO"
                                              << "M"
                                              << "ROMA"
                                              << "01011980"
                                              << "Il Cognome" + caratteri << "edtCognome" << 200;
        QTest::newRow("nome corto") << "ROSSI"
                                    << " "
                                    << "M"
                                    << "ROMA"
                                    << "01011980"
                                    << "Il Nome non è valido.\nDeve contenere almeno 2 caratteri."
                                    << "edtNome" << 132;
        QTest::newRow("nome con cifre") << "ROSSI"
                                        << "MARIO2"
                                        << "M"
                                        << "ROMA"
                                        << "01011980"
                                        << "Il Nome" + caratteri << "edtNome" << 200;
        QTest::newRow("sesso mancante") << "ROSSI"
                                        << "MARIO"
                                        << ""
                                        << "ROMA"
                                        << "01011980"
                                        << "Indicare il sesso"
                                        << "edtSesso" << 132;
        QTest::newRow("data impossibile") << "ROSSI"
                                          << "MARIO"
                                          << "M"
                                          << "ROMA"
                                          << "31041990"
                                          << "Data non valida"
                                          << "edmDataNascita" << 132;
        QTest::newRow("data vuota") << "ROSSI"
                                    << "MARIO"
                                    << "M"
                                    << "ROMA"
                                    << ""
                                    << "Data non valida"
                                    << "edmDataNascita" << 132;
    }
    void calcolaRifiuta()
    {
        QFETCH(QString, cognome);
        QFETCH(QString, nome);
        QFETCH(QString, sesso);
        QFETCH(QString, luogo);
        QFETCH(QString, data);
        QFETCH(QString, messaggio);
        QFETCH(QString, fuoco);
        QFETCH(int, altezza);
        TfrmMain &w = *m_w;
        // The report height is reset first, so the value read afterwards comes from this run only.
        ImpostaAltezzaRapporto(0);
        RegistroMessaggi registro;
        DigitaDati(w, cognome, nome, sesso, luogo, data);
        QTest::mouseClick(Controllo<QPushButton>(&w, "btnCalcola"), Qt::LeftButton);

        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        QCOMPARE(registro.messaggi[0].testo, messaggio);
        // The focus goes back to the field at fault, so the user can correct it at once.
        QCOMPARE(QApplication::focusWidget()->objectName(), fuoco);
        QCOMPARE(AltezzaRapporto(), altezza);
        // Nothing is computed: the window stays in compute mode with the data kept.
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        QVERIFY(!Controllo<QLineEdit>(&w, "edtCognome")->isHidden());
        // The typed surname is kept, uppercased as the field stores it.
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), cognome.toUpper());
        QVERIFY(Controllo<QLabel>(&w, "lblCodFisc")->text().trimmed().isEmpty());
    }

    void calcolaSenzaLuogoSceltoApreLaLista()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // The place is typed but not completed, and the command is pressed from the place
        // field itself: the place is not chosen.
        Digita(Controllo<QLineEdit>(&w, "edtCognome"), "ROSSI");
        Digita(Controllo<QLineEdit>(&w, "edtNome"), "MARIO");
        Digita(Controllo<QLineEdit>(&w, "edtSesso"), "M");
        Digita(Controllo<QLineEdit>(&w, "edmDataNascita"), "01011980");
        Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), "RO");
        QVERIFY(!w.LuogoScelto());
        // The click comes while the focus is still in the place field, so the place is not
        // confirmed by leaving the field.
        Controllo<QPushButton>(&w, "btnCalcola")->click();

        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Selezionare il Luogo di Nascita."));
        QVERIFY(!Controllo<QTableView>(&w, "stgLCLT")->isHidden());
        QVERIFY(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->hasFocus());
        QVERIFY(Controllo<QLineEdit>(&w, "edtProvincia")->text().isEmpty());
        // The list was opened: the next run takes its current row.
        QVERIFY(w.LuogoScelto());
        // The count stays at one: the second run raises no new message.
        Controllo<QPushButton>(&w, "btnCalcola")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(),
                 QStringLiteral("RSS MRA 80A01 H501U"));
        // The card, the copy and the archive read the place of the row the code was made
        // from, not the two letters that were typed.
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text(), QStringLiteral("ROMA"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("RM"));
    }

    void calcolaConLuogoVuotoNonPrendeLaPrimaRiga()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        Digita(Controllo<QLineEdit>(&w, "edtCognome"), "ROSSI");
        Digita(Controllo<QLineEdit>(&w, "edtNome"), "MARIO");
        Digita(Controllo<QLineEdit>(&w, "edtSesso"), "M");
        Digita(Controllo<QLineEdit>(&w, "edmDataNascita"), "01011980");
        // Entering the place field opens the list; nothing is typed in it.
        Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), "");
        // An open list with its first row current is still no choice. The computation is refused
        // as it is for a typed prefix, and the window stays in compute mode.
        Controllo<QPushButton>(&w, "btnCalcola")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Selezionare il Luogo di Nascita."));
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
    }

    void completamentoDelLuogo()
    {
        TfrmMain &w = *m_w;
        auto *luogo = Controllo<QLineEdit>(&w, "edtLuogoDiNascita");
        auto *provincia = Controllo<QLineEdit>(&w, "edtProvincia");
        // Typing moves the current row to the first name with that prefix. Only a complete name,
        // here ROVIGO, counts as chosen and fills in the province.
        Digita(luogo, "RO");
        QVERIFY(!Controllo<QTableView>(&w, "stgLCLT")->isHidden());
        QCOMPARE(w.RigaCorrente(), 3); // ROMA, the first name beginning with RO
        QVERIFY(!w.LuogoScelto());
        QTest::keyClicks(luogo, "V");
        QCOMPARE(w.RigaCorrente(), 5); // ROVIGO
        QTest::keyClicks(luogo, "IGO");
        QCOMPARE(provincia->text(), QStringLiteral("RO"));
        QVERIFY(w.LuogoScelto());
        // A letter that no name continues with is refused, caret at the end.
        QTest::keyClicks(luogo, "X");
        QCOMPARE(luogo->text(), QStringLiteral("ROVIGO"));
        // The caret stays at 6, the length of ROVIGO.
        QCOMPARE(luogo->cursorPosition(), 6);
        // Deleting everything empties the province and goes back to row 0.
        luogo->selectAll();
        QTest::keyClick(luogo, Qt::Key_Backspace);
        QVERIFY(provincia->text().isEmpty());
        QCOMPARE(w.RigaCorrente(), 0);
        // A first character that is no letter empties the field.
        QTest::keyClicks(luogo, "3");
        QVERIFY(luogo->text().isEmpty());
        // A small letter is taken as its capital.
        QTest::keyClicks(luogo, "milano");
        QCOMPARE(luogo->text(), QStringLiteral("MILANO"));
        QCOMPARE(provincia->text(), QStringLiteral("MI"));
    }

    void listaDelLuogo()
    {
        TfrmMain &w = *m_w;
        auto *luogo = Controllo<QLineEdit>(&w, "edtLuogoDiNascita");
        auto *lista = Controllo<QTableView>(&w, "stgLCLT");
        // With "ROMA" typed, row 3 is current, so one Down inside the list moves to row 4.
        Digita(luogo, "ROMA");
        // The Down arrow moves into the list; another row, then a double click takes it.
        QTest::keyClick(luogo, Qt::Key_Down);
        QVERIFY(lista->hasFocus());
        QTest::keyClick(lista, Qt::Key_Down);
        QCOMPARE(w.RigaCorrente(), 4); // ROMA VECCHIA, flagged "O": details available
        QVERIFY(Controllo<QToolButton>(&w, "spbDettagli")->isEnabled());
        // The double click is aimed at the centre of the current row's cell.
        const QRect cella = lista->visualRect(lista->currentIndex());
        // A real double click: press and release, then the double-click press and release.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, cella.center());
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, cella.center());
        QCOMPARE(luogo->text(), QStringLiteral("ROMA VECCHIA"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("RM"));
        // Taking a row closes the list, fills in the name and the province, and moves the focus to
        // the date field.
        QVERIFY(lista->isHidden());
        QVERIFY(Controllo<QLineEdit>(&w, "edmDataNascita")->hasFocus());
        QVERIFY(w.LuogoScelto());
    }

    void tabulazioneNellaListaNonSceglieUnLuogo()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        auto *luogo = Controllo<QLineEdit>(&w, "edtLuogoDiNascita");
        auto *lista = Controllo<QTableView>(&w, "stgLCLT");
        // Tab from the sex field through the empty place field and the list to the date: the
        // first row of the list is no place the user picked.
        Digita(Controllo<QLineEdit>(&w, "edtCognome"), "ROSSI");
        Digita(Controllo<QLineEdit>(&w, "edtNome"), "ANNA");
        Digita(Controllo<QLineEdit>(&w, "edtSesso"), "F");
        QTest::keyClick(Controllo<QLineEdit>(&w, "edtSesso"), Qt::Key_Tab);
        QVERIFY(luogo->hasFocus());
        QTest::keyClick(luogo, Qt::Key_Tab);
        QVERIFY(lista->hasFocus());
        QTest::keyClick(lista, Qt::Key_Tab);
        QVERIFY(Controllo<QLineEdit>(&w, "edmDataNascita")->hasFocus());
        QVERIFY(luogo->text().isEmpty());
        QVERIFY(Controllo<QLineEdit>(&w, "edtProvincia")->text().isEmpty());
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmDataNascita"), "01011980");
        Controllo<QPushButton>(&w, "btnCalcola")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Selezionare il Luogo di Nascita."));

        // A row clicked in the list is a choice, the field being empty or not.
        luogo->setFocus(Qt::MouseFocusReason);
        QVERIFY(!lista->isHidden());
        // Row 3 is ROMA, as completamentoDelLuogo shows. Leaving the list with Tab after the click
        // takes that row.
        const QRect cella = lista->visualRect(lista->model()->index(3, 0));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, cella.center());
        QCOMPARE(w.RigaCorrente(), 3);
        QTest::keyClick(lista, Qt::Key_Tab);
        QCOMPARE(luogo->text(), QStringLiteral("ROMA"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("RM"));
        QVERIFY(w.LuogoScelto());
    }

    void clicSuUnCampoConfermaIlLuogo()
    {
        TfrmMain &w = *m_w;
        auto *luogo = Controllo<QLineEdit>(&w, "edtLuogoDiNascita");
        // "MIL" leaves the place unconfirmed and the list open.
        Digita(luogo, "MIL");
        QVERIFY(!w.LuogoScelto());
        QVERIFY(!Controllo<QTableView>(&w, "stgLCLT")->isHidden());
        // A click in the place field itself leaves the list open.
        QTest::mouseClick(luogo, Qt::LeftButton);
        QVERIFY(!Controllo<QTableView>(&w, "stgLCLT")->isHidden());
        // A click in another field closes the list and confirms the current row, completing the
        // name to MILANO and filling in its province.
        QTest::mouseClick(Controllo<QLineEdit>(&w, "edtCognome"), Qt::LeftButton);
        QVERIFY(Controllo<QTableView>(&w, "stgLCLT")->isHidden());
        QCOMPARE(luogo->text(), QStringLiteral("MILANO"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("MI"));
        QVERIFY(w.LuogoScelto());
    }

    void selezionaLocalitaPerNomeEProvincia()
    {
        TfrmMain &w = *m_w;
        // The name is matched with surrounding blanks ignored, and together with the province. A
        // match makes the row current and counts as a choice.
        QVERIFY(w.SelezionaLocalita(QStringLiteral(" ROMA VECCHIA "), QStringLiteral("RM")));
        QCOMPARE(w.RigaCorrente(), 4);
        QVERIFY(w.LuogoScelto());
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text().trimmed(),
                 QStringLiteral("ROMA VECCHIA"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("RM"));
        QVERIFY(Controllo<QToolButton>(&w, "spbDettagli")->isEnabled()); // flagged "O"
        // Another province, or a name that begins with no letter, selects nothing.
        QVERIFY(!w.SelezionaLocalita(QStringLiteral("ROMA"), QStringLiteral("MI")));
        QVERIFY(!w.LuogoScelto());
        // A failed lookup leaves the current row where it was but clears the choice.
        QCOMPARE(w.RigaCorrente(), 4);
        QVERIFY(!w.SelezionaLocalita(QStringLiteral("'ROMA"), QStringLiteral("RM")));
    }

    void campoSessoAccettaSoloMoF_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("atteso");
        // Rows give a typed key and what the sex field keeps: M or F in either case, uppercased.
        // Any other letter, a digit or a blank is dropped.
        QTest::newRow("M") << "M"
                           << "M";
        QTest::newRow("f piccola") << "f"
                                   << "F";
        QTest::newRow("altra lettera") << "X"
                                       << "";
        QTest::newRow("cifra") << "1"
                               << "";
        QTest::newRow("blank") << " "
                               << "";
    }
    void campoSessoAccettaSoloMoF()
    {
        QFETCH(QString, digitato);
        QFETCH(QString, atteso);
        auto *sesso = Controllo<QLineEdit>(m_w.get(), "edtSesso");
        Digita(sesso, digitato);
        QCOMPARE(sesso->text(), atteso);
        // The focus stays in the field after a refused key.
        QVERIFY(sesso->hasFocus());
    }

    void campoSessoConfermaIlLuogo()
    {
        TfrmMain &w = *m_w;
        Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), "TOR");
        QVERIFY(!w.LuogoScelto());
        // Entering the sex field with nothing typed is enough to confirm the place typed before:
        // "TOR" becomes TORINO with its province, and the list closes.
        Digita(Controllo<QLineEdit>(&w, "edtSesso"), "");
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text(), QStringLiteral("TORINO"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("TO"));
        QVERIFY(w.LuogoScelto());
        QVERIFY(Controllo<QTableView>(&w, "stgLCLT")->isHidden());
    }

    // Coming back to the window (from another window or program) is no entry into the field
    // that had the focus: what was typed is not selected, so typing goes on after it.
    void ritornoAllaFinestraNonRientraNelCampo_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("prima");
        QTest::addColumn<QString>("dopo");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("luogo") << "edtLuogoDiNascita"
                               << "RO"
                               << "VIGO"
                               << "ROVIGO";
        // In the date field, digits typed after the return go on filling the mask: "0101" and then
        // "1980" give the full date.
        QTest::newRow("data") << "edmDataNascita"
                              << "0101"
                              << "1980"
                              << "01/01/1980";
    }
    void ritornoAllaFinestraNonRientraNelCampo()
    {
        QFETCH(QString, campo);
        QFETCH(QString, prima);
        QFETCH(QString, dopo);
        QFETCH(QString, atteso);
        TfrmMain &w = *m_w;
        // qPrintable turns the row's field name into the object name that Controllo looks up.
        auto *edit = Controllo<QLineEdit>(&w, qPrintable(campo));
        Digita(edit, prima);

        // Another top-level window is activated and then this one again. Waiting for each
        // activation makes sure the focus events have been delivered before the checks run.
        QWidget altra;
        altra.show();
        QApplication::setActiveWindow(&altra);
        QVERIFY(QTest::qWaitForWindowActive(&altra));
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        QVERIFY(edit->hasFocus());
        // Nothing is selected, so the next keys are added after the text instead of replacing it.
        QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(edit, dopo);
        QCOMPARE(edit->text(), atteso);
    }

    // The same for the locality list: coming back leaves it where the user scrolled it.
    void ritornoAllaFinestraNonRientraNellaLista()
    {
        TfrmMain &w = *m_w;
        auto *lista = Controllo<QTableView>(&w, "stgLCLT");
        QScrollBar *scorrimento = lista->verticalScrollBar(); // its value is the top row
        Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), "RO");
        QTest::keyClick(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), Qt::Key_Down);
        QVERIFY(lista->hasFocus());
        QCOMPARE(scorrimento->value(), 3); // ROMA, the current row, at the top
        // Scrolling back to the top moves the view only; the current row stays 3.
        scorrimento->setValue(0);

        QWidget altra;
        altra.show();
        QApplication::setActiveWindow(&altra);
        QVERIFY(QTest::qWaitForWindowActive(&altra));
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        QVERIFY(lista->hasFocus());
        // After the return the list has the focus, the view has not scrolled back to the current
        // row, and the current row is unchanged.
        QCOMPARE(scorrimento->value(), 0);
        QCOMPARE(w.RigaCorrente(), 3);
    }

    void controllaCodice_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("dettagli");
        QTest::addColumn<QString>("luogo");
        // Rows give a code, whether it is valid, whether a details list is available, and the
        // place it decodes to. A valid plain code has no details. The altered place character, a
        // wrong check character and a place code not in the table all give details; the last one
        // also gives no place.
        QTest::newRow("valido") << "BNCLCU90E42A000R" << true << false << "ACCIANO";
        QTest::newRow("differenziato") << CodiceDifferenziato() << true << true << "ACCIANO";
        QTest::newRow("controllo errato") << "BNCLCU90E42A000X" << false << true << "ACCIANO";
        QTest::newRow("luogo inesistente") << "RSSMRA80A01Z999A" << false << true << "";
    }
    void controllaCodice()
    {
        QFETCH(QString, codice);
        QFETCH(bool, valido);
        QFETCH(bool, dettagli);
        QFETCH(QString, luogo);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        Controllo<QToolButton>(&w, "spbControllaCF")->click();
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Controllo);
        auto *campo = Controllo<QLineEdit>(&w, "edmCodiceFiscale");
        QVERIFY(campo->hasFocus());
        // The code is typed in small letters, and the field holds it in capitals.
        QTest::keyClicks(campo, codice.toLower());
        QCOMPARE(w.TestoCodice(), codice);
        QTest::keyClick(campo, Qt::Key_Return); // the default button

        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(w.UltimoLavoro(), TfrmMain::Lavoro::Controllo);
        // The valid mark and the invalid mark each follow the validity; the stamp shows only for
        // an invalid code.
        QCOMPARE(!Controllo<QToolButton>(&w, "spbValido")->isHidden(), valido);
        QCOMPARE(!Controllo<QToolButton>(&w, "spbNonValido")->isHidden(), !valido);
        QCOMPARE(!Controllo<QLabel>(&w, "imgNonValido")->isHidden(), !valido);
        if (!valido) {
            // The stamp lies over the card and over every visible field on it.
            auto *timbro = Controllo<QLabel>(&w, "imgNonValido");
            // Among sibling widgets, one later in children() is painted above an earlier one. So
            // each visible sibling that the stamp overlaps must come before it in the list.
            const QObjectList fratelli = timbro->parentWidget()->children();
            for (QObject *o : fratelli) {
                auto *altro = qobject_cast<QWidget *>(o);
                if (altro && altro != timbro && !altro->isHidden() &&
                    altro->geometry().intersects(timbro->geometry()))
                    QVERIFY2(fratelli.indexOf(o) < fratelli.indexOf(timbro),
                             qPrintable(altro->objectName()));
            }
        }
        QCOMPARE(Controllo<QToolButton>(&w, "spbStampaCF")->isEnabled(), valido);
        QCOMPARE(w.DettagliDisponibili(), dettagli);
        QCOMPARE(Controllo<QToolButton>(&w, "spbDettagli")->isEnabled(), dettagli);
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text(), luogo);
        // The label groups the sixteen characters 3, 3, 5 and 5 with blanks, whether the code is
        // valid or not.
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(),
                 codice.left(3) + ' ' + codice.mid(3, 3) + ' ' + codice.mid(6, 5) + ' ' +
                     codice.mid(11));
        QCOMPARE(w.Dettagli().isEmpty(), !dettagli);
        if (!valido)
            QCOMPARE(w.Dettagli().first(), " ERRORI in: " + codice);
        QVERIFY(ScrittoSulTesserino(w.Tesserino(), PosizioneCodice));
        // After a check the code field is read-only, Continua has the focus, and the buttons of
        // the other jobs are hidden.
        QVERIFY(campo->isReadOnly());
        QVERIFY(!Controllo<QPushButton>(&w, "btnContinuaCont")->isHidden());
        QVERIFY(Controllo<QPushButton>(&w, "btnContinuaCont")->hasFocus());
        for (const char *nome :
             {"btnControlla", "btnRinunciaCont", "btnNuovo", "btnVedi", "btnCalcola"})
            QVERIFY2(Controllo<QPushButton>(&w, nome)->isHidden(), nome);
        QVERIFY(!Controllo<QToolButton>(&w, "spbVedi")->isEnabled());
    }

    void controllaDecodificaICampi()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        Controllo<QToolButton>(&w, "spbControllaCF")->click();
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), "BNCLCU90E42A000R");
        // The check decodes the code back into the fields: the letters of surname and name between
        // dots, the sex, the date with a two-digit year, and the province from the place code.
        Controllo<QPushButton>(&w, "btnControlla")->click();
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), QStringLiteral("..B..N..C.."));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtNome")->text(), QStringLiteral("..L..C..U.."));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtSesso")->text(), QStringLiteral("F"));
        QCOMPARE(w.TestoData(), QStringLiteral("02/05/90  "));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("AQ"));
    }

    void controllaDopoContinuaNonTieneIlSessoPrecedente()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        ControllaDalMenu(w, QStringLiteral("BNCLCU90E42A000R"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtSesso")->text(), QStringLiteral("F"));
        Controllo<QPushButton>(&w, "btnContinuaCont")->click();
        // The same code with day 35: the sex cannot be derived, and the card must not show
        // the one of the code checked before.
        auto *campo = Controllo<QLineEdit>(&w, "edmCodiceFiscale");
        // Selecting all and deleting empties the field before the new code is typed; otherwise the
        // keys would be added to the old text.
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, QStringLiteral("BNCLCU90E35A000R"));
        Controllo<QPushButton>(&w, "btnControlla")->click();
        QVERIFY(registro.messaggi.isEmpty());
        // No message is shown; the sex that cannot be derived is reported as a line in the
        // details.
        QVERIFY(w.Dettagli().contains(QStringLiteral(" - Il Sesso non è ricavabile.")));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtSesso")->text(), QString());
    }

    void controllaRifiuta_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("messaggio");
        // Rows give what is typed and the exception text: nothing at all; fifteen characters,
        // leaving position 16 blank; a blank at position 4; and an accented letter, which lies
        // outside 0 to 9 and A to Z.
        QTest::newRow("vuoto") << ""
                               << "Nessun Codice Fiscale immesso !";
        QTest::newRow("ultima posizione vuota")
            << "BNCLCU90E42A000"
            << "In posizione 16 vi è un carattere\nspazio o vuoto non consentito.";
        QTest::newRow("blank in mezzo")
            << "BNC LCU90E42A000R"
            << "In posizione 4 vi è un carattere\nspazio o vuoto non consentito.";
        QTest::newRow("lettera accentata")
            << "ÀNCLCU90E42A000R"
            << "Sono ammessi solo i \ncaratteri da 0 a 9 e \nda A a Z";
    }
    void controllaRifiuta()
    {
        QFETCH(QString, digitato);
        QFETCH(QString, messaggio);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        ControllaDalMenu(w, digitato);
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        QCOMPARE(registro.messaggi[0].testo, messaggio);
        // A refused check leaves the window in check mode, with Controlla still on show and no job
        // recorded.
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Controllo);
        QVERIFY(!Controllo<QPushButton>(&w, "btnControlla")->isHidden());
        QCOMPARE(w.UltimoLavoro(), TfrmMain::Lavoro::Nessuno);
    }

    void continuaDopoIlCalcoloTieneIDati()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
        // Continua after a computation goes back to compute mode. The data stay in the fields and
        // are editable, and the card is emptied: a 200-pixel scan at the code and surname
        // positions finds only white.
        Controllo<QPushButton>(&w, "btnContinuaCalc")->click();

        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), QStringLiteral("ROSSI"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text(), QStringLiteral("ROMA"));
        QCOMPARE(w.TestoData(), QStringLiteral("01/01/1980"));
        QVERIFY(!Controllo<QLineEdit>(&w, "edtCognome")->isHidden());
        QVERIFY(!Controllo<QLineEdit>(&w, "edtCognome")->isReadOnly());
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneCodice, 200));
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneCognome, 200));
        QVERIFY(!Controllo<QPushButton>(&w, "btnVedi")->isHidden());
        // The data can be computed again at once.
        Controllo<QPushButton>(&w, "btnCalcola")->click();
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(),
                 QStringLiteral("RSS MRA 80A01 H501U"));
    }

    void nomeLungoNonRovinaIlTesserino()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // The band of the personal data, labels included, as the fresh card shows it.
        const QRect banda(PosizioneCodice.x(), PosizioneCodice.y(),
                          LarghezzaTesserino - PosizioneCodice.x(),
                          PosizioneAnnoEmissione.y() - PosizioneCodice.y());
        const QImage prima = w.Tesserino().copy(banda);
        // A first name far wider than its place on the card runs over the sex label.
        DigitaDati(w, "ROSSI", "MARIA ADDOLORATA IMMACOLATA CONCETTA", "F", "ROMA", "01011980");
        Controllo<QPushButton>(&w, "btnCalcola")->click();
        QVERIFY(registro.messaggi.isEmpty());
        QVERIFY(w.Tesserino().copy(banda) != prima);
        // Once the card is emptied for the next person it is the card of the start again:
        // no label wiped, no ink of the long name left over.
        Controllo<QPushButton>(&w, "btnContinuaCalc")->click();
        // The band is compared pixel for pixel with the snapshot, after Continua and again after
        // switching to check mode.
        QCOMPARE(w.Tesserino().copy(banda), prima);
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QCOMPARE(w.Tesserino().copy(banda), prima);
    }

    void nuovoSvuotaTutto()
    {
        TfrmMain &w = *m_w;
        // The data are typed but not computed. Nuovo then empties every field and the date mask,
        // clears the place choice and makes row 0 current again.
        DigitaDati(w, "ROSSI", "MARIO", "M", "ROMA", "01011980");
        Controllo<QPushButton>(&w, "btnNuovo")->click();
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        for (const char *nome :
             {"edtCognome", "edtNome", "edtSesso", "edtLuogoDiNascita", "edtProvincia"})
            QVERIFY2(Controllo<QLineEdit>(&w, nome)->text().isEmpty(), nome);
        QCOMPARE(w.TestoData(), QStringLiteral("  /  /    "));
        QVERIFY(!w.LuogoScelto());
        QCOMPARE(w.RigaCorrente(), 0);

        // Nuovo in check mode stays in check mode, emptied.
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), "RSSMRA");
        Controllo<QPushButton>(&w, "btnNuovo")->click();
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Controllo);
        QVERIFY(w.TestoCodice().trimmed().isEmpty());
    }

    void continuaDopoIlControlloTieneIlCodice()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // A code with a wrong check character, then Continua: the window stays in check mode with
        // the same code, now editable, the stamp and the validity panel hidden, and the card's
        // code area white.
        ControllaDalMenu(w, QStringLiteral("BNCLCU90E42A000X"));
        Controllo<QPushButton>(&w, "btnContinuaCont")->click();

        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Controllo);
        QCOMPARE(w.TestoCodice(), QStringLiteral("BNCLCU90E42A000X"));
        QVERIFY(!Controllo<QLineEdit>(&w, "edmCodiceFiscale")->isReadOnly());
        QVERIFY(Controllo<QLabel>(&w, "imgNonValido")->isHidden());
        QVERIFY(Controllo<QFrame>(&w, "pnlValidoOMeno")->isHidden());
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneCodice, 200));
        // The menu always starts an empty check.
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QVERIFY(w.TestoCodice().trimmed().isEmpty());
    }

    void calcolaDalMenuDopoUnControlloSvuota()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        ControllaDalMenu(w, QStringLiteral("BNCLCU90E42A000X"));
        QVERIFY(!Controllo<QLabel>(&w, "imgNonValido")->isHidden());
        // The compute command from the popup menu, after a failed check, empties the fields, the
        // code, the stamp and the details, and removes the code from the card.
        Controllo<QAction>(&w, "popCalcolaCF")->trigger();

        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        for (const char *nome :
             {"edtCognome", "edtNome", "edtSesso", "edtLuogoDiNascita", "edtProvincia"})
            QVERIFY2(Controllo<QLineEdit>(&w, nome)->text().isEmpty(), nome);
        QVERIFY(w.TestoCodice().trimmed().isEmpty());
        QVERIFY(Controllo<QLineEdit>(&w, "edmCodiceFiscale")->isHidden());
        QVERIFY(Controllo<QLabel>(&w, "imgNonValido")->isHidden());
        QVERIFY(w.Dettagli().isEmpty());
        QVERIFY(!w.DettagliDisponibili());
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneCodice, 200));
    }

    // Enter presses the button that has the focus; only from elsewhere does it press the
    // default button Controlla.
    void invioPremeIlPulsanteConIlFuoco_data()
    {
        QTest::addColumn<int>("lavoro"); // 0 computation, 1 check, 2 check mode only
        QTest::addColumn<QString>("pulsante");
        QTest::addColumn<int>("stato");
        // Each row names the job done first, the button that then gets the focus, and the state
        // Return must lead to. Continua returns to the job it follows, Rinuncia goes back to
        // computing, and Nuovo stays in checking.
        QTest::newRow("Continua dopo il calcolo")
            << 0 << "btnContinuaCalc" << int(TfrmMain::Stato::Calcolo);
        QTest::newRow("Continua dopo il controllo")
            << 1 << "btnContinuaCont" << int(TfrmMain::Stato::Controllo);
        QTest::newRow("Rinuncia") << 2 << "btnRinunciaCont" << int(TfrmMain::Stato::Calcolo);
        QTest::newRow("Nuovo") << 2 << "btnNuovo" << int(TfrmMain::Stato::Controllo);
    }
    void invioPremeIlPulsanteConIlFuoco()
    {
        QFETCH(int, lavoro);
        QFETCH(QString, pulsante);
        QFETCH(int, stato);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        if (lavoro == 0) {
            CalcolaRossi(w);
        } else if (lavoro == 1) {
            ControllaDalMenu(w, QStringLiteral("BNCLCU90E42A000R"));
        } else {
            Controllo<QAction>(&w, "mnuControllaCF")->trigger();
            QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), "RSSMRA");
        }
        auto *conFuoco = Controllo<QPushButton>(&w, qPrintable(pulsante));
        // The focus is given with the Tab reason, as keyboard navigation would give it.
        conFuoco->setFocus(Qt::TabFocusReason);
        QVERIFY(conFuoco->hasFocus());
        QTest::keyClick(conFuoco, Qt::Key_Return);

        QVERIFY2(registro.messaggi.isEmpty(),
                 qPrintable(registro.messaggi.isEmpty() ? QString() : registro.messaggi[0].testo));
        QCOMPARE(int(w.StatoCorrente()), stato);
    }

    void rinunciaTornaAlCalcolo()
    {
        TfrmMain &w = *m_w;
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), "RSSMRA80");
        // Rinuncia leaves check mode for compute mode, drops the typed code and puts the focus on
        // the surname.
        Controllo<QPushButton>(&w, "btnRinunciaCont")->click();
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        QVERIFY(w.TestoCodice().trimmed().isEmpty());
        QVERIFY(Controllo<QLineEdit>(&w, "edtCognome")->hasFocus());
    }

    void incollaSegueGliAppunti()
    {
        TfrmMain &w = *m_w;
        auto *incolla = Controllo<QToolButton>(&w, "spbIncolla");
        auto *menuIncolla = Controllo<QAction>(&w, "mnuIncolla");
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QVERIFY(!incolla->isEnabled());
        // The paste controls follow the clipboard on a timer. So the test waits before checking
        // that an empty clipboard still keeps them disabled, and after each change it polls with
        // QTRY.
        QTest::qWait(400);
        QVERIFY(!incolla->isEnabled());

        // Text on the clipboard, while the code field has the focus, enables the button, the menu
        // entry and the popup entry together.
        QGuiApplication::clipboard()->setText(QStringLiteral("RSSMRA80A01H501U"));
        QTRY_VERIFY_WITH_TIMEOUT(incolla->isEnabled(), 1000);
        QVERIFY(menuIncolla->isEnabled());
        QVERIFY(Controllo<QAction>(&w, "popIncolla")->isEnabled());

        // Leaving the code field disables them at the next tick.
        Controllo<QPushButton>(&w, "btnNuovo")->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!incolla->isEnabled(), 1000);
        Controllo<QLineEdit>(&w, "edmCodiceFiscale")->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(incolla->isEnabled(), 1000);
        QGuiApplication::clipboard()->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!incolla->isEnabled(), 1000);
    }

    void orologioNelPannello()
    {
        // QTRY retries the comparison for up to 1000 ms, so the panel may be filled in some time
        // after the window opens.
        QTRY_COMPARE_WITH_TIMEOUT(Controllo<QLabel>(m_w.get(), "pnlNow")->text(),
                                  QStringLiteral(" 14/03/2026 - 09:26  "), 1000);
    }

    void annoDiEmissione_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("anno");
        QTest::addColumn<QString>("stato");
        const QString normale = QStringLiteral(" Calcolo Codice Fiscale ");
        // Rows give whether the box is confirmed, the value it returns, the message expected, the
        // year the card label must show, and the job panel text. A confirmed year from 1976 up to
        // 9999 replaces the label. A lower year, letters or nothing leave the label as it is; a
        // trailing blank does too, but with another message and the panel switched to editing the
        // year.
        QTest::newRow("annullato") << false << "1999"
                                   << ""
                                   << "2026" << normale;
        QTest::newRow("accettato") << true << "1976"
                                   << ""
                                   << "1976" << normale;
        QTest::newRow("massimo") << true << "9999"
                                 << ""
                                 << "9999" << normale;
        QTest::newRow("troppo presto") << true << "1975"
                                       << "Anno di emissione non consentito"
                                       << "2026" << normale;
        QTest::newRow("lettere") << true << "19A5"
                                 << "Anno di emissione non valido"
                                 << "2026" << normale;
        QTest::newRow("vuoto") << true << ""
                               << "Anno di emissione non valido"
                               << "2026" << normale;
        QTest::newRow("blank finale") << true << "1999 "
                                      << "I dati inseriti non sono validi"
                                      << "2026"
                                      << " Modifica Anno di emissione ";
    }
    void annoDiEmissione()
    {
        QFETCH(bool, ok);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        QFETCH(QString, anno);
        QFETCH(QString, stato);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        DatiInpBox chiesto;
        // RispostaFissa answers the input box with ok and valore and records the request in
        // chiesto. The answer is removed right after the trigger, so it cannot answer later
        // prompts.
        ImpostaRispostaInpBox(RispostaFissa(ok, valore, &chiesto));
        Controllo<QAction>(&w, "mnuAnnoEmissione")->trigger();
        ImpostaRispostaInpBox({});

        // The box is asked in Anno mode, with the year the card shows as its text.
        QCOMPARE(chiesto.modo, ModoInpBox::Anno);
        QCOMPARE(chiesto.valore, QStringLiteral("2026"));
        QCOMPARE(w.Scopo(), TfrmMain::ScopoInput::AnnoEmissione);
        QCOMPARE(registro.messaggi.isEmpty(), messaggio.isEmpty());
        if (!messaggio.isEmpty())
            QCOMPARE(registro.messaggi[0].testo, messaggio);
        QCOMPARE(Controllo<QLabel>(&w, "lblAnnoCard")->text(), anno);
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(), stato);
    }

    void partitaIVA_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("stato");
        const QString normale = QStringLiteral(" Calcolo Codice Fiscale ");
        // Rows give the box's answer, the message expected and the panel text. Only a correct
        // number changes the panel. A cancelled box shows nothing, and an empty, non-numeric or
        // short number each gets its own message.
        QTest::newRow("annullata") << false << ""
                                   << "" << normale;
        QTest::newRow("corretta") << true << "12345678903"
                                  << "Partita IVA formalmente corretta"
                                  << " Controllo Partita I.V.A. ";
        QTest::newRow("errata") << true << "12345678901"
                                << "Partita IVA non corretta" << normale;
        QTest::newRow("vuota") << true << ""
                               << "Nessuna Partita I.V.A. immessa!" << normale;
        QTest::newRow("blank") << true << "   "
                               << "La Partita I.V.A. deve essere numerica!" << normale;
        QTest::newRow("corta") << true << "1234567890"
                               << "La Partita I.V.A. deve essere di 11 caratteri!" << normale;
    }
    void partitaIVA()
    {
        QFETCH(bool, ok);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        QFETCH(QString, stato);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // No request record is needed here, so RispostaFissa gets only the answer.
        ImpostaRispostaInpBox(RispostaFissa(ok, valore));
        Controllo<QToolButton>(&w, "spbPartitaIVA")->click();
        ImpostaRispostaInpBox({});
        QCOMPARE(registro.messaggi.isEmpty(), messaggio.isEmpty());
        if (!messaggio.isEmpty())
            QCOMPARE(registro.messaggi[0].testo, messaggio);
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(), stato);
    }

    void preferenzeDopoIlCalcolo()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        bool risposto = false;
        // The handler works the preferences dialog: the colour chooser is replaced by one that
        // returns red, then Salva is pressed. reject runs only if Salva left the dialog open, so
        // the modal call always returns.
        RispondiAlModale<TfrmPreferenze>([&](TfrmPreferenze &preferenze) {
            preferenze.sceltaColore = [](const QColor &) { return QColor(Qt::red); };
            preferenze.btnCFColor->click();
            preferenze.btnSalva->click();
            risposto = true;
            if (preferenze.isVisible())
                preferenze.reject();
        });
        Controllo<QToolButton>(&w, "spbTip")->click();

        QVERIFY(risposto);
        // The colour is stored by name, both in the window's settings and in the saved
        // preferences, and the code field's text takes it on.
        QCOMPARE(w.Impostazioni().cfColor, QStringLiteral("clRed"));
        QCOMPARE(LeggiImpostazione(Impostazione::CFColor), QStringLiteral("clRed"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edmCodiceFiscale")->palette().color(QPalette::Text),
                 QColor(Qt::red));
        // The code on the card is repainted in the new colour.
        bool rosso = false;
        // An area 150 by 14 at the code's position is scanned for one exactly red pixel, and the
        // scan stops at the first one.
        for (int y = PosizioneCodice.y(); y < PosizioneCodice.y() + 14 && !rosso; ++y)
            for (int x = PosizioneCodice.x(); x < PosizioneCodice.x() + 150 && !rosso; ++x)
                rosso = QColor(w.Tesserino().pixel(x, y)) == QColor(Qt::red);
        QVERIFY(rosso);
        // The focus goes back to Continua once the dialog closes.
        QCOMPARE(w.focusWidget(), Controllo<QPushButton>(&w, "btnContinuaCalc"));
    }

    void preferenzeSenzaTesserinoInMostraNonDisegnanoDati()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // A check, then Continua: the code is typed again, the card is empty, while the hidden
        // fields still hold what the last check decoded.
        ControllaDalMenu(w, QStringLiteral("BNCLCU90E42A000R"));
        Controllo<QPushButton>(&w, "btnContinuaCont")->click();
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneCognome, 200));
        // Salva with nothing changed, with the same reject guard as above.
        RispondiAlModale<TfrmPreferenze>([&](TfrmPreferenze &preferenze) {
            preferenze.btnSalva->click();
            if (preferenze.isVisible())
                preferenze.reject();
        });
        Controllo<QToolButton>(&w, "spbPreferenze")->click();
        // Confirming the preferences paints no data of the earlier code on the empty card.
        for (QPoint posizione : {PosizioneCognome, PosizioneNome, PosizioneLuogo})
            QVERIFY(!ScrittoSulTesserino(w.Tesserino(), posizione, 150));
        // Narrower areas are used for the short values: province, date and sex.
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneProvincia, 20));
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneDataNascita, 60));
        QVERIFY(!ScrittoSulTesserino(w.Tesserino(), PosizioneSesso, 8));
    }

    void copiaIlCodice_data()
    {
        QTest::addColumn<QString>("msgAfterCopy");
        QTest::addColumn<bool>("messaggio");
        // Rows give the MsgAfterCopy setting, left unwritten when empty, and whether copying shows
        // a message: only "True", in any case, does.
        QTest::newRow("assente") << QString() << false;
        QTest::newRow("falso") << "False" << false;
        QTest::newRow("vero") << "True" << true;
        QTest::newRow("vero misto") << "tRuE" << true;
    }
    void copiaIlCodice()
    {
        QFETCH(QString, msgAfterCopy);
        QFETCH(bool, messaggio);
        // The window is destroyed before the setting is written and then built again, so the new
        // window starts with the setting in place.
        m_w.reset();
        if (!msgAfterCopy.isEmpty())
            ScriviImpostazione(Impostazione::MsgAfterCopy, msgAfterCopy);
        m_w = m_ambiente->Finestra();
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        Controllo<QToolButton>(&w, "spbCopia")->click();
        // The copied text is the plain sixteen characters followed by CR LF.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("RSSMRA80A01H501U\r\n"));
        QCOMPARE(registro.messaggi.size(), messaggio ? 1 : 0);
        if (messaggio) {
            QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Standard);
            QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Copia Codice Fiscale"));
            QCOMPARE(registro.messaggi[0].icona, QMessageBox::Information);
        }
    }

    void incollaRiempieIlCampo_data()
    {
        QTest::addColumn<QString>("appunti");
        QTest::newRow("una riga") << "BNCLCU90E42A000R\r\n";
        // Copied from a table cell or a mail: blanks and line breaks around the code.
        QTest::newRow("blank davanti") << " BNCLCU90E42A000R";
        QTest::newRow("a capo e tabulazione") << "\r\n\tBNCLCU90E42A000R \r\n";
    }
    void incollaRiempieIlCampo()
    {
        QFETCH(QString, appunti);
        TfrmMain &w = *m_w;
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        // Something is typed first, to show that pasting replaces the field's text rather than
        // adding to it.
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), "ABC");
        QGuiApplication::clipboard()->setText(appunti);
        auto *incolla = Controllo<QToolButton>(&w, "spbIncolla");
        QTRY_VERIFY_WITH_TIMEOUT(incolla->isEnabled(), 1000);
        incolla->click();
        // Blanks, tabs and line breaks around the code are dropped. The field displays the code
        // grouped 3, 3, 5 and 5, while its text is the plain code.
        QCOMPARE(w.TestoCodice(), QStringLiteral("BNCLCU90E42A000R"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edmCodiceFiscale")->displayText(),
                 QStringLiteral("BNC LCU 90E42 A000R"));
    }

    void copiaLImmagine()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        // The copied image is the whole card at the card's own size. With an image and no text on
        // the clipboard, the paste menu entry stays disabled.
        Controllo<QAction>(&w, "popCopiaImmagine")->trigger();
        const QImage immagine = QGuiApplication::clipboard()->image();
        QCOMPARE(immagine.size(), QSize(LarghezzaTesserino, AltezzaTesserino));
        QVERIFY(!Controllo<QAction>(&w, "mnuIncolla")->isEnabled());
        QVERIFY(registro.messaggi.isEmpty());
    }

    void stampa_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("memorizzato");
        // Rows give the box's answer for the print percentage, the message expected and the value
        // then stored as PercPrint. A valid percentage is stored even when no printer is found;
        // letters or nothing are refused and leave the value unset.
        QTest::newRow("annullata") << false << "120%"
                                   << ""
                                   << "";
        QTest::newRow("senza stampante") << true << "120%"
                                         << "Nessuna stampante installata!"
                                         << "120%";
        QTest::newRow("lettere") << true << "1A0"
                                 << "Percentuale di stampa non consentita."
                                 << "";
        QTest::newRow("vuota") << true << ""
                               << "Percentuale di stampa non consentita."
                               << "";
    }
    void stampa()
    {
        QFETCH(bool, ok);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        QFETCH(QString, memorizzato);
        m_w.reset();
        // The printer check is replaced before the window is rebuilt, so the new window finds no
        // printer installed.
        m_ambiente->ambiente.stampantiInstallate = [] { return false; };
        m_w = m_ambiente->Finestra();
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        DatiInpBox chiesto;
        ImpostaRispostaInpBox(RispostaFissa(ok, valore, &chiesto));
        Controllo<QAction>(&w, "mnuStampaCF")->trigger();
        // The answer is removed right after the print command, so it cannot answer later prompts.
        ImpostaRispostaInpBox({});
        QCOMPARE(chiesto.modo, ModoInpBox::Percentuale);
        QCOMPARE(registro.messaggi.isEmpty(), messaggio.isEmpty());
        if (!messaggio.isEmpty())
            QCOMPARE(registro.messaggi[0].testo, messaggio);
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), memorizzato);
        // The job panel shows its compute text again after the print command, whatever the
        // outcome.
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Calcolo Codice Fiscale "));
    }

    void rettangoloDiStampa_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("percentuale");
        QTest::addColumn<QSize>("atteso");
        // Rows give one resolution used for both axes, a percentage and the expected size. 50%
        // halves the 100% size. 360 dpi gives the same size as 600 dpi at 50%. 300 dpi at 150%,
        // 1521 by 972, is one and a half times 1014 by 648.
        QTest::newRow("600 dpi al 100%") << 600 << 100 << QSize(2028, 1296);
        QTest::newRow("600 dpi al 50%") << 600 << 50 << QSize(1014, 648);
        QTest::newRow("360 dpi come 288") << 360 << 100 << QSize(1014, 648);
        QTest::newRow("300 dpi al 150%") << 300 << 150 << QSize(1521, 972);
    }
    void rettangoloDiStampa()
    {
        QFETCH(int, dpi);
        QFETCH(int, percentuale);
        QFETCH(QSize, atteso);
        const QRect rettangolo = RettangoloStampa(dpi, dpi, percentuale);
        // The rectangle always starts at the origin.
        QCOMPARE(rettangolo.topLeft(), QPoint(0, 0));
        QCOMPARE(rettangolo.size(), atteso);
    }

    void messaggiDiValidita()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        ControllaDalMenu(w, QStringLiteral("BNCLCU90E42A000X"));
        // Clicking the invalid mark after a failed check shows an information message with the
        // warning title, and its text calls the code not valid.
        Controllo<QToolButton>(&w, "spbNonValido")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Avviso"));
        QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("Info"));
        QVERIFY(registro.messaggi[0].testo.contains(QStringLiteral("Codice Fiscale NON VALIDO.")));
    }

private:
    // Owns the test environment; the window is built from it and must be destroyed before it.
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    // Owns the window under test. Some tests destroy and rebuild it after changing the environment
    // or a setting.
    std::unique_ptr<TfrmMain> m_w;
};

// QTEST_MAIN builds the application and runs each private slot, with init before and cleanup after
// each one. The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
