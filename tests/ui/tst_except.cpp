// The exception report: texts by class, the report window, and exceptions thrown from
// event handlers reaching the report through the application object.

#include <new>
#include <stdexcept>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "Comando.h"
#include "Eccezioni.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UInpBox.h"
#include "modale_di_prova.h"

namespace prova {
// A std::runtime_error subclass inside a namespace, with the base constructors. It shows how a
// class the report does not know, qualified by a namespace, is named and shown.
class EFileNonApribile : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace prova

namespace {

// The request added to every unexpected-exception report: TestoSegnalazione followed directly by
// TestoContatto.
QString Richiesta()
{
    return QString::fromUtf8(TestoSegnalazione) + QString::fromUtf8(TestoContatto);
}

} // namespace

class TestExcept : public QObject
{
    Q_OBJECT

private slots:
    // The columns are class name, message and expected text. Only the exact names EMyException,
    // EConvertError, EDBEditError and EErroreImpostazioni get special texts; any other name, even
    // one a letter longer as in the last row, gets "class\nmessage\n\n" plus the request.
    void testoPerClasse_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("mostrato");
        // EMyException's message is shown unchanged.
        QTest::newRow("rifiuto") << "EMyException"
                                 << "Nessuna stampante installata!"
                                 << "Nessuna stampante installata!";
        // Conversion and input-mask errors hide their own message behind one fixed text.
        QTest::newRow("conversione") << "EConvertError"
                                     << "'12a' is not a valid integer"
                                     << "I dati inseriti non sono validi";
        QTest::newRow("maschera") << "EDBEditError"
                                  << "Invalid input value"
                                  << "I dati inseriti non sono validi";
        QTest::newRow("inatteso") << "EInOutError"
                                  << "File not found"
                                  << "EInOutError\nFile not found\n\n" + Richiesta();
        // A settings file that cannot be written is the user's to mend, not a fault to report.
        QTest::newRow("impostazioni")
            << "EErroreImpostazioni"
            << "Impossibile scrivere le impostazioni nel file \"/x/Velmora.ini\": accesso negato."
            << "Errore di input/output\nImpossibile scrivere le impostazioni nel file "
               "\"/x/Velmora.ini\": accesso negato.";
        QTest::newRow("nome simile") << "EMyExceptions"
                                     << "x"
                                     << "EMyExceptions\nx\n\n" + Richiesta();
    }

    void testoPerClasse()
    {
        QFETCH(QString, classe);
        QFETCH(QString, messaggio);
        QFETCH(QString, mostrato);
        // TestoEccezione works from the class name as a string, not from an exception object.
        QCOMPARE(TestoEccezione(classe, messaggio), mostrato);
    }

    void laRichiestaNominaUnIndirizzo()
    {
        // The request begins with this sentence, leading blank included; the contact part must
        // hold an '@'.
        QVERIFY(Richiesta().startsWith(
            QStringLiteral(" Prego segnalare errore di tipo Exception all'autore:")));
        QVERIFY(QString::fromUtf8(TestoContatto).contains(QLatin1Char('@')));
    }

    void nomiDiClasseLeggibili()
    {
        // The name is given as written in source, namespace and std:: prefix included, for the
        // program's classes and standard ones alike.
        QCOMPARE(NomeClasseEccezione(EMyException("x")), QStringLiteral("EMyException"));
        QCOMPARE(NomeClasseEccezione(EConvertError("x")), QStringLiteral("EConvertError"));
        QCOMPARE(NomeClasseEccezione(EDBEditError("x")), QStringLiteral("EDBEditError"));
        QCOMPARE(NomeClasseEccezione(std::runtime_error("x")),
                 QStringLiteral("std::runtime_error"));
        QCOMPARE(NomeClasseEccezione(std::bad_alloc()), QStringLiteral("std::bad_alloc"));
        QCOMPARE(NomeClasseEccezione(prova::EFileNonApribile("x")),
                 QStringLiteral("prova::EFileNonApribile"));
        // Through a reference to the base: the dynamic class counts.
        const std::exception &base = EMyException("y");
        QCOMPARE(NomeClasseEccezione(base), QStringLiteral("EMyException"));
    }

