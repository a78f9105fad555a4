// The preferences window: activation, the colour chooser with its refusal of white, Conferma
// with the width check of the user text, Annulla and the help button.

#include <QtTest>

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Colori.h"
#include "Impostazioni.h"
#include "Tesserino.h"
#include "UDialog.h"
#include "UPreferenze.h"
#include "tesserino_di_prova.h"

namespace {

// The warning is compared word for word, including its two leading newlines and its indentation.
const QString TestoBianco = QStringLiteral("\n\n     Il colore bianco non è consentito.");
// Also compared word for word, so the line breaks and leading blanks must match what the window
// reports.
const QString TestoTroppoLargo =
    QStringLiteral("\n  Il Testo inserito non può essere accettato\n"
                   "  perchè fuoriesce dalla superfice del Tesserino.");

// A complete, non-default set of settings. ScriviStoreIniziale writes it to the store, and the
// tests compare against it after cancelling or rejecting.
ImpostazioniInMemoria Iniziali()
{
    ImpostazioniInMemoria imp;
    imp.msgAfterCopy = QStringLiteral("False");
    imp.cfColor = QStringLiteral("clBlack");
    imp.altriDatiColor = QStringLiteral("clNavy");
    imp.userText = QStringLiteral("Vecchio testo");
    imp.userTextColor = QStringLiteral("clBlue");
    return imp;
}

// A panel shows its colour through the Window role of its palette.
QColor ColorePannello(const QFrame *pannello)
{
    return pannello->palette().color(QPalette::Window);
}

// The user text field shows its colour through the Text role, not as a background.
QColor ColoreCampo(const QLineEdit *campo)
{
    return campo->palette().color(QPalette::Text);
}

} // namespace

// init and cleanup give each test a new window, a new card and a settings file in a fresh
// temporary folder, so no store contents pass from one test to the next.
class TestPreferenze : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void attivazioneMessaggioDopoCopia_data();
    void attivazioneMessaggioDopoCopia();
    void attivazioneColoriETesto();
    void attivazioneColoriMancanti();
    void coloreScelto_data();
    void coloreScelto();
    void sceltaAnnullataNonCambiaNulla();
    void biancoRifiutato_data();
    void biancoRifiutato();
    void confermaScriveLoStoreEDisegna();
    void confermaSuUnaCartellaDiSolaLettura();
    void testoLargoQuantoIlLimiteAccettato();
    void testoTroppoLargoRifiutato();
    void testoVuotoPulisceLaBanda();
    void annullaNonScriveNulla_data();
    void annullaNonScriveNulla();
    void aiutoChiedeLArgomento();

private:
    // Opens the window on `impostazioni` as the main window would.
    void Apri(const ImpostazioniInMemoria &impostazioni);
    // Clicks `pulsante` and answers the colour chooser it opens with `colore` (or cancels it
    // when `colore` is invalid); returns the colour the chooser was preset to.
    QColor ScegliColore(QPushButton *pulsante, const QColor &colore);
    void ScriviStoreIniziale();

    // Holds the folder of the settings file. cleanup destroys it last, after the store has been
    // pointed away from it.
    std::unique_ptr<QTemporaryDir> m_cartella;
    std::unique_ptr<TfrmPreferenze> m_finestra;
    // The card the window draws into, passed to it by pointer in init. cleanup destroys the window
    // while this card still exists.
    StatoTesserino m_tesserino;
    // Text metrics for the Normale resolution. The width tests build their text from
    // larghezzaMassima, and the expected cards are drawn with these metrics.
    const MetricheTestoUtente m_metriche = MetricheTestoUtentePer(ClasseRisoluzione::Normale);
};

void TestPreferenze::init()
{
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    // The settings file is chosen before the window is created, so everything the window reads or
    // writes goes to this temporary file.
    ImpostaFileImpostazioni(m_cartella->filePath(QStringLiteral("Velmora.ini")));
    m_tesserino = StatoTesserino();
    m_finestra = std::make_unique<TfrmPreferenze>();
    // The callback supplies DatiRossi as the card data, which is what
    // confermaScriveLoStoreEDisegna draws into its expected image.
    m_finestra->ImpostaTesserino(
        &m_tesserino, [] { return DatiRossi(); }, m_metriche, ClasseRisoluzione::Normale);
}

