// Printing the card on a real print system: the test's own cupsd with cups-pdf queues, driven
// through the main window's print and printer-setup commands, and the PDF files cups-pdf
// writes read back (pages, title, where the card lies on the page and how large it is).

#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

#include "Tesserino.h"
#include "UDialog.h"
#include "UInpBox.h"
#include "cups_di_prova.h"
#include "modale_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// The queues' resolution: the cups-pdf printer description offers 300 dots per inch only.
constexpr int DpiCoda = 300;

// The box around every pixel darker than near-white; empty for a blank picture.
QRect RiquadroScritto(const QImage &immagine)
{
    const QImage grigi = immagine.convertToFormat(QImage::Format_Grayscale8);
    int sinistra = grigi.width(), destra = -1, sopra = grigi.height(), sotto = -1;
    for (int y = 0; y < grigi.height(); ++y) {
        const uchar *riga = grigi.constScanLine(y);
        for (int x = 0; x < grigi.width(); ++x) {
            if (riga[x] < 0xF0) {
                sinistra = std::min(sinistra, x);
                destra = std::max(destra, x);
                sopra = std::min(sopra, y);
                sotto = std::max(sotto, y);
            }
        }
    }
    return destra < 0 ? QRect() : QRect(QPoint(sinistra, sopra), QPoint(destra, sotto));
}

// One line of pdfinfo's report, its value trimmed.
QString VoceInfo(const QString &pdf, const QString &voce)
{
    const QString info = CupsDiProva::Esegui(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &riga : info.split(QLatin1Char('\n')))
        if (riga.startsWith(voce + QLatin1Char(':')))
            return riga.mid(voce.size() + 1).trimmed();
    return {};
}