    void mostraEccezionePerClasse()
    {
        // With registro alive, each report is recorded and the test goes on without a window to
        // close.
        RegistroMessaggi registro;
        MostraEccezione(EMyException(QStringLiteral("Anno di emissione non valido")));
        MostraEccezione(EConvertError("'x' is not a valid integer value"));
        MostraEccezione(prova::EFileNonApribile("Impossibile aprire il file CFSTore.xde"));
        QCOMPARE(registro.messaggi.size(), 3);
        for (const MessaggioMostrato &m : registro.messaggi) {
            // All three go through the exception channel with the same title; only text and tipo
            // depend on the class.
            QCOMPARE(m.canale, CanaleMessaggio::Eccezione);
            QCOMPARE(m.titolo, QStringLiteral("Attenzione..."));
        }
        QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Anno di emissione non valido"));
        QCOMPARE(registro.messaggi[1].testo, QStringLiteral("I dati inseriti non sono validi"));
        QCOMPARE(
            registro.messaggi[2].testo,
            QStringLiteral("prova::EFileNonApribile\nImpossibile aprire il file CFSTore.xde\n\n") +
                Richiesta());
        // tipo holds the dynamic class name, even when the text already contains it.
        QCOMPARE(registro.messaggi[2].tipo, QStringLiteral("prova::EFileNonApribile"));
    }

    void finestraDelRifiuto()
    {
        // Prepara takes the class name, the message and a help context; a context of 0 keeps the
        // help button hidden.
        TfrmException finestra;
        finestra.Prepara(QStringLiteral("EMyException"),
                         QStringLiteral("Nessuna stampante installata!"), 0);
        QCOMPARE(finestra.windowTitle(), QStringLiteral("Attenzione..."));
        QCOMPARE(finestra.lblMessage->text(), QStringLiteral("Nessuna stampante installata!"));
        QVERIFY(finestra.btnHelpExcept->isHidden());
        // Width: the label, the picture and the margin; the OK button centred.
        QCOMPARE(finestra.width(), 212 + 32 + 45);
        QCOMPARE(finestra.btnOkExcept->x(), (finestra.width() - 68) / 2);
        QCOMPARE(finestra.btnOkExcept->size(), QSize(68, 24));
        // 72 is the OK button's y for a one-line message; the height test reaches the same 72 with
        // a 132-pixel window.
        QCOMPARE(finestra.btnOkExcept->y(), 72);
        QVERIFY(!finestra.imgWarning->pixmap().isNull());
    }

    void contestoDiAiuto()
    {
        int aperto = -1;
        // The hook stands in for opening the help and receives the context the help button passes.
        ImpostaApriGuidaContesto([&](int contesto) { aperto = contesto; });
        TfrmException finestra;
        finestra.Prepara(QStringLiteral("EMyException"), QStringLiteral("x"), 42);
        // show() is needed because isVisible holds only for a shown window, while isHidden above
        // holds without showing.
        finestra.show();
        QVERIFY(finestra.btnHelpExcept->isVisible());
        QVERIFY(finestra.btnHelpExcept->isEnabled());
        QTest::mouseClick(finestra.btnHelpExcept, Qt::LeftButton);
        QCOMPARE(aperto, 42);
        // The next report without a context hides the button again.
        finestra.Prepara(QStringLiteral("EMyException"), QStringLiteral("x"), 0);
        QVERIFY(!finestra.btnHelpExcept->isVisible());
        // Clearing the hook keeps the lambda, which refers to the local aperto, from being called
        // after this test.
        ImpostaApriGuidaContesto({});
    }