void TestPreferenze::cleanup()
{
    // Order matters: the window goes first, then the store path is cleared, and only then is the
    // folder removed.
    m_finestra.reset();
    ImpostaFileImpostazioni(QString());
    m_cartella.reset();
}

void TestPreferenze::Apri(const ImpostazioniInMemoria &impostazioni)
{
    m_finestra->Imposta(impostazioni);
    m_finestra->show();
    // Waiting for exposure makes the later focus checks meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
}

QColor TestPreferenze::ScegliColore(QPushButton *pulsante, const QColor &colore)
{
    QColor preimpostato;
    bool risposto = false;
    // A zero-delay timer runs at the first event processing after the click, which happens inside
    // the chooser opened by that click. `risposto` shows whether the chooser was really on screen
    // at that moment.
    QTimer::singleShot(0, m_finestra.get(), [&] {
        QColorDialog *scelta = m_finestra->ColorDialog1;
        preimpostato = scelta->currentColor();
        risposto = scelta->isVisible();
        if (colore.isValid()) {
            scelta->setCurrentColor(colore);
            scelta->accept();
        } else {
            scelta->reject();
        }
    });
    QTest::mouseClick(pulsante, Qt::LeftButton);
    // Fails the test if the chooser never appeared, but still returns whatever colour was
    // captured.
    if (!risposto)
        QTest::qFail("the colour chooser was not open", __FILE__, __LINE__);
    return preimpostato;
}

// Writes each value of Iniziali, so tests that cancel or reject have a known store to compare
// with.
void TestPreferenze::ScriviStoreIniziale()
{
    const ImpostazioniInMemoria imp = Iniziali();
    ScriviImpostazione(Impostazione::MsgAfterCopy, imp.msgAfterCopy);
    ScriviImpostazione(Impostazione::CFColor, imp.cfColor);
    ScriviImpostazione(Impostazione::AltriDatiColor, imp.altriDatiColor);
    ScriviImpostazione(Impostazione::UserText, imp.userText);
    ScriviImpostazione(Impostazione::UserTextColor, imp.userTextColor);
}

// Only a case-insensitive "true" ticks the box; "1", "yes" and an empty value leave it unticked.
void TestPreferenze::attivazioneMessaggioDopoCopia_data()
{
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("spuntato");
    QTest::newRow("True") << QStringLiteral("True") << true;
    QTest::newRow("true") << QStringLiteral("true") << true;
    QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
    QTest::newRow("False") << QStringLiteral("False") << false;
    QTest::newRow("1") << QStringLiteral("1") << false;
    QTest::newRow("yes") << QStringLiteral("yes") << false;
    QTest::newRow("vuoto") << QString() << false;
}

void TestPreferenze::attivazioneMessaggioDopoCopia()
{
    QFETCH(QString, valore);
    QFETCH(bool, spuntato);
    ImpostazioniInMemoria imp = Iniziali();
    imp.msgAfterCopy = valore;
    Apri(imp);
    QCOMPARE(m_finestra->ckbMsgAfterCopy->isChecked(), spuntato);
}

// Colours are read either by name or as $00BBGGRR hex. $00FF8000 has blue FF, green 80 and red 00,
// so it becomes QColor(0, 0x80, 0xFF).
void TestPreferenze::attivazioneColoriETesto()
{
    ImpostazioniInMemoria imp = Iniziali();
    imp.cfColor = QStringLiteral("clRed");
    imp.altriDatiColor = QStringLiteral("$00FF8000");
    imp.userTextColor = QStringLiteral("clGreen");
    Apri(imp);
    QCOMPARE(ColorePannello(m_finestra->pnlCFColor), QColor(0xFF, 0, 0));
    QCOMPARE(ColorePannello(m_finestra->pnlAltriDatiColor), QColor(0, 0x80, 0xFF));
    QCOMPARE(ColoreCampo(m_finestra->edtUserText), QColor(0, 0x80, 0));
    QCOMPARE(m_finestra->edtUserText->text(), QStringLiteral("Vecchio testo"));
    QVERIFY(!m_finestra->edtUserText->hasSelectedText());
    QVERIFY(m_finestra->edtUserText->isEnabled());
    QVERIFY(m_finestra->btnUserTextColor->isEnabled());
    // When the window opens, the user text field has focus and none of its text is selected.
    QCOMPARE(m_finestra->focusWidget(), m_finestra->edtUserText);
}

