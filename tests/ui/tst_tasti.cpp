// The keys that work alike in every window: the accelerator shared by a button and a menu,
// Return on a focused button of every dialog, F1 in the dialogs.

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "Tasti.h"
#include "UCorrispondenza.h"
#include "UDettagli.h"
#include "UDialog.h"
#include "UElenco.h"
#include "UExcept.h"
#include "UHelp.h"
#include "UInpBox.h"
#include "UOmocodia.h"
#include "UPreferenze.h"
#include "UStore.h"
#include "modale_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// Every button of the window, its clicks counted, its commands cut off so that a press
// changes nothing but the count.
struct Pulsanti
{
    // Every receiver of clicked is disconnected before the spy connects, so pressing a button runs
    // none of its commands while the spy still records each emission. Only buttons that are
    // children of the window when this runs are covered.
    explicit Pulsanti(QWidget *finestra)
    {
        for (QAbstractButton *p : finestra->findChildren<QAbstractButton *>()) {
            QObject::disconnect(p, &QAbstractButton::clicked, nullptr, nullptr);
            spie.emplace_back(p, std::make_unique<QSignalSpy>(p, &QAbstractButton::clicked));
        }
    }
    // The names of the buttons clicked so far.
    QStringList Cliccati() const
    {
        // Each button's name appears once per recorded click, in the order of spie, so two clicks
        // on one button give its name twice.
        QStringList nomi;
        for (const auto &[pulsante, spia] : spie)
            for (int i = 0; i < spia->count(); ++i)
                nomi << pulsante->objectName();
        return nomi;
    }
    // QSignalSpy is a QObject and cannot be copied, so each spy sits behind a unique_ptr in the
    // vector; the button pointers are not owned.
    std::vector<std::pair<QAbstractButton *, std::unique_ptr<QSignalSpy>>> spie;
};

// A dialog is dismissed with reject(), which also ends a modal loop with a Rejected result; any
// other window is just closed.
void Chiudi(QWidget *finestra)
{
    if (auto *dialogo = qobject_cast<QDialog *>(finestra))
        dialogo->reject();
    else
        finestra->close();
}

} // namespace

class TestTasti : public QObject
{
    Q_OBJECT

private slots:
    // Each test function starts from a fresh environment and main window. The help folder is set
    // to the source tree's help directory before the window is taken, so F1 finds its pages there.
    void init()
    {
        m_ambiente = std::make_unique<AmbienteDiProva>();
        m_ambiente->ambiente.cartellaHelp =
            QStringLiteral(VELMORA_SOURCE_DIR) + QStringLiteral("/help");
        m_w = m_ambiente->Finestra();
    }
    // The window is released before the environment that produced it, the reverse of the order in
    // init().
    void cleanup()
    {
        m_w.reset();
        m_ambiente.reset();
    }