    void reportLungoSpingeGiuIPulsanti()
    {
        TfrmException finestra;
        finestra.Prepara(QStringLiteral("std::ios_base::failure"),
                         QStringLiteral("basic_ios::clear: iostream error"), 0);
        const QRect testo = finestra.lblMessage->geometry();
        // The label keeps its place and its 212-pixel width. Its height covers what word wrapping
        // needs at that width, and the OK button moves below it while staying inside the window.
        QCOMPARE(testo.topLeft(), QPoint(46, 14));
        QCOMPARE(testo.width(), 212);
        QVERIFY(testo.height() >= finestra.lblMessage->heightForWidth(212));
        QVERIFY(finestra.btnOkExcept->y() > testo.bottom());
        QVERIFY(finestra.btnOkExcept->geometry().bottom() < finestra.height());
        // The width stays 289 however long the text is; only the height grows.
        QCOMPARE(finestra.width(), 212 + 32 + 45);
    }

    void altezzaDataDalCalcolo()
    {
        // The compute command's refusals fix the report's height; the OK button then sits
        // 60 pixels above the bottom edge, for every later report too.
        TfrmException finestra;
        // The fixed height lasts across Prepara calls, so the second report keeps 200. Each OK y
        // is the height minus 60: 200 - 60 = 140 and 132 - 60 = 72.
        ImpostaAltezzaRapporto(200);
        finestra.Prepara(QStringLiteral("EMyException"), QStringLiteral("Il Nome contiene"), 0);
        QCOMPARE(finestra.height(), 200);
        QCOMPARE(finestra.btnOkExcept->y(), 140);
        finestra.Prepara(QStringLiteral("EMyException"), QStringLiteral("Data non valida"), 0);
        QCOMPARE(finestra.height(), 200);
        ImpostaAltezzaRapporto(132);
        finestra.Prepara(QStringLiteral("EMyException"), QStringLiteral("Data non valida"), 0);
        QCOMPARE(finestra.height(), 132);
        QCOMPARE(finestra.btnOkExcept->y(), 72);
        // A text taller than the fixed height still keeps the button below it.
        finestra.Prepara(QStringLiteral("EMyException"),
                         QString(QStringLiteral("riga\n")).repeated(12), 0);
        QVERIFY(finestra.btnOkExcept->y() > finestra.lblMessage->geometry().bottom());
        QVERIFY(finestra.btnOkExcept->geometry().bottom() < finestra.height());
        // Set back to 0 so the heights set here do not carry over into later tests.
        ImpostaAltezzaRapporto(0);
    }

    void fontDelleFinestreAlleMisureDelDisegno()
    {
        // Under the program's application object the window fonts keep their designed
        // sizes: the widest 11-digit VAT number fits its 76-pixel field whole.
        TfrmInpBox box;
        // DatiInpBoxPerModo fills the box for the VAT-number mode, with eleven 8s as its text.
        box.Imposta(DatiInpBoxPerModo(ModoInpBox::Iva, QStringLiteral("88888888888")));
        QLineEdit *campo = box.edtTesto;
        QCOMPARE(campo->width(), 76);
        // The text's advance must leave 8 pixels of the field free; on failure the message names
        // the font family actually used.
        QVERIFY2(campo->fontMetrics().horizontalAdvance(campo->text()) <= campo->width() - 8,
                 qPrintable(campo->font().family()));
    }