// Empty settings fall back to black, black and blue, and Impostazioni reports these defaults back
// by name.
void TestPreferenze::attivazioneColoriMancanti()
{
    ImpostazioniInMemoria imp;
    Apri(imp);
    QCOMPARE(ColorePannello(m_finestra->pnlCFColor), QColor(Qt::black));
    QCOMPARE(ColorePannello(m_finestra->pnlAltriDatiColor), QColor(Qt::black));
    QCOMPARE(ColoreCampo(m_finestra->edtUserText), QColor(0, 0, 0xFF));
    QCOMPARE(m_finestra->Impostazioni().cfColor, QStringLiteral("clBlack"));
    QCOMPARE(m_finestra->Impostazioni().altriDatiColor, QStringLiteral("clBlack"));
    QCOMPARE(m_finestra->Impostazioni().userTextColor, QStringLiteral("clBlue"));
    QVERIFY(!m_finestra->ckbMsgAfterCopy->isChecked());
    QVERIFY(m_finestra->edtUserText->text().isEmpty());
}

void TestPreferenze::coloreScelto_data()
{
    // In every row, a colour with a name is stored by that name, and any other colour as
    // $00BBGGRR. For example, orange FF8000 is stored as $000080FF.
    QTest::addColumn<int>("pulsante"); // 0 code, 1 other data, 2 user text
    QTest::addColumn<QColor>("colore");
    QTest::addColumn<QString>("testo");
    const QColor quasiBianco(0xFF, 0xFF, 0xFE); // 0xFEFFFF
    for (int p = 0; p < 3; ++p) {
        QTest::addRow("%d blu", p) << p << QColor(0, 0, 0xFF) << QStringLiteral("clBlue");
        QTest::addRow("%d quasi bianco", p) << p << quasiBianco << QStringLiteral("$00FEFFFF");
        QTest::addRow("%d arancio", p) << p << QColor(0xFF, 0x80, 0) << QStringLiteral("$000080FF");
    }
}

void TestPreferenze::coloreScelto()
{
    QFETCH(int, pulsante);
    QFETCH(QColor, colore);
    QFETCH(QString, testo);
    ImpostazioniInMemoria imp = Iniziali();
    imp.cfColor = QStringLiteral("clRed");
    imp.altriDatiColor = QStringLiteral("clNavy");
    imp.userTextColor = QStringLiteral("clGreen");
    Apri(imp);
    QPushButton *const pulsanti[] = {m_finestra->btnCFColor, m_finestra->btnAltriDatiColor,
                                     m_finestra->btnUserTextColor};
    // The colours that clRed, clNavy and clGreen give, set just above; only the chosen button's
    // entry may change.
    const QColor attuali[] = {QColor(0xFF, 0, 0), QColor(0, 0, 0x80), QColor(0, 0x80, 0)};

    const QColor preimpostato = ScegliColore(pulsanti[pulsante], colore);
    // The chooser starts from the setting's current colour.
    QCOMPARE(preimpostato, attuali[pulsante]);

    const ImpostazioniInMemoria dopo = m_finestra->Impostazioni();
    const QString testi[] = {dopo.cfColor, dopo.altriDatiColor, dopo.userTextColor};
    const QColor mostrati[] = {ColorePannello(m_finestra->pnlCFColor),
                               ColorePannello(m_finestra->pnlAltriDatiColor),
                               ColoreCampo(m_finestra->edtUserText)};
    // Only the setting of the chosen button changes, and the other two keep what they showed.
    for (int i = 0; i < 3; ++i) {
        if (i == pulsante) {
            QCOMPARE(testi[i], testo);
            QCOMPARE(mostrati[i], colore);
        } else {
            QCOMPARE(mostrati[i], attuali[i]);
        }
    }
    // Nothing is written before Conferma.
    QVERIFY(LeggiImpostazione(Impostazione::CFColor).isEmpty());
    QVERIFY(LeggiImpostazione(Impostazione::AltriDatiColor).isEmpty());
    QVERIFY(LeggiImpostazione(Impostazione::UserTextColor).isEmpty());
}

