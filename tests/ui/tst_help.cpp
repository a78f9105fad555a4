// The help pages shipped with the program and the help window: topics opened by name, the
// contents list, back and forward, search within a page, and the failures of a missing page
// or a bad topic name.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "UExcept.h"
#include "UHelp.h"

namespace {

// The pages are read from the help folder of the source tree, so the tests check them as shipped.
const QString CartellaGuida = QStringLiteral(VELMORA_SOURCE_DIR "/help");

// A missing or unreadable file gives an empty string, so a caller's isEmpty check covers both
// cases.
QString Leggi(const QString &percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    // PostoNellArea shifts a window of the given outer size into the area and keeps the wanted
    // point where it already fits.
    void postoDellaGuidaNelloSchermo_data()
    {
        QTest::addColumn<QPoint>("voluto");
        QTest::addColumn<QSize>("ingombro");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("posto");
        const QRect schermo(0, 0, 1024, 768);
        QTest::newRow("ci sta") << QPoint(100, 100) << QSize(720, 545) << schermo
                                << QPoint(100, 100);
        // 400 + 720 = 1120 passes 1024, so x becomes 1024 - 720 = 304; y is unchanged.
        QTest::newRow("oltre il bordo destro")
            << QPoint(400, 100) << QSize(720, 545) << schermo << QPoint(304, 100);
        // The title bar and the borders count: 520 pixels of page plus 26 of frame.
        QTest::newRow("con la cornice oltre il fondo")
            << QPoint(308, 251) << QSize(722, 546) << schermo << QPoint(302, 222);
        // A window larger than the area goes to the area's top left corner.
        QTest::newRow("più grande dello schermo")
            << QPoint(50, 50) << QSize(1100, 800) << schermo << QPoint(0, 0);
        // The area starts at y 30, so a wanted y of 10 is pushed down to 30.
        QTest::newRow("sotto una barra in alto")
            << QPoint(10, 10) << QSize(720, 545) << QRect(0, 30, 1024, 738) << QPoint(10, 30);
    }
    void postoDellaGuidaNelloSchermo()
    {
        QFETCH(QPoint, voluto);
        QFETCH(QSize, ingombro);
        QFETCH(QRect, area);
        QFETCH(QPoint, posto);
        QCOMPARE(PostoNellArea(voluto, ingombro, area), posto);
    }

    // PaginaArgomento lower-cases a plain name and adds ".html". An empty name, or one with a
    // slash, "..", a blank or an extension, gives an empty string.
    void paginaDellArgomento_data()
    {
        QTest::addColumn<QString>("argomento");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("preferenze") << "PREFERENZE"
                                    << "preferenze.html";
        QTest::newRow("omocodia") << "OMOCODIA"
                                  << "omocodia.html";
        QTest::newRow("minuscole") << "partitaiva"
                                   << "partitaiva.html";
        QTest::newRow("vuoto") << ""
                               << "";
        QTest::newRow("cartella superiore") << "../segreto"
                                            << "";
        QTest::newRow("percorso") << "help/indice"
                                  << "";
        QTest::newRow("blank") << "OMO CODIA"
                               << "";
        QTest::newRow("estensione") << "indice.html"
                                    << "";
    }
    void paginaDellArgomento()
    {
        QFETCH(QString, argomento);
        QFETCH(QString, pagina);
        QCOMPARE(PaginaArgomento(argomento), pagina);
    }

    void lePagineConsegnateSiTengonoInsieme()
    {
        // Every page named in the contents exists, has a title and leads back to the contents;
        // every picture a page shows is shipped beside it.
        const QString indice = Leggi(QDir(CartellaGuida).filePath(QStringLiteral("indice.html")));
        QVERIFY(!indice.isEmpty());
        // Being static, each pattern is compiled once; capture 1 is the quoted value.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
        static const QRegularExpression immagine(QStringLiteral("src=\"([^\"]+)\""));
        QStringList pagine;
        // Every href of the contents page is taken as a page file name relative to the help
        // folder.
        for (auto m = link.globalMatch(indice); m.hasNext();)
            pagine << m.next().captured(1);
        // Each of the seven topic names must map to a page the contents links to.
        for (const char *argomento :
             {"PREFERENZE", "OMOCODIA", "CALCOLO", "CONTROLLO", "ARCHIVIO", "STAMPA", "PARTITAIVA"})
            QVERIFY2(pagine.contains(PaginaArgomento(QLatin1String(argomento))), argomento);
        for (const QString &pagina : std::as_const(pagine)) {
            const QString testo = Leggi(QDir(CartellaGuida).filePath(pagina));
            QVERIFY2(!testo.isEmpty(), qPrintable(pagina));
            QVERIFY2(testo.contains(QStringLiteral("<title>")), qPrintable(pagina));
            QVERIFY2(testo.contains(QStringLiteral("href=\"indice.html\"")), qPrintable(pagina));
            for (auto m = immagine.globalMatch(testo); m.hasNext();) {
                const QString figura = m.next().captured(1);
                // Pictures are looked up in the help folder itself.
                QVERIFY2(QFileInfo::exists(QDir(CartellaGuida).filePath(figura)),
                         qPrintable(figura));
            }
        }
    }

    void apreGliArgomentiPerNome_data()
    {
        QTest::addColumn<QString>("argomento");
        QTest::addColumn<QString>("titolo");
        QTest::newRow("preferenze") << "PREFERENZE"
                                    << "Preferenze";
        QTest::newRow("omocodia") << "OMOCODIA"
                                  << "Omocodia: i codici differenziati";
        QTest::newRow("calcolo") << "CALCOLO"
                                 << "Calcolo del codice fiscale";
        QTest::newRow("controllo") << "CONTROLLO"
                                   << "Controllo e analisi di un codice fiscale";
        QTest::newRow("archivio") << "ARCHIVIO"
                                  << "L'archivio dei codici";
        QTest::newRow("stampa") << "STAMPA"
                                << "Stampa, copia e anno di emissione";
        QTest::newRow("partita iva") << "PARTITAIVA"
                                     << "Controllo della partita I.V.A.";
    }
    void apreGliArgomentiPerNome()
    {
        QFETCH(QString, argomento);
        QFETCH(QString, titolo);
        TfrmHelp guida(CartellaGuida);
        // ApriArgomento returns an empty string on success and an error text otherwise; a
        // successful open shows the window.
        QCOMPARE(guida.ApriArgomento(argomento), QString());
        QVERIFY(guida.isVisible());
        // The current page is the topic lower-cased with ".html", e.g. "PARTITAIVA" becomes
        // "partitaiva.html".
        QCOMPARE(guida.PaginaCorrente(), argomento.toLower() + QStringLiteral(".html"));
        QCOMPARE(guida.txtPagina->documentTitle(), titolo);
        QCOMPARE(guida.windowTitle(), QStringLiteral("Velmora - Help - ") + titolo);
        // The contents list shows where the reader is.
        QVERIFY(guida.lsbArgomenti->currentItem());
        // Each contents entry stores its page's file name under Qt::UserRole.
        QCOMPARE(guida.lsbArgomenti->currentItem()->data(Qt::UserRole).toString(),
                 guida.PaginaCorrente());
    }

    void indiceEElencoDegliArgomenti()
    {
        TfrmHelp guida(CartellaGuida);
        QCOMPARE(guida.ApriIndice(), QString());
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("indice.html"));
        // At least 8 entries: the contents itself, listed first, plus the seven topics.
        QVERIFY(guida.lsbArgomenti->count() >= 8);
        QCOMPARE(guida.lsbArgomenti->item(0)->text(), QStringLiteral("Indice"));
        QCOMPARE(guida.lsbArgomenti->currentRow(), 0);
        // A topic's entry shows its name as the contents page writes it.
        QList<QListWidgetItem *> voci = guida.lsbArgomenti->findItems(
            QStringLiteral("Omocodia: i codici differenziati"), Qt::MatchExactly);
        QCOMPARE(voci.size(), 1);
        // The item is made current and itemClicked is emitted directly, the signal the list reacts
        // to.
        guida.lsbArgomenti->setCurrentItem(voci.first());
        emit guida.lsbArgomenti->itemClicked(voci.first());
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("omocodia.html"));
        // The card picture of the computing page is found beside the pages.
        QCOMPARE(guida.ApriArgomento(QStringLiteral("CALCOLO")), QString());
        // The picture is resolved relative to the pages' folder; a valid resource means it was
        // found and loaded.
        const QVariant figura = guida.txtPagina->document()->resource(
            QTextDocument::ImageResource, QUrl(QStringLiteral("tesserino.png")));
        QVERIFY(figura.isValid());
    }

    void indietroEAvanti()
    {
        TfrmHelp guida(CartellaGuida);
        // A new window has no history, so both buttons start disabled.
        QVERIFY(!guida.spbIndietro->isEnabled());
        QVERIFY(!guida.spbAvanti->isEnabled());
        guida.ApriIndice();
        guida.ApriArgomento(QStringLiteral("STAMPA"));
        guida.ApriArgomento(QStringLiteral("PREFERENZE"));
        QVERIFY(guida.spbIndietro->isEnabled());
        QVERIFY(!guida.spbAvanti->isEnabled());
        guida.spbIndietro->click();
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("stampa.html"));
        guida.spbIndietro->click();
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("indice.html"));
        // Back at the first page, back is off and forward is on.
        QVERIFY(!guida.spbIndietro->isEnabled());
        QVERIFY(guida.spbAvanti->isEnabled());
        guida.spbAvanti->click();
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("stampa.html"));
        // Following a link inside a page is a step of the history too.
        guida.spbIndice->click();
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("indice.html"));
        guida.spbIndietro->click();
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("stampa.html"));
    }

    void cercaNelTesto()
    {
        TfrmHelp guida(CartellaGuida);
        guida.ApriArgomento(QStringLiteral("OMOCODIA"));
        QTest::keyClicks(guida.edtCerca, QStringLiteral("Varianti"));
        guida.btnCerca->click();
        // The search ignores case: typing "Varianti" selects "varianti" as the page writes it.
        QCOMPARE(guida.txtPagina->textCursor().selectedText(), QStringLiteral("varianti"));
        QVERIFY(guida.lblEsito->text().isEmpty());

        // Each search goes on from the last find; past the last one it starts from the top.
        const QString parola = QStringLiteral("codice");
        // Occurrences are counted ignoring case too; at least 3 are needed for the ordering check
        // to mean anything.
        const int occorrenze = guida.txtPagina->toPlainText().count(parola, Qt::CaseInsensitive);
        QVERIFY(occorrenze >= 3);
        QTextCursor inizio = guida.txtPagina->textCursor();
        inizio.movePosition(QTextCursor::Start);
        guida.txtPagina->setTextCursor(inizio);
        QList<int> posizioni;
        // Cerca runs once more than there are occurrences. With 3 it runs four times and gives p1
        // < p2 < p3 and p4 == p1, since the last call wraps to the top.
        for (int i = 0; i <= occorrenze; ++i) {
            QVERIFY(guida.Cerca(parola));
            posizioni << guida.txtPagina->textCursor().position();
        }
        for (int i = 1; i < occorrenze; ++i)
            QVERIFY(posizioni[i] > posizioni[i - 1]);
        QCOMPARE(posizioni.last(), posizioni.first());

        guida.edtCerca->clear();
        QTest::keyClicks(guida.edtCerca, QStringLiteral("stampante laser"));
        guida.btnCerca->click();
        QCOMPARE(guida.lblEsito->text(), QStringLiteral("Testo non trovato"));
        // Typing again clears the verdict.
        QTest::keyClicks(guida.edtCerca, QStringLiteral("x"));
        QVERIFY(guida.lblEsito->text().isEmpty());
        // An empty search finds nothing and returns false.
        QVERIFY(!guida.Cerca(QString()));
    }

    void pagineMancantiEArgomentiNonValidi()
    {
        QTemporaryDir vuota;
        TfrmHelp senzaPagine(vuota.path());
        // With no pages, the error names the full path that was looked for, and the window stays
        // hidden.
        QCOMPARE(senzaPagine.ApriIndice(),
                 QStringLiteral("Pagina della guida non trovata: \"%1\"")
                     .arg(QDir(vuota.path()).filePath(QStringLiteral("indice.html"))));
        QVERIFY(!senzaPagine.isVisible());

        TfrmHelp guida(CartellaGuida);
        guida.ApriArgomento(QStringLiteral("STAMPA"));
        // A well-formed name without a page reports the full path of the missing file.
        QCOMPARE(guida.ApriArgomento(QStringLiteral("INESISTENTE")),
                 QStringLiteral("Pagina della guida non trovata: \"%1\"")
                     .arg(QDir(CartellaGuida).filePath(QStringLiteral("inesistente.html"))));
        // A name with path parts is refused as invalid, not looked up; the page already open stays
        // current.
        QCOMPARE(guida.ApriArgomento(QStringLiteral("../../etc/passwd")),
                 QStringLiteral("Argomento della guida non valido: \"../../etc/passwd\""));
        QCOMPARE(guida.PaginaCorrente(), QStringLiteral("stampa.html"));
    }
};

VELMORA_TEST_MAIN(TestHelp)
#include "tst_help.moc"