    void dialoghiDellaPiattaformaInItaliano()
    {
        // The platform's standard buttons (colour chooser, printer set-up) speak Italian.
        QDialogButtonBox pulsanti(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // remove('&') drops the mnemonic marker, so only the visible label is compared.
        QCOMPARE(pulsanti.button(QDialogButtonBox::Cancel)->text().remove('&'),
                 QStringLiteral("Annulla"));
    }

    void finestraVeraModale()
    {
        QString titolo;
        QString testo;
        // With no registro here, MostraEccezione opens the real report window. RispondiAlModale
        // hands it to this callback, which reads it and clicks OK, letting the call return.
        RispondiAlModale<TfrmException>([&](TfrmException &finestra) {
            titolo = finestra.windowTitle();
            testo = finestra.lblMessage->text();
            QTest::mouseClick(finestra.btnOkExcept, Qt::LeftButton);
        });
        MostraEccezione(EMyException(QStringLiteral("Nessuna stampante installata!")));
        QCOMPARE(titolo, QStringLiteral("Attenzione..."));
        QCOMPARE(testo, QStringLiteral("Nessuna stampante installata!"));
    }

    void eccezioneDaUnPulsanteVaAlReport()
    {
        RegistroMessaggi registro;
        QWidget finestra;
        // The buttons are children of finestra, which deletes them; they are moved 40 pixels apart
        // so each click lands on its own button.
        auto *rifiuta = new QPushButton(QStringLiteral("Rifiuta"), &finestra);
        auto *guasto = new QPushButton(QStringLiteral("Guasto"), &finestra);
        auto *estraneo = new QPushButton(QStringLiteral("Estraneo"), &finestra);
        auto *conta = new QPushButton(QStringLiteral("Conta"), &finestra);
        guasto->move(0, 40);
        estraneo->move(0, 80);
        conta->move(0, 120);
        int conteggio = 0;
        // Every command is connected through Comando: what it raises is reported at the
        // button, before it could reach Qt's own frames.
        QObject::connect(rifiuta, &QPushButton::clicked, Comando([] {
                             throw EMyException(
                                 QStringLiteral("Percentuale di stampa non consentita."));
                         }));
        QObject::connect(guasto, &QPushButton::clicked,
                         Comando([] { throw std::out_of_range("vector::_M_range_check"); }));
        // An int is not a std::exception; it is still reported, with tipo "int".
        QObject::connect(estraneo, &QPushButton::clicked, Comando([] { throw 42; }));
        QObject::connect(conta, &QPushButton::clicked, Comando([&] { ++conteggio; }));
        finestra.show();
        // The window must be exposed before the clicks, or the mouse events would not reach the
        // buttons.
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));

        // Throwing clicks alternate with counting ones, so conta's two increments show that
        // control came back after every report.
        QTest::mouseClick(rifiuta, Qt::LeftButton);
        QTest::mouseClick(conta, Qt::LeftButton);
        QTest::mouseClick(guasto, Qt::LeftButton);
        QTest::mouseClick(estraneo, Qt::LeftButton);
        QTest::mouseClick(conta, Qt::LeftButton);