void TestPreferenze::sceltaAnnullataNonCambiaNulla()
{
    Apri(Iniziali());
    RegistroMessaggi registro;
    // An invalid colour makes ScegliColore cancel the chooser, so the navy from Iniziali must
    // remain.
    ScegliColore(m_finestra->btnAltriDatiColor, QColor());
    QCOMPARE(ColorePannello(m_finestra->pnlAltriDatiColor), QColor(0, 0, 0x80));
    QCOMPARE(m_finestra->Impostazioni().altriDatiColor, QStringLiteral("clNavy"));
    QVERIFY(registro.messaggi.isEmpty());
}

void TestPreferenze::biancoRifiutato_data()
{
    QTest::addColumn<int>("pulsante");
    QTest::newRow("codice") << 0;
    QTest::newRow("altri dati") << 1;
    QTest::newRow("testo utente") << 2;
}

void TestPreferenze::biancoRifiutato()
{
    QFETCH(int, pulsante);
    Apri(Iniziali());
    QPushButton *const pulsanti[] = {m_finestra->btnCFColor, m_finestra->btnAltriDatiColor,
                                     m_finestra->btnUserTextColor};
    // The colours shown for Iniziali: clBlack, clNavy and clBlue.
    const QColor attuali[] = {QColor(Qt::black), QColor(0, 0, 0x80), QColor(0, 0, 0xFF)};
    RegistroMessaggi registro;
    ScegliColore(pulsanti[pulsante], QColor(Qt::white));

    // Choosing white raises exactly one warning, with the sad icon type, and leaves every colour
    // as it was.
    QCOMPARE(registro.messaggi.size(), 1);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Messaggio);
    QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Avviso"));
    QCOMPARE(registro.messaggi[0].testo, TestoBianco);
    QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("Triste"));

    const ImpostazioniInMemoria dopo = m_finestra->Impostazioni();
    QCOMPARE(dopo.cfColor, Iniziali().cfColor);
    QCOMPARE(dopo.altriDatiColor, Iniziali().altriDatiColor);
    QCOMPARE(dopo.userTextColor, Iniziali().userTextColor);
    QCOMPARE(ColorePannello(m_finestra->pnlCFColor), attuali[0]);
    QCOMPARE(ColorePannello(m_finestra->pnlAltriDatiColor), attuali[1]);
    QCOMPARE(ColoreCampo(m_finestra->edtUserText), attuali[2]);
    // The chooser is preset back to the current colour.
    QCOMPARE(m_finestra->ColorDialog1->currentColor(), attuali[pulsante]);
    // The refusal does not close the preferences window.
    QVERIFY(m_finestra->isVisible());
}