    void acceleratori_data()
    {
        // When true, the row runs a calculation first, so the key is pressed in the result state
        // rather than the calculation state.
        QTest::addColumn<bool>("risultato"); // a computed code on show
        QTest::addColumn<int>("lettera");
        QTest::addColumn<QString>("pulsante"); // the button pressed, or none
        QTest::addColumn<QString>("menu");     // the menu opened, or none
        // The hidden "&Archivio" menu takes no letter: the visible button has it.
        QTest::newRow("Alt+A, calcolo") << false << int(Qt::Key_A) << "btnVedi"
                                        << "";
        // With the button hidden too, the letter does nothing.
        QTest::newRow("Alt+A, risultato") << true << int(Qt::Key_A) << ""
                                          << "";
        // "&Omocodia" and "&Opzioni": the button on show wins...
        QTest::newRow("Alt+O, risultato") << true << int(Qt::Key_O) << "btnOmocodia"
                                          << "";
        // ...and the menu keeps its letter while the button is hidden.
        QTest::newRow("Alt+O, calcolo") << false << int(Qt::Key_O) << ""
                                        << "mnuOpzioni";
        // No button takes P here, so the letter falls to the menu and the row expects that menu
        // open and no click.
        QTest::newRow("Alt+P, calcolo") << false << int(Qt::Key_P) << ""
                                        << "mnuPartitaIVA";
        QTest::newRow("Alt+C, calcolo") << false << int(Qt::Key_C) << "btnCalcola"
                                        << "";
        QTest::newRow("Alt+N, risultato") << true << int(Qt::Key_N) << "btnContinuaCalc"
                                          << "";
    }
    void acceleratori()
    {
        QFETCH(bool, risultato);
        QFETCH(int, lettera);
        QFETCH(QString, pulsante);
        QFETCH(QString, menu);
        TfrmMain &w = *m_w;
        // The QCOMPARE right after confirms the state was reached, so a row fails on a wrong state
        // rather than on the key.
        if (risultato)
            CalcolaRossi(w);
        QCOMPARE(w.StatoCorrente(),
                 risultato ? TfrmMain::Stato::RisultatoCalcolo : TfrmMain::Stato::Calcolo);
        // Built after the state change, so it watches the buttons as they are now and a press only
        // adds to its counts.
        Pulsanti pulsanti(&w);
        // No row may trigger this action, including the one where btnVedi takes Alt+A.
        QSignalSpy vedi(Controllo<QAction>(&w, "mnuVedi"), &QAction::triggered);
        QTest::keyClick(&w, Qt::Key(lettera), Qt::AltModifier);
        // A button pressed by its letter may show its press for a moment first.
        QTest::qWait(250);

        // An empty expected name means no button at all may have been clicked; a button clicked
        // twice would list its name twice and fail too.
        QCOMPARE(pulsanti.Cliccati(), pulsante.isEmpty() ? QStringList() : QStringList{pulsante});
        QCOMPARE(vedi.count(), 0);
        // An opened menu shows up as the active popup. Its object name is compared, or an empty
        // string when none is open, and it is closed so no popup stays open afterwards.
        auto *aperto = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(aperto ? aperto->objectName() : QString(), menu);
        if (aperto)
            aperto->close();
    }

    // Return on the focused button presses it, once, in every dialog of the program,
    // whether or not the button is the dialog's default one.
    void invioPremeIlPulsanteConIlFuoco()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        // The windows created on first use.
        w.Store();
        // The handler that rejects the preferences dialog is set up before the action that opens
        // it is triggered.
        RispondiAlModale<TfrmPreferenze>([](TfrmPreferenze &p) { p.reject(); });
        Controllo<QAction>(&w, "mnuPreferenze")->trigger();

        // findChildren collects only the dialogs owned by the main window; the others are built
        // here as standalone objects and appended to the same list.
        QList<QDialog *> dialoghi = w.findChildren<QDialog *>();
        TfrmInpBox inpBox;
        TfrmMsgDlg messaggio;
        messaggio.Prepara(QStringLiteral("Velmora - Avviso"), QStringLiteral("Testo"),
                          QStringLiteral("Info"));
        TfrmException eccezione;
        eccezione.Prepara(QStringLiteral("EMyException"), QStringLiteral("Testo"), 1);
        // The message box goes through the same Return check but is not in the list of required
        // classes below.
        QMessageBox domanda(QMessageBox::Question, QStringLiteral("Velmora - Eliminazione"),
                            QStringLiteral("Eliminare?"), QMessageBox::Yes | QMessageBox::No);
        TfrmCorrispondenza corrispondenza(w.Tabelle());
        TfrmElenco elenco(w.Tabelle());
        dialoghi << &inpBox << &messaggio << &eccezione << &domanda << &corrispondenza << &elenco;
        QStringList classi;
        for (QDialog *d : dialoghi)
            classi << QLatin1String(d->metaObject()->className());
        // Every listed class must be among the dialogs; the failure message names the missing one.
        for (const char *attesa :
             {"TfrmStore", "TfrmPreferenze", "TfrmOmocodia", "TfrmDettagli", "TfrmAbout",
              "TfrmInpBox", "TfrmMsgDlg", "TfrmException", "TfrmCorrispondenza", "TfrmElenco"})
            QVERIFY2(classi.contains(QLatin1String(attesa)), attesa);