// The first page of a PDF as pixels at `dpi`.
QImage Pagina(const QString &pdf, int dpi)
{
    const QString base = pdf + QStringLiteral("-pagina");
    CupsDiProva::Esegui(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                         QStringLiteral("-png"), QStringLiteral("-singlefile"),
                         QStringLiteral("-f"), QStringLiteral("1"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// Tolerance of the measured card, in printer dots: resampling blurs its edges by a dot or two.
constexpr int Tolleranza = 4;

bool Vicino(int misurato, int atteso)
{
    return std::abs(misurato - atteso) <= Tolleranza;
}

} // namespace

class TestStampa : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString mancante = CupsDiProva::Mancante();
        if (!mancante.isEmpty())
            QSKIP(qPrintable(mancante));
        // Before anything asks Qt for printers: its CUPS plugin must meet this daemon only.
        m_cups = std::make_unique<CupsDiProva>();
        QVERIFY2(m_cups->Errore().isEmpty(), qPrintable(m_cups->Errore()));
    }

    void init()
    {
        m_ambiente = std::make_unique<AmbienteDiProva>();
        m_w = m_ambiente->Finestra();
    }

    void cleanup()
    {
        m_w.reset();
        m_ambiente.reset();
    }

    void cleanupTestCase() { m_cups.reset(); }

    // The daemon runs with no queue yet: both commands refuse, the print after storing the
    // percentage.
    void senzaCodaNessunaStampante()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        ImpostaRispostaInpBox(RispostaFissa(true, QStringLiteral("80")));
        Controllo<QAction>(&w, "mnuStampaCF")->trigger();
        ImpostaRispostaInpBox({});
        Controllo<QAction>(&w, "mnuImpostaStampante")->trigger();
        QCOMPARE(registro.messaggi.size(), 2);
        for (const MessaggioMostrato &messaggio : registro.messaggi)
            QCOMPARE(messaggio.testo, QStringLiteral("Nessuna stampante installata!"));
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), QStringLiteral("80%"));
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Calcolo Codice Fiscale "));
    }

    void stampaSullaCoda_data()
    {
        QTest::addColumn<int>("percentuale");
        QTest::addColumn<QSize>("dimensione");
        QTest::newRow("100%") << 100 << QSize(1014, 648);
        QTest::newRow("50%") << 50 << QSize(507, 324);
    }
    void stampaSullaCoda()
    {
        QFETCH(int, percentuale);
        QFETCH(QSize, dimensione);
        const QString coda = CodaPredefinita();
        QVERIFY(!coda.isEmpty());
        const int giaScritti = m_cups->AttendiPdf(coda, 0, 0).size();

        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        ImpostaRispostaInpBox(RispostaFissa(true, QString::number(percentuale)));
        Controllo<QAction>(&w, "mnuStampaCF")->trigger();
        ImpostaRispostaInpBox({});
        QVERIFY2(registro.messaggi.isEmpty(), qPrintable(registro.messaggi.value(0).testo));
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Calcolo Codice Fiscale "));

        const QStringList pdf = m_cups->AttendiPdf(coda, giaScritti + 1);
        QVERIFY2(pdf.size() == giaScritti + 1, qPrintable(m_cups->Registro()));
        const QString scritto = pdf.last();
        QCOMPARE(VoceInfo(scritto, QStringLiteral("Pages")), QStringLiteral("1"));
        // cups-pdf takes the title from the job and writes it as a PostScript string.
        QString titolo = VoceInfo(scritto, QStringLiteral("Title"));
        if (titolo.startsWith(QLatin1Char('(')) && titolo.endsWith(QLatin1Char(')')))
            titolo = titolo.mid(1, titolo.size() - 2);
        QCOMPARE(titolo, QStringLiteral("Velmora Codice Fiscale"));

        // The card's drawn part, scaled as the print scales it, at the top left corner of the
        // printable area.
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setPrinterName(coda);
        const QPoint origine = stampante.pageLayout().paintRectPoints().topLeft() * DpiCoda / 72;
        const QRect tesserino = RiquadroScritto(w.Tesserino());
        QVERIFY(!tesserino.isEmpty());
        const double sx = double(dimensione.width()) / LarghezzaTesserino;
        const double sy = double(dimensione.height()) / AltezzaTesserino;
        const QRect atteso(QPoint(origine.x() + qRound(tesserino.left() * sx),
                                  origine.y() + qRound(tesserino.top() * sy)),
                           QPoint(origine.x() + qRound((tesserino.right() + 1) * sx) - 1,
                                  origine.y() + qRound((tesserino.bottom() + 1) * sy) - 1));

        const QImage pagina = Pagina(scritto, DpiCoda);
        QVERIFY(!pagina.isNull());
        const QRect misurato = RiquadroScritto(pagina);
        const QString confronto = QStringLiteral("measured (%1,%2 %3x%4), expected (%5,%6 %7x%8)")
                                      .arg(misurato.x())
                                      .arg(misurato.y())
                                      .arg(misurato.width())
                                      .arg(misurato.height())
                                      .arg(atteso.x())
                                      .arg(atteso.y())
                                      .arg(atteso.width())
                                      .arg(atteso.height());
        QVERIFY2(Vicino(misurato.left(), atteso.left()) && Vicino(misurato.top(), atteso.top()) &&
                     Vicino(misurato.right(), atteso.right()) &&
                     Vicino(misurato.bottom(), atteso.bottom()),
                 qPrintable(confronto));
    }

    // The printer-setup dialog offers every queue, and the one chosen there is the one the
    // print command prints on.
    void sceltaDellaStampante()
    {
        const QString predefinita = CodaPredefinita();
        const QString altra = CupsDiProva::NomeCoda('B');
        QVERIFY(!predefinita.isEmpty());
        const QString errore = m_cups->AggiungiCoda(altra, false);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
        const int scrittiPredefinita = m_cups->AttendiPdf(predefinita, 0, 0).size();

        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        QStringList offerte;
        RispondiAlModale<QPrintDialog>([&](QPrintDialog &dialogo) {
            auto *stampanti = dialogo.findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(stampanti);
            for (int i = 0; i < stampanti->count(); ++i)
                offerte.append(stampanti->itemText(i));
            stampanti->setCurrentIndex(stampanti->findText(altra));
            dialogo.accept();
        });
        Controllo<QAction>(&w, "mnuImpostaStampante")->trigger();
        QVERIFY(offerte.contains(predefinita));
        QVERIFY(offerte.contains(altra));

        ImpostaRispostaInpBox(RispostaFissa(true, QStringLiteral("100")));
        Controllo<QAction>(&w, "mnuStampaCF")->trigger();
        ImpostaRispostaInpBox({});
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(m_cups->AttendiPdf(altra, 1).size(), 1);
        QCOMPARE(m_cups->AttendiPdf(predefinita, 0, 0).size(), scrittiPredefinita);
    }

private:
    // The default queue, added on first use.
    QString CodaPredefinita()
    {
        const QString coda = CupsDiProva::NomeCoda('A');
        if (!m_codaPredefinita) {
            const QString errore = m_cups->AggiungiCoda(coda, true);
            if (!errore.isEmpty()) {
                qWarning("%s", qPrintable(errore));
                return {};
            }
            m_codaPredefinita = true;
        }
        return coda;
    }

    std::unique_ptr<CupsDiProva> m_cups;
    bool m_codaPredefinita = false;
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    std::unique_ptr<TfrmMain> m_w;
};

QTEST_MAIN(TestStampa)
#include "tst_stampa.moc"