void TestPreferenze::confermaScriveLoStoreEDisegna()
{
    Apri(Iniziali());
    // Both spies are attached before any change, so every emission caused by the edits and by
    // Conferma is counted.
    QSignalSpy tesserinoCambiato(m_finestra.get(), &TfrmPreferenze::TesserinoCambiato);
    QSignalSpy coloreCodice(m_finestra.get(), &TfrmPreferenze::ColoreCodiceCambiato);
    ScegliColore(m_finestra->btnCFColor, QColor(0xFF, 0, 0));
    ScegliColore(m_finestra->btnUserTextColor, QColor(0x80, 0, 0x80));
    // This click ticks the box that Iniziali left unticked, so the store must then read "True".
    QTest::mouseClick(m_finestra->ckbMsgAfterCopy, Qt::LeftButton);
    m_finestra->edtUserText->clear();
    // The trailing blanks are trimmed on save, so the store holds "Studio Bianchi".
    QTest::keyClicks(m_finestra->edtUserText, QStringLiteral("Studio Bianchi   "));
    QTest::mouseClick(m_finestra->btnSalva, Qt::LeftButton);

    // Conferma accepts and hides the window once the store has been written.
    QCOMPARE(m_finestra->result(), int(QDialog::Accepted));
    QVERIFY(!m_finestra->isVisible());
    QCOMPARE(LeggiImpostazione(Impostazione::MsgAfterCopy), QStringLiteral("True"));
    QCOMPARE(LeggiImpostazione(Impostazione::CFColor), QStringLiteral("clRed"));
    // The other-data colour was not touched, so it keeps clNavy from Iniziali.
    QCOMPARE(LeggiImpostazione(Impostazione::AltriDatiColor), QStringLiteral("clNavy"));
    QCOMPARE(LeggiImpostazione(Impostazione::UserText), QStringLiteral("Studio Bianchi"));
    // QColor(0x80, 0, 0x80) has a name, so it is stored as clPurple rather than in hex.
    QCOMPARE(LeggiImpostazione(Impostazione::UserTextColor), QStringLiteral("clPurple"));
    const ImpostazioniInMemoria dopo = m_finestra->Impostazioni();
    QCOMPARE(dopo.msgAfterCopy, QStringLiteral("True"));
    QCOMPARE(dopo.userText, QStringLiteral("Studio Bianchi"));
    QCOMPARE(dopo.cfColor, QStringLiteral("clRed"));

    // The card shows the user text and the data in the confirmed colours.
    QImage atteso = TesserinoVuoto();
    // The expected card draws the user text first and then the data, in the colours just
    // confirmed, with clNavy still used for the other data.
    DisegnaTestoUtente(atteso, QStringLiteral("Studio Bianchi"), QColor(0x80, 0, 0x80), m_metriche,
                       ClasseRisoluzione::Normale);
    DisegnaDatiTesserino(atteso, DatiRossi(), QColor(0xFF, 0, 0), QColor(0, 0, 0x80),
                         ClasseRisoluzione::Normale);
    QCOMPARE(m_tesserino.Immagine(), atteso);
    // The card signal may fire more than once; only the code colour signal has an exact count.
    QVERIFY(tesserinoCambiato.count() >= 1);
    QCOMPARE(coloreCodice.count(), 1);
    QCOMPARE(coloreCodice.at(0).at(0).value<QColor>(), QColor(0xFF, 0, 0));
}