        for (QDialog *dialogo : dialoghi) {
            const QString classe = QLatin1String(dialogo->metaObject()->className());
            // Focus and key handling need an active window, so each dialog is shown, activated and
            // waited on before any key.
            dialogo->show();
            QApplication::setActiveWindow(dialogo);
            QVERIFY(QTest::qWaitForWindowActive(dialogo));
            Pulsanti pulsanti(dialogo);
            int premuti = 0;
            for (const auto &[pulsante, spia] : pulsanti.spie) {
                auto *spinta = qobject_cast<QPushButton *>(pulsante);
                // Only push buttons that are visible, enabled and able to take focus are pressed;
                // check boxes, tool buttons and the like are skipped.
                if (!spinta || !spinta->isVisible() || !spinta->isEnabled() ||
                    spinta->focusPolicy() == Qt::NoFocus)
                    continue;
                // Both the main Return key and the keypad Enter are tried, the latter carrying
                // KeypadModifier as a real keypad key does.
                for (Qt::Key tasto : {Qt::Key_Return, Qt::Key_Enter}) {
                    // Focus is set again for each key because a press may move it, and the
                    // QCOMPARE makes sure the button really holds focus before the key is sent.
                    spinta->setFocus(Qt::TabFocusReason);
                    QCOMPARE(QApplication::focusWidget(), spinta);
                    // The spy is cleared so only this key's clicks count: no click, or a second
                    // one, fails, and the message gives the class, the button (its name, or its
                    // text when unnamed) and the count.
                    spia->clear();
                    QTest::keyClick(spinta, tasto,
                                    tasto == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                    QVERIFY2(spia->count() == 1,
                             qPrintable(QStringLiteral("%1 %2: %3 clicks")
                                            .arg(classe, spinta->objectName().isEmpty()
                                                             ? spinta->text()
                                                             : spinta->objectName())
                                            .arg(spia->count())));
                }
                ++premuti;
            }
            // A dialog with no pressable button would pass without checking anything, so at least
            // one press is required per dialog.
            QVERIFY2(premuti > 0, qPrintable(classe));
            // Each dialog is dismissed before the next is shown, so only one is active at a time.
            Chiudi(dialogo);
        }
    }

    void f1ApreLAiuto_data()
    {
        QTest::addColumn<QString>("finestra");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("omocodia") << "TfrmOmocodia"
                                  << "omocodia.html";
        QTest::newRow("preferenze") << "TfrmPreferenze"
                                    << "preferenze.html";
        // No Help button: the contents.
        QTest::newRow("archivio") << "TfrmStore"
                                  << "indice.html";
        QTest::newRow("dettagli") << "TfrmDettagli"
                                  << "indice.html";
    }
    void f1ApreLAiuto()
    {
        QFETCH(QString, finestra);
        QFETCH(QString, pagina);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        w.Store();
        RispondiAlModale<TfrmPreferenze>([](TfrmPreferenze &p) { p.reject(); });
        Controllo<QAction>(&w, "mnuPreferenze")->trigger();
        QDialog *dialogo = nullptr;
        // The last dialog whose class name matches the row is used; none at all fails the QVERIFY.
        for (QDialog *d : w.findChildren<QDialog *>())
            if (QLatin1String(d->metaObject()->className()) == finestra)
                dialogo = d;
        QVERIFY(dialogo);
        dialogo->show();
        QApplication::setActiveWindow(dialogo);
        QVERIFY(QTest::qWaitForWindowActive(dialogo));
        // F1 goes to the focused widget, falling back to the dialog itself when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialogo,
                        Qt::Key_F1);
        // A help window must exist, show the row's page, and the message log must have stayed
        // empty.
        QVERIFY(w.FinestraHelp());
        QCOMPARE(w.FinestraHelp()->PaginaCorrente(), pagina);
        QVERIFY(registro.messaggi.isEmpty());
        w.FinestraHelp()->close();
        Chiudi(dialogo);
    }

private:
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    std::unique_ptr<TfrmMain> m_w;
};

QTEST_MAIN(TestTasti)
#include "tst_tasti.moc"