        QCOMPARE(conteggio, 2); // the program goes on after every report
        QCOMPARE(registro.messaggi.size(), 3);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Percentuale di stampa non consentita."));
        QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("EMyException"));
        QCOMPARE(registro.messaggi[1].testo,
                 QStringLiteral("std::out_of_range\nvector::_M_range_check\n\n") + Richiesta());
        QCOMPARE(registro.messaggi[2].tipo, QStringLiteral("int"));
        // The button that threw is not left pressed.
        QVERIFY(!rifiuta->isDown());
    }

    void comandoRiportaESiFermaLi()
    {
        // A handler of a member function, with the signal's arguments or fewer.
        struct Gestore : QObject
        {
            int ricevuto = 0;
            void Conta(int n) { ricevuto += n; }
            void Rifiuta() { throw EMyException("Indicare il sesso"); }
            void Guasto(int) const { throw std::runtime_error("rotto"); }
        } gestore;
        RegistroMessaggi registro;
        // Comando also wraps an object and a member function; the call with 3 adds 3.
        Comando(&gestore, &Gestore::Conta)(3);
        QCOMPARE(gestore.ricevuto, 3);
        // The thrown exception does not leave the call: it is reported and the call returns
        // normally.
        QVERIFY_THROWS_NO_EXCEPTION(Comando(&gestore, &Gestore::Rifiuta)());
        // std::as_const makes the object const, so the const member Guasto is bound through a
        // const pointer.
        QVERIFY_THROWS_NO_EXCEPTION(Comando(&std::as_const(gestore), &Gestore::Guasto)(1));
        QCOMPARE(registro.messaggi.size(), 2);
        QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Indicare il sesso"));
        QCOMPARE(registro.messaggi[1].tipo, QStringLiteral("std::runtime_error"));

        // Connected to a signal that carries more than the handler takes.
        QTimer timer;
        QSpinBox campo;
        // All three handlers are connected with gestore as context; valueChanged carries the new
        // value.
        QObject::connect(&campo, &QSpinBox::valueChanged, &gestore,
                         Comando(&gestore, &Gestore::Conta));
        QObject::connect(&campo, &QSpinBox::valueChanged, &gestore,
                         Comando(&gestore, &Gestore::Rifiuta));
        QObject::connect(&campo, &QSpinBox::valueChanged, &gestore,
                         Comando([&](int n) { gestore.ricevuto += 10 * n; }));
        // Setting 2 emits valueChanged(2). Conta adds 2, Rifiuta ignores the argument and throws,
        // and the lambda adds 10 * 2: 3 + 2 + 20 = 25, and the refusal is the third message.
        campo.setValue(2);
        QCOMPARE(gestore.ricevuto, 3 + 2 + 20);
        QCOMPARE(registro.messaggi.size(), 3);
        QCOMPARE(registro.messaggi[2].testo, QStringLiteral("Indicare il sesso"));
    }

    void eccezioneNelCicloDegliEventi()
    {
        // A handler run by the event loop itself (a timer) throws; the real report opens,
        // is closed, and the loop carries on with the next event.
        QString testoReport;
        bool dopo = false;
        // This throw happens inside the event loop itself, not inside a Comando.
        QTimer::singleShot(0, [] { throw EConvertError("'abc' is not a valid integer value"); });
        // It fires while the report is open, reads the report's text and clicks OK to close it.
        QTimer::singleShot(20, [&] {
            if (auto *finestra = qobject_cast<TfrmException *>(QApplication::activeModalWidget())) {
                testoReport = finestra->lblMessage->text();
                finestra->btnOkExcept->click();
            }
        });
        // Scheduled after the close, it shows the loop kept running past the exception.
        QTimer::singleShot(40, [&] { dopo = true; });
        // QTRY_VERIFY spins the event loop until dopo is set or its timeout passes.
        QTRY_VERIFY(dopo);
        QCOMPARE(testoReport, QStringLiteral("I dati inseriti non sono validi"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void unReportAllaVolta()
    {
        // While the first report is open, a timer raises the same new error twice: it is
        // shown once, after the first report closes, never on top of it.
        QStringList visti;
        int lanciati = 0;
        QTimer sonda;
        // The probe looks at the active modal window every 5 ms.
        sonda.setInterval(5);
        connect(&sonda, &QTimer::timeout, this, [&] {
            auto *finestra = qobject_cast<TfrmException *>(QApplication::activeModalWidget());
            if (!finestra)
                return;
            const QString testo = finestra->lblMessage->text();
            // A text is recorded only when it differs from the last one recorded, so one open
            // window seen on several ticks counts once.
            if (visti.isEmpty() || visti.last() != testo) {
                visti << testo;
                // On first seeing "uno", two timers are queued, each throwing "due" while "uno" is
                // still open.
                if (testo == QStringLiteral("uno")) {
                    for (int i = 0; i < 2; ++i)
                        QTimer::singleShot(0, [&] {
                            ++lanciati;
                            throw EMyException("due");
                        });
                }
            }
            // "uno" is kept open until both timers have fired, so both throws happen while it is
            // on screen; any other report is closed at once.
            if (testo == QStringLiteral("uno") && lanciati < 2)
                return;
            finestra->btnOkExcept->click();
        });
        sonda.start();
        bool finito = false;
        QTimer::singleShot(0, [] { throw EMyException("uno"); });
        QTimer::singleShot(0, [&] { finito = true; });
        // Waits until the queued work is done, both throws have happened and no report is open;
        // visti must then hold "uno" and "due", once each and in that order.
        QTRY_VERIFY(finito && lanciati == 2 && !QApplication::activeModalWidget());
        QCOMPARE(visti, (QStringList{QStringLiteral("uno"), QStringLiteral("due")}));
    }
};

VELMORA_TEST_MAIN(TestExcept)

#include "tst_except.moc"