void TestPreferenze::confermaSuUnaCartellaDiSolaLettura()
{
    // The store's folder is read-only for everyone: Conferma reports an input/output error
    // naming the file, right at the button, and the window stays open with its values.
    const QString cartella = m_cartella->filePath(QStringLiteral("sola"));
    // The settings file is moved into a subfolder whose write permission is then removed.
    QVERIFY(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/Velmora.ini");
    ImpostaFileImpostazioni(file);
    QVERIFY(QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    RegistroMessaggi registro;
    Apri(Iniziali());
    QTest::mouseClick(m_finestra->btnSalva, Qt::LeftButton);
    // Write permission is given back before any check, so a check that fails and returns early
    // cannot leave a folder that QTemporaryDir is unable to delete.
    QFile::setPermissions(cartella,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(registro.messaggi.size(), 1);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
    QCOMPARE(registro.messaggi[0].testo,
             QStringLiteral("Errore di input/output\nImpossibile scrivere le impostazioni nel "
                            "file \"%1\": accesso negato alla cartella.")
                 .arg(file));
    QVERIFY(m_finestra->isVisible());
    // The button must not be left shown as pressed after the error.
    QVERIFY(!m_finestra->btnSalva->isDown());
    QVERIFY(!QFile::exists(file));
}

void TestPreferenze::testoLargoQuantoIlLimiteAccettato()
{
    Apri(Iniziali());
    // TestoLargo builds a text exactly at the width limit, as checked next. With two trailing
    // blanks it is still accepted, so the limit itself is allowed.
    const QString testo = TestoLargo(m_metriche.larghezzaMassima, m_metriche);
    QCOMPARE(LarghezzaTestoUtente(testo, m_metriche), m_metriche.larghezzaMassima);
    RegistroMessaggi registro;
    m_finestra->edtUserText->setText(testo + QStringLiteral("  "));
    QTest::mouseClick(m_finestra->btnSalva, Qt::LeftButton);
    QVERIFY(registro.messaggi.isEmpty());
    QCOMPARE(m_finestra->result(), int(QDialog::Accepted));
    QCOMPARE(LeggiImpostazione(Impostazione::UserText), testo);
}

void TestPreferenze::testoTroppoLargoRifiutato()
{
    ScriviStoreIniziale();
    QImage precedente = TesserinoVuoto();
    DisegnaTestoUtente(precedente, Iniziali().userText, QColor(0, 0, 0xFF), m_metriche,
                       ClasseRisoluzione::Normale);
    // The card is drawn with the old text, so the rejected save can be shown to leave its band
    // unchanged.
    m_tesserino.DisegnaTestoUtente(Iniziali().userText, QColor(0, 0, 0xFF), m_metriche,
                                   ClasseRisoluzione::Normale);
    Apri(Iniziali());
    // The colour change is made before the rejected save, and the store still ends up with clRed,
    // so the colour is saved even though the text is refused.
    ScegliColore(m_finestra->btnUserTextColor, QColor(0xFF, 0, 0));
    const QString testo = TestoLargo(m_metriche.larghezzaMassima + 1, m_metriche);
    // A non-empty text makes sure the limit plus one is really exceeded.
    QVERIFY(!testo.isEmpty());
    m_finestra->edtUserText->setText(testo);
    RegistroMessaggi registro;
    QTest::mouseClick(m_finestra->btnSalva, Qt::LeftButton);

    QCOMPARE(registro.messaggi.size(), 1);
    QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Messaggio);
    QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Attenzione"));
    QCOMPARE(registro.messaggi[0].testo, TestoTroppoLargo);
    QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("Triste"));
    // The window stays open with the focus in the field and nothing selected.
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(m_finestra->focusWidget(), m_finestra->edtUserText);
    QVERIFY(!m_finestra->edtUserText->hasSelectedText());
    // The old text stays in memory, in the store and on the card; its new colour is kept.
    QCOMPARE(m_finestra->Impostazioni().userText, Iniziali().userText);
    QCOMPARE(LeggiImpostazione(Impostazione::UserText), Iniziali().userText);
    QCOMPARE(LeggiImpostazione(Impostazione::UserTextColor), QStringLiteral("clRed"));
    QCOMPARE(m_finestra->Impostazioni().userTextColor, QStringLiteral("clRed"));
    // Only the user text band is compared: it starts at PosizioneTestoUtente, is 12 pixels high
    // and is LarghezzaTesserino minus 56 pixels wide.
    const QRect banda(PosizioneTestoUtente, QSize(LarghezzaTesserino - 56, 12));
    QCOMPARE(m_tesserino.Immagine().copy(banda), precedente.copy(banda));
}

void TestPreferenze::testoVuotoPulisceLaBanda()
{
    ScriviStoreIniziale();
    m_tesserino.DisegnaTestoUtente(Iniziali().userText, QColor(0, 0, 0xFF), m_metriche,
                                   ClasseRisoluzione::Normale);
    Apri(Iniziali());
    // A text made only of blanks is saved as empty, kept in memory as one blank, and clears the
    // band on the card.
    m_finestra->edtUserText->setText(QStringLiteral("    "));
    QTest::mouseClick(m_finestra->btnSalva, Qt::LeftButton);
    QCOMPARE(m_finestra->result(), int(QDialog::Accepted));
    // The store keeps the empty text; memory holds a single blank.
    QCOMPARE(LeggiImpostazione(Impostazione::UserText), QString());
    QCOMPARE(m_finestra->Impostazioni().userText, QStringLiteral(" "));
    const QRect banda(PosizioneTestoUtente, QSize(LarghezzaTesserino - 56, 12));
    QCOMPARE(m_tesserino.Immagine().copy(banda), TesserinoVuoto().copy(banda));
}

void TestPreferenze::annullaNonScriveNulla_data()
{
    QTest::addColumn<bool>("conEsc");
    QTest::newRow("Annulla") << false;
    QTest::newRow("Esc") << true;
}

void TestPreferenze::annullaNonScriveNulla()
{
    QFETCH(bool, conEsc);
    ScriviStoreIniziale();
    // A byte copy of the store taken before the edits; a cancel must leave the file byte for byte
    // the same.
    QFile file(FileImpostazioni());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray storePrima = file.readAll();
    file.close();
    const QImage cartaPrima = m_tesserino.Immagine();

    Apri(Iniziali());
    // Every value is changed before cancelling, so any value written early would show up in the
    // checks below.
    ScegliColore(m_finestra->btnCFColor, QColor(0xFF, 0, 0));
    ScegliColore(m_finestra->btnAltriDatiColor, QColor(0, 0xFF, 0));
    ScegliColore(m_finestra->btnUserTextColor, QColor(0xFF, 0xFF, 0));
    QTest::mouseClick(m_finestra->ckbMsgAfterCopy, Qt::LeftButton);
    m_finestra->edtUserText->setText(QStringLiteral("Nuovo"));
    if (conEsc)
        QTest::keyClick(m_finestra.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(m_finestra->btnAnnulla, Qt::LeftButton);

    // Annulla and Esc both reject, hide the window, and leave the store, the card and the
    // in-memory settings untouched.
    QCOMPARE(m_finestra->result(), int(QDialog::Rejected));
    QVERIFY(!m_finestra->isVisible());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), storePrima);
    file.close();
    QCOMPARE(m_tesserino.Immagine(), cartaPrima);
    const ImpostazioniInMemoria dopo = m_finestra->Impostazioni();
    QCOMPARE(dopo.cfColor, Iniziali().cfColor);
    QCOMPARE(dopo.altriDatiColor, Iniziali().altriDatiColor);
    QCOMPARE(dopo.userTextColor, Iniziali().userTextColor);
    QCOMPARE(dopo.msgAfterCopy, Iniziali().msgAfterCopy);
    QCOMPARE(dopo.userText, Iniziali().userText);

    // Reopened, the window shows the old colours.
    m_finestra->show();
    // Shown again without calling Imposta, the window must go back to the colours it had before
    // the cancelled edits.
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
    QCOMPARE(ColorePannello(m_finestra->pnlCFColor), QColor(Qt::black));
    QCOMPARE(ColorePannello(m_finestra->pnlAltriDatiColor), QColor(0, 0, 0x80));
    QCOMPARE(ColoreCampo(m_finestra->edtUserText), QColor(0, 0, 0xFF));
    QVERIFY(!m_finestra->ckbMsgAfterCopy->isChecked());
    QCOMPARE(m_finestra->edtUserText->text(), Iniziali().userText);
}

void TestPreferenze::aiutoChiedeLArgomento()
{
    Apri(Iniziali());
    QSignalSpy aiuto(m_finestra.get(), &TfrmPreferenze::AiutoRichiesto);
    // The help button only emits the PREFERENZE topic and leaves the window open.
    QTest::mouseClick(m_finestra->BitBtn2, Qt::LeftButton);
    QCOMPARE(aiuto.count(), 1);
    QCOMPARE(aiuto.at(0).at(0).toString(), QStringLiteral("PREFERENZE"));
    QVERIFY(m_finestra->isVisible());
}

// QTEST_MAIN builds the application object and runs each private slot, with init and cleanup
// around every test.
QTEST_MAIN(TestPreferenze)
#include "tst_preferenze.moc"
