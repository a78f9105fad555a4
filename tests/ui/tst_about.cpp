// The about window: its controls and placement, the credits rising through the panel with
// the second copy entering at row 62, Play and Pause, the timer period asked of the main
// window, the link colours under the mouse and the addresses the links open.

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "UAbout.h"
#include "UExcept.h"
#include "indirizzi_di_prova.h"

namespace {

// Bottom edge of a memo in the panel's coordinates: with y 120 and height 330, 450.
int Fondo(const QWidget *memo)
{
    return memo->y() + memo->height();
}

// The main window's side: a timer whose period the about window reads and sets.
struct TimerPrincipale
{
    int periodo = 300;
    // Every period the about window sets, in the order asked, so a test can count and check each
    // request.
    QList<int> richieste;
    // Hands the about window a getter and a setter that capture this struct, so the struct must
    // outlive every use the window makes of them.
    void Collega(TfrmAbout &about)
    {
        about.ImpostaPeriodoTimer([this] { return periodo; },
                                  [this](int ms) {
                                      periodo = ms;
                                      richieste << ms;
                                  });
    }
};

// Opens `about` modally beside `principale`, runs `prova` inside, then closes it with
// "&Chiudi".
void ApriEProva(TfrmAbout &about, QWidget &principale, const std::function<void()> &prova)
{
    // Becomes true only after `prova` has run inside the modal loop. If Mostra returns without
    // reaching it, the check after Mostra fails.
    bool eseguita = false;
    // A zero-delay timer fires only once Mostra's event loop runs. Capturing by reference holds
    // because Mostra blocks until the window closes.
    QTimer::singleShot(0, [&] {
        // A failed QVERIFY here returns from the lambda alone, so `eseguita` stays false.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        prova();
        eseguita = true;
        // Clicking "&Chiudi" ends the modal loop, so Mostra returns.
        about.btnChiudi->click();
    });
    about.Mostra(&principale);
    QVERIFY(eseguita);
}

// The mouse moving over a control, as the window system delivers it.
void MuoviSu(QWidget *controllo)
{
    // (3,3) lies inside each control the tests move over.
    const QPointF punto(3, 3);
    // The global position comes from the same point, so the control sees matching local and global
    // coordinates.
    QMouseEvent movimento(QEvent::MouseMove, punto, controllo->mapToGlobal(punto), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so a colour check on the next line already sees the effect.
    QApplication::sendEvent(controllo, &movimento);
}

// Exact red text, which is the colour of a link under the mouse.
bool Rossa(const QLabel *etichetta)
{
    return etichetta->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}
// Exact navy (0,0,128) text, which is the colour of a link at rest.
bool Navy(const QLabel *etichetta)
{
    return etichetta->palette().color(QPalette::WindowText) == QColor(0, 0, 128);
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    // Checks sizes, places, texts and colours of a window that is never shown.
    void controlliAlLoroPosto()
    {
        TfrmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Velmora Info..."));
        QCOMPARE(about.size(), QSize(357, 357));
        QCOMPARE(about.pnlScroll->geometry(), QRect(4, 4, 348, 116));
        // The height of 330 is the figure the scrolling trace below counts with.
        QCOMPARE(about.mem1About->size(), QSize(327, 330));
        QCOMPARE(about.mem2About->size(), about.mem1About->size());
        QCOMPARE(about.mem2About->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(about.mem1About->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(about.spbPlay->pos(), QPoint(330, 123));
        QCOMPARE(about.spbPause->pos(), QPoint(305, 123));
        QCOMPARE(about.spbPlay->toolTip(), QStringLiteral("Play"));
        QCOMPARE(about.spbPause->toolTip(), QStringLiteral("Pausa"));
        QCOMPARE(about.Label4->text(), QStringLiteral("Velmora 5.00 è un prodotto:"));
        QCOMPARE(about.imgWebSite->size(), QSize(88, 31));
        QCOMPARE(about.lblWebSite->text(), QStringLiteral("Velmora Web Site"));
        QCOMPARE(about.lblMailingListIscr->text(),
                 QStringLiteral("Velmora Mailing List  - Iscrizione"));
        QCOMPARE(about.lblMailingListCanc->text(),
                 QStringLiteral("Velmora Mailing List - Cancellazione"));
        QCOMPARE(about.lblMailTo->text(), QStringLiteral("Invia un messaggio"));
        QCOMPARE(about.btnChiudi->text(), QStringLiteral("&Chiudi"));
        QVERIFY(about.Label5->text().contains(QStringLiteral("Dezeriredudi")));
        QCOMPARE(about.imgWebSite->toolTip(), QStringLiteral("https://velmora.it/"));
        QCOMPARE(about.lblMailTo->toolTip(), QStringLiteral("info@velmora.it"));
        QCOMPARE(about.lblWebSite->font().pointSize(), 8);

        const QString crediti = about.mem1About->toPlainText();
        for (const char *parte :
             {"soppressi", "stati esteri", "CC BY 4.0", "Guida", "...thanks for using Velmora..."})
            QVERIFY2(crediti.contains(QLatin1String(parte)), parte);
        // The credits fill the memo without running past it.
        QVERIFY(about.mem1About->document()->size().height() <= 330);
    }

    // The trace: mem1 starts at 120, just under the panel, and mem2 parks at 900. Each Scorri
    // lifts the visible copy by one row. Bringing mem1's bottom from 450 down to 62 takes 388
    // steps, which leaves mem1 at y -268 and mem2 still at 512.
    void icreditiSalgonoEilSecondoEntraAllaRiga62()
    {
        QWidget principale;
        principale.setGeometry(120, 80, 487, 329);
        TfrmAbout about;
        TimerPrincipale timer;
        timer.Collega(about);
        ApriEProva(about, principale, [&] {
            QCOMPARE(about.pos(), principale.pos() + QPoint(59, 0));
            // The period stays at the minimum while the window is open.
            QCOMPARE(timer.periodo, TfrmAbout::PeriodoMinimo);
            QCOMPARE(about.mem2About->toPlainText(), about.mem1About->toPlainText());
            QCOMPARE(about.mem1About->y(), 120);
            QCOMPARE(about.mem2About->y(), (120 + 330) * 2);

            about.Scorri();
            QCOMPARE(about.mem1About->y(), 119);
            QCOMPARE(about.mem2About->y(), 899);
            while (Fondo(about.mem1About) > 62)
                about.Scorri();
            QCOMPARE(about.mem2About->y(), 900 - 388); // still far below the panel
            about.Scorri();
            // Once mem1's bottom passes row 62 (61 here), mem2 is placed at 120 and moves up with
            // the same step.
            QCOMPARE(about.mem2About->y(), 119); // entered at 120, then rose with the first
            QCOMPARE(Fondo(about.mem1About), 61);

            // The first copy comes back once the second one's bottom edge reaches the row.
            while (Fondo(about.mem2About) > 62)
                about.Scorri();
            // mem2 needs another 388 steps to reach row 62, and mem1 keeps rising with it, to
            // -657.
            QVERIFY(about.mem1About->y() < -300);
            about.Scorri();
            // The first copy re-enters at 120 and moves in the same step, just as the second did.
            QCOMPARE(about.mem1About->y(), 119);

            // Pause stops the movement, Play starts it again.
            QVERIFY(!about.spbPlay->isEnabled());
            // While scrolling, Play is checked and disabled, so only Pause can be pressed.
            QVERIFY(about.spbPlay->isChecked());
            about.spbPause->click();
            QVERIFY(!about.ScorrimentoAttivo());
            QVERIFY(about.spbPause->isChecked());
            QVERIFY(!about.spbPause->isEnabled());
            QVERIFY(about.spbPlay->isEnabled());
            // Position taken while paused; five Scorri calls must not change it.
            const int fermo = about.mem1About->y();
            for (int i = 0; i < 5; ++i)
                about.Scorri();
            QCOMPARE(about.mem1About->y(), fermo);
            about.spbPlay->click();
            about.Scorri();
            QCOMPARE(about.mem1About->y(), fermo - 1);
            about.spbPause->click(); // closed while paused
        });
        // Closing asks for the saved period back and empties the second copy.
        QCOMPARE(timer.periodo, 300);
        QVERIFY(about.mem2About->toPlainText().isEmpty());
        // Closed in the paused state: the buttons are back in the scrolling state.
        QVERIFY(about.spbPlay->isChecked());
        QVERIFY(!about.spbPlay->isEnabled());
        QVERIFY(about.spbPause->isEnabled());

        // Reopening starts the credits again from below and they move.
        ApriEProva(about, principale, [&] {
            // Reopening after a close in pause restarts the scrolling, with mem1 back at 120.
            QVERIFY(about.ScorrimentoAttivo());
            QCOMPARE(about.mem1About->y(), 120);
            about.Scorri();
            QCOMPARE(about.mem1About->y(), 119);
        });
        // After closing, Scorri moves nothing.
        about.Scorri(); // closed: nothing moves
        QCOMPARE(about.mem1About->y(), 119);
    }

    void ilMouseSuiLinkLiColoraDiRosso()
    {
        QWidget principale;
        TfrmAbout about;
        TimerPrincipale timer;
        timer.Collega(about);
        ApriEProva(about, principale, [&] {
            // Opening asks for the minimum period exactly once, before any mouse movement.
            QCOMPARE(timer.richieste, QList<int>{TfrmAbout::PeriodoMinimo});
            for (QLabel *link : {about.lblWebSite, about.lblMailingListIscr,
                                 about.lblMailingListCanc, about.lblMailTo}) {
                QVERIFY(Navy(link));
                // Each link shows a custom bitmap cursor.
                QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
            }
            MuoviSu(about.lblMailingListIscr);
            QVERIFY(Rossa(about.lblMailingListIscr));
            // Moving to another link: only that one is red.
            MuoviSu(about.lblMailTo);
            QVERIFY(Rossa(about.lblMailTo));
            QVERIFY(Navy(about.lblMailingListIscr));
            // A link picture lights no label.
            MuoviSu(about.imgWebSite);
            QVERIFY(Navy(about.lblMailTo));
            QVERIFY(Navy(about.lblWebSite));
            MuoviSu(about.lblWebSite);
            QVERIFY(Rossa(about.lblWebSite));
            // Any other control puts the links back to navy.
            MuoviSu(about.Label4);
            QVERIFY(Navy(about.lblWebSite));
            MuoviSu(about.lblMailingListCanc);
            QVERIFY(Rossa(about.lblMailingListCanc));
            MuoviSu(about.mem1About->viewport());
            QVERIFY(Navy(about.lblMailingListCanc));
            // Mouse movement brings further period requests, each of them for the minimum.
            QVERIFY(timer.richieste.size() > 1);
            for (int richiesta : std::as_const(timer.richieste))
                QCOMPARE(richiesta, TfrmAbout::PeriodoMinimo);
        });
        // The last request, made on closing, restores 300.
        QCOMPARE(timer.richieste.last(), 300);
    }

    void iLinkApronoGliIndirizziEsatti()
    {
        // Takes the http, https, mailto and file schemes before any click, so each opened address
        // is recorded instead of leaving the test.
        RegistroIndirizzi indirizzi;
        TfrmAbout about;
        about.show();
        for (QWidget *link :
             {static_cast<QWidget *>(about.imgWebSite), static_cast<QWidget *>(about.lblWebSite),
              static_cast<QWidget *>(about.lblMailingListIscr),
              static_cast<QWidget *>(about.lblMailingListCanc),
              static_cast<QWidget *>(about.imgMailTo), static_cast<QWidget *>(about.lblMailTo)})
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
        // A left click on a non-link label and a right click on a link open nothing, so the list
        // holds exactly one entry for each of the six link clicks, in click order.
        QTest::mouseClick(about.Label4, Qt::LeftButton, {}, QPoint(3, 3)); // not a link
        QTest::mouseClick(about.lblWebSite, Qt::RightButton, {}, QPoint(3, 3));
        // Testi gives each address as toString returns it, so the spaces in the subjects stand
        // unencoded.
        QCOMPARE(indirizzi.Testi(),
                 (QStringList{"https://www.velmora.it/", "https://www.velmora.it/",
                              "mailto:info@velmora.it?subject=Velmora 5.00 - SUBSCRIBE",
                              "mailto:info@velmora.it?subject=Velmora 5.00 - UNSUBSCRIBE",
                              "mailto:info@velmora.it?subject=Velmora 5.00 About...",
                              "mailto:info@velmora.it?subject=Velmora 5.00 About..."}));
    }

    void unaModificaDeiMemoPortaIlFuocoAChiudi()
    {
        QWidget principale;
        TfrmAbout about;
        ApriEProva(about, principale, [&] {
            QVERIFY(!about.mem1About->hasFocus());
            about.mem1About->append(QStringLiteral("riga"));
            // QTRY_VERIFY keeps checking for a while, so the focus may move on a later pass of the
            // event loop.
            QTRY_VERIFY(about.btnChiudi->hasFocus());
            // The memo's viewport keeps the plain arrow cursor.
            QCOMPARE(about.mem1About->viewport()->cursor().shape(), Qt::ArrowCursor);
        });
    }

    void ilLettoreHaIlFileDellaMusica()
    {
        // The environment supplies the music file handed to the player and the title shown in
        // Label4.
        AmbienteAbout ambiente;
        ambiente.fileMusica = QStringLiteral("/percorso/data/Dezeriredudi.mid");
        ambiente.titolo = QStringLiteral("Velmora 6.10");
        TfrmAbout about(ambiente);
        QCOMPARE(QString::fromStdString(about.mdpPlayer.File()), ambiente.fileMusica);
        QCOMPARE(about.Label4->text(), QStringLiteral("Velmora 6.10 è un prodotto:"));
    }
};

// The included moc files provide the meta-object code that Q_OBJECT needs in RegistroIndirizzi and
// TestAbout.
VELMORA_TEST_MAIN(TestAbout)
#include "moc_indirizzi_di_prova.cpp"
#include "tst_about.moc"
