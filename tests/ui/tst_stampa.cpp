// Printing the card on a real print system: the test's own cupsd with cups-pdf queues, driven
// through the main window's print and printer-setup commands, and the PDF files cups-pdf
// writes read back (pages, title, where the card lies on the page and how large it is).

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include "SceltaFile.h"
#include "Tesserino.h"
#include "UDialog.h"
#include "UInpBox.h"
#include "cups_di_prova.h"
#include "modale_di_prova.h"
#include "pdf_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// The queues' resolution: the cups-pdf printer description offers 300 dots per inch only.
constexpr int DpiCoda = 300;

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
        StampaAl(w, 80);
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
        // At 300 dots per inch every picture pixel is 3 by 3 dots at 100 %.
        QTest::newRow("100%") << 100 << QSize(1014, 648);
        QTest::newRow("50%") << 50 << QSize(507, 324);
    }
    void stampaSullaCoda()
    {
        QFETCH(int, percentuale);
        QFETCH(QSize, dimensione);
        const QString coda = CodaPredefinita();
        QVERIFY(!coda.isEmpty());
        TfrmMain &w = *m_w;
        CalcolaRossi(w);
        QVERIFY(QPrinterInfo::printerInfo(coda).supportedResolutions().contains(DpiCoda));
        const QString scritto = StampaEAttendi(coda, percentuale);
        QVERIFY2(!scritto.isEmpty(), qPrintable(m_cups->Registro()));
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Calcolo Codice Fiscale "));
        QCOMPARE(VoceInfo(scritto, QStringLiteral("Pages")), QStringLiteral("1"));
        QCOMPARE(TitoloPdf(scritto), QStringLiteral("Velmora Codice Fiscale"));

        // The card's drawn part, scaled as the print scales it, at the top left corner of the
        // printable area.
        const QImage pagina = Pagina(scritto, DpiCoda);
        QVERIFY(!pagina.isNull());
        const QRect atteso = RiquadroAtteso(w.Tesserino(), OrigineStampabile(coda), dimensione);
        QString spiegazione;
        QVERIFY2(RiquadriVicini(RiquadroScritto(pagina), atteso, spiegazione),
                 qPrintable(spiegazione));
    }

    // The exported PDF lies on its page exactly as a print at 100 % on the chosen queue.
    void esportazioneComeStampa()
    {
        const QString coda = CodaPredefinita();
        QVERIFY(!coda.isEmpty());
        TfrmMain &w = *m_w;
        CalcolaRossi(w);
        const QString stampa = StampaEAttendi(coda, 100);
        QVERIFY2(!stampa.isEmpty(), qPrintable(m_cups->Registro()));
        QTemporaryDir cartella;
        const QString esportato = cartella.filePath(QStringLiteral("tesserino.pdf"));
        RegistroMessaggi registro;
        EsportaIn(w, "mnuEsportaPDF", esportato);
        QVERIFY(registro.messaggi.isEmpty());
        const QRect stampato = RiquadroScritto(Pagina(stampa, DpiCoda));
        QString spiegazione;
        QVERIFY2(RiquadriVicini(RiquadroScritto(Pagina(esportato, DpiCoda)), stampato, spiegazione),
                 qPrintable(spiegazione));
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
        const QStringList offerte = ScegliNelDialogo(w, altra);
        QVERIFY(offerte.contains(predefinita));
        QVERIFY(offerte.contains(altra));

        StampaAl(w, 100);
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(m_cups->AttendiPdf(altra, 1).size(), 1);
        QCOMPARE(m_cups->AttendiPdf(predefinita, 0, 0).size(), scrittiPredefinita);
    }

    // A queue that refuses jobs: the print is reported as failed, not passed off as done, and
    // the status panel stays on the job.
    void codaCheRifiutaIlLavoro()
    {
        const QString coda = CupsDiProva::NomeCoda('C');
        QString errore = m_cups->AggiungiCoda(coda, false);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
        Esegui(QStringLiteral("cupsreject"), {coda}, &errore);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));

        TfrmMain &w = *m_w;
        CalcolaRossi(w);
        ScegliNelDialogo(w, coda);
        RegistroMessaggi registro;
        StampaAl(w, 100);
        QCOMPARE(registro.messaggi.size(), 1);
        QVERIFY2(registro.messaggi[0].testo.contains(
                     QStringLiteral("La stampante non ha accettato il lavoro di stampa: ")),
                 qPrintable(registro.messaggi[0].testo));
        QCOMPARE(Controllo<QLabel>(&w, "pnlJobState")->text(),
                 QStringLiteral(" Stampa Codice Fiscale  in corso...."));
        QVERIFY(m_cups->AttendiPdf(coda, 0, 0).isEmpty());
    }

private:
    // Chooses `coda` in the printer-setup dialog, confirms it and returns the queues the
    // dialog offered.
    QStringList ScegliNelDialogo(TfrmMain &w, const QString &coda)
    {
        QStringList offerte;
        RispondiAlModale<QPrintDialog>([&](QPrintDialog &dialogo) {
            auto *stampanti = dialogo.findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(stampanti);
            auto *pulsanti = dialogo.findChild<QDialogButtonBox *>();
            QVERIFY(pulsanti);
            QCOMPARE(pulsanti->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
            for (int i = 0; i < stampanti->count(); ++i)
                offerte.append(stampanti->itemText(i));
            stampanti->setCurrentIndex(stampanti->findText(coda));
            dialogo.accept();
        });
        Controllo<QAction>(&w, "mnuImpostaStampante")->trigger();
        return offerte;
    }

    // The top left corner of the queue's printable area, in dots of the queue's resolution.
    static QPoint OrigineStampabile(const QString &coda)
    {
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setPrinterName(coda);
        // The printable area: the page less the margins the printer itself cannot print on.
        QPageLayout pagina = stampante.pageLayout();
        pagina.setMargins(pagina.minimumMargins());
        return (pagina.paintRectPoints().topLeft() * DpiCoda / 72);
    }

    // Prints the card on the window at `percentuale` and returns the PDF the queue wrote for
    // it; empty when a message came instead or no file came in time.
    QString StampaEAttendi(const QString &coda, int percentuale)
    {
        const int giaScritti = m_cups->AttendiPdf(coda, 0, 0).size();
        RegistroMessaggi registro;
        StampaAl(*m_w, percentuale);
        if (!registro.messaggi.isEmpty()) {
            qWarning("%s", qPrintable(registro.messaggi[0].testo));
            return {};
        }
        const QStringList pdf = m_cups->AttendiPdf(coda, giaScritti + 1);
        return pdf.size() == giaScritti + 1 ? pdf.last() : QString();
    }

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
