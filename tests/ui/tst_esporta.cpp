// The card as a file: the Esporta PDF and Salva immagine commands of the main window, through
// the file dialog's test hook, and the files they write read back.

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QtTest>

#include "SceltaFile.h"
#include "Tesserino.h"
#include "UDialog.h"
#include "UInpBox.h"
#include "pdf_di_prova.h"
#include "tst_main_ambiente.h"

// Each private slot is a test function; QtTest calls init before and cleanup after every one, so
// each test starts with a new environment and a new main window.
class TestEsporta : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The environment is made first and the window is taken from it; m_w owns the window from
        // here on.
        m_ambiente = std::make_unique<AmbienteDiProva>();
        m_w = m_ambiente->Finestra();
    }

    void cleanup()
    {
        // An empty function clears the file-dialog answer. cartellaProposta installs one that
        // captures a local list by reference, and leaving it set would let a later dialog write
        // through a reference into a finished test.
        ImpostaRispostaFile({});
        // The window is destroyed before the environment, the reverse of the order init made them
        // in.
        m_w.reset();
        m_ambiente.reset();
    }

    // Both commands follow the print command through the window's states.
    void abilitateConLaStampa()
    {
        TfrmMain &w = *m_w;
        // While registro exists, messages are collected in registro.messaggi, which other tests
        // read; here it only has to be alive during the steps.
        RegistroMessaggi registro;
        auto *stampa = Controllo<QAction>(&w, "mnuStampaCF");
        // Checks both export commands against the print command's current state, whatever that is,
        // and names command and phase on failure, e.g. "mnuSalvaImmagine after a check".
        auto confronta = [&](const char *fase) {
            for (const char *nome : {"mnuEsportaPDF", "mnuSalvaImmagine"})
                QVERIFY2(Controllo<QAction>(&w, nome)->isEnabled() == stampa->isEnabled(),
                         qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(nome),
                                                                QLatin1String(fase))));
        };
        // A fresh window starts with printing disabled, so the first comparison proves both
        // exports start disabled too.
        QVERIFY(!stampa->isEnabled());
        confronta("at start");
        // After CalcolaRossi printing is enabled; the later tests expect the code RSSMRA80A01H501U
        // from this computation.
        CalcolaRossi(w);
        QVERIFY(stampa->isEnabled());
        confronta("after a computation");
        // Compute mode is only compared, not asserted: whatever state printing takes there, the
        // exports must take the same.
        Controllo<QPushButton>(&w, "btnContinuaCalc")->click();
        confronta("back to compute mode");
        // Check mode is reached from the menu, and the code is typed key by key and checked; a
        // successful check enables printing again.
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"),
                         QStringLiteral("RSSMRA80A01H501U"));
        Controllo<QPushButton>(&w, "btnControlla")->click();
        QVERIFY(stampa->isEnabled());
        confronta("after a check");
    }

    // Each command asks the save dialog for its own kind of file, named after the code.
    void domandaAlDialogo_data()
    {
        // One row per command: the action's object name, the title its save dialog must carry, and
        // the suffix used by the file, the filter and the proposed name.
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QString>("suffisso");
        QTest::newRow("pdf") << "mnuEsportaPDF"
                             << "Velmora - Esporta PDF"
                             << "pdf";
        QTest::newRow("png") << "mnuSalvaImmagine"
                             << "Velmora - Salva immagine"
                             << "png";
    }
    void domandaAlDialogo()
    {
        QFETCH(QString, comando);
        QFETCH(QString, titolo);
        QFETCH(QString, suffisso);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        QTemporaryDir cartella;
        const QString file = cartella.filePath(QStringLiteral("tesserino.") + suffisso);
        // EsportaIn triggers the named action with the dialog hook answering the given path, and
        // returns the request the dialog received; this lets the test check both what was asked
        // and what was written.
        const RichiestaFile chiesto = EsportaIn(w, qPrintable(comando), file);
        // An empty register means the export showed no message, so no write failure was reported.
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(chiesto.titolo, titolo);
        QCOMPARE(chiesto.suffisso, suffisso);
        // The filter has only to contain the pattern, e.g. "*.png"; the rest of its text is not
        // checked.
        QVERIFY(chiesto.filtro.contains(QStringLiteral("*.") + suffisso));
        // Only the file name is compared, code plus suffix, because the folder depends on the
        // user's environment, which cartellaProposta tests.
        QCOMPARE(QFileInfo(chiesto.proposto).fileName(),
                 QStringLiteral("RSSMRA80A01H501U.") + suffisso);
        // A non-empty file at the answered path shows that the answer, not the proposed name, was
        // written.
        QVERIFY(QFileInfo(file).size() > 0);
    }

    // The picture read back is the card as the window shows it, pixel for pixel.
    void salvaImmagine()
    {
        TfrmMain &w = *m_w;
        CalcolaRossi(w);
        QTemporaryDir cartella;
        const QString file = cartella.filePath(QStringLiteral("tesserino.png"));
        EsportaIn(w, "mnuSalvaImmagine", file);
        // The format is named so the file is decoded as PNG whatever its content suggests.
        QImage letta(file, "PNG");
        QCOMPARE(letta.size(), QSize(LarghezzaTesserino, AltezzaTesserino));
        // Both sides are converted to RGB32, so a difference only in pixel format, such as an
        // alpha channel, does not fail; every pixel value must still match.
        QCOMPARE(letta.convertToFormat(QImage::Format_RGB32),
                 w.Tesserino().convertToFormat(QImage::Format_RGB32));
    }

    void esportaPdf()
    {
        // StrumentiPdfMancanti returns a non-empty description when the tools for reading the PDF
        // are missing, and that text becomes the skip reason.
        if (const QString mancante = StrumentiPdfMancanti(); !mancante.isEmpty())
            QSKIP(qPrintable(mancante));
        TfrmMain &w = *m_w;
        CalcolaRossi(w);
        QTemporaryDir cartella;
        const QString file = cartella.filePath(QStringLiteral("tesserino.pdf"));
        EsportaIn(w, "mnuEsportaPDF", file);
        // VoceInfo reads one named field of the PDF's document information; one page means the
        // card is not split.
        QCOMPARE(VoceInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
        QCOMPARE(TitoloPdf(file), QStringLiteral("Velmora Codice Fiscale"));
        // At 300 dots per inch a print at 100 % is 3 dots per picture pixel, placed at the top
        // left corner of the printable area of the printer the print command would use.
        constexpr int Dpi = 300;
        // A default high-resolution printer gives the page layout the print command starts from;
        // its margins are then cut to the minimum the page allows.
        QPrinter stampante(QPrinter::HighResolution);
        QPageLayout foglio = stampante.pageLayout();
        foglio.setMargins(foglio.minimumMargins());
        // The paintable area's corner is in points, 72 per inch, scaled to 300-dpi dots: a minimum
        // margin of 18 points becomes 18 * 300 / 72 = 75 dots.
        const QPoint origine = (foglio.paintRectPoints().topLeft() * Dpi / 72);
        const QRect atteso = RiquadroAtteso(w.Tesserino(), origine,
                                            QSize(LarghezzaTesserino * 3, AltezzaTesserino * 3));
        // The page is rendered at the same 300 dpi, so its pixels are in the units of atteso.
        const QImage pagina = Pagina(file, Dpi);
        QVERIFY(!pagina.isNull());
        QString spiegazione;
        // RiquadroScritto finds the area drawn on the page, and RiquadriVicini compares it with
        // the expected one, filling spiegazione when they differ.
        QVERIFY2(RiquadriVicini(RiquadroScritto(pagina), atteso, spiegazione),
                 qPrintable(spiegazione));
    }

    // The card goes into the PDF as it was drawn: its texts as text in the card's embedded
    // fonts, the picture of the card without a lossy (JPEG) compression.
    void esportaPdfComeDisegno()
    {
        if (const QString mancante = StrumentiPdfMancanti(); !mancante.isEmpty())
            QSKIP(qPrintable(mancante));
        // Each of the three command-line readers must be on the search path; a missing one skips
        // the test under its own name.
        for (const char *programma : {"pdffonts", "pdfimages", "pdftotext"})
            if (QStandardPaths::findExecutable(QLatin1String(programma)).isEmpty())
                QSKIP(programma);
        TfrmMain &w = *m_w;
        CalcolaRossi(w);
        QTemporaryDir cartella;
        const QString file = cartella.filePath(QStringLiteral("tesserino.pdf"));
        EsportaIn(w, "mnuEsportaPDF", file);

        QString errore;
        // -layout keeps the page's arrangement of the text, and "-" sends it to standard output,
        // which Esegui returns; errore is filled when the run fails.
        const QString testo =
            Esegui(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), file, QStringLiteral("-")}, &errore);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
        // The code is looked for in blank-separated groups, as the card lays it out, next to
        // surname, name, place and date.
        for (const char *atteso : {"RSS MRA 80A01 H501U", "ROSSI", "MARIO", "ROMA", "01/01/1980"})
            QVERIFY2(testo.contains(QLatin1String(atteso)), atteso);

        // pdffonts: name, type, encoding, "emb", "sub", "uni", object; two heading lines.
        const QStringList font = Esegui(QStringLiteral("pdffonts"), {file}, &errore)
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                     .mid(2);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
        QVERIFY(!font.isEmpty());
        bool liberation = false;
        for (const QString &riga : font) {
            // The type column can itself hold blanks, e.g. "CID TrueType", so fields are counted
            // from the end. The object ID is two numbers, which makes "emb" the fifth field from
            // the end.
            const QStringList campi = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY2(campi.size() >= 7, qPrintable(riga));
            QVERIFY2(campi.at(campi.size() - 5) == QLatin1String("yes"), qPrintable(riga));
            // Not every font must be LiberationSans; at least one must.
            liberation = liberation || riga.contains(QLatin1String("LiberationSans"));
        }
        QVERIFY(liberation);

        // pdfimages -list: page, num, type, width, height, color, comp, bpc, enc, ...
        const QStringList immagini =
            Esegui(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}, &errore)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .mid(2);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
        QVERIFY(!immagini.isEmpty());
        for (const QString &riga : immagini) {
            const QStringList campi = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // No column before the encoding holds blanks, so it is counted from the start: page,
            // num, type, width, height, color, comp and bpc put it at index 8.
            QVERIFY2(campi.size() > 8, qPrintable(riga));
            QVERIFY2(campi.at(8) != QLatin1String("jpeg"), qPrintable(riga));
        }
    }

    // The dialog opens in the user's documents folder, or in the home folder when there is
    // none.
    void cartellaProposta()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        QTemporaryDir casa;
        // Both variables are saved, including whether XDG_CONFIG_HOME was set at all, so they can
        // be put back before any check that could end the test.
        const QByteArray casaPrima = qgetenv("HOME");
        const QByteArray xdgPrima = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(casa.path()));
        // Pointing the config folder into the temporary home keeps the real user's folder settings
        // out of the lookup of the documents folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(QStringLiteral(".config"))));
        QStringList cartelle;
        // The hook records the folder of each proposed path and answers with an empty string,
        // which cancels the command, so nothing is written.
        ImpostaRispostaFile([&](const RichiestaFile &richiesta) {
            cartelle.append(QFileInfo(richiesta.proposto).absolutePath());
            return QString();
        });
        // The first command runs while the temporary home has no Documents folder and must propose
        // the home; the folder is then made, and the second command must propose it.
        Controllo<QAction>(&w, "mnuSalvaImmagine")->trigger();
        QDir(casa.path()).mkdir(QStringLiteral("Documents"));
        Controllo<QAction>(&w, "mnuEsportaPDF")->trigger();
        // The environment is restored before QCOMPARE, since a failing QCOMPARE returns from the
        // function; an unset XDG_CONFIG_HOME is unset again rather than set empty.
        qputenv("HOME", casaPrima);
        if (xdgPrima.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdgPrima);
        QCOMPARE(cartelle, QStringList({casa.path(), casa.filePath(QStringLiteral("Documents"))}));
    }

    // Cancelling the dialog writes nothing; a file that cannot be written is reported with its
    // name, and nothing is left in its place.
    void annullataONonScrivibile_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::newRow("pdf") << "mnuEsportaPDF";
        QTest::newRow("png") << "mnuSalvaImmagine";
    }
    void annullataONonScrivibile()
    {
        QFETCH(QString, comando);
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        QTemporaryDir cartella;
        // The Latin-1 bytes are kept in a named array so the pointer passed twice below stays
        // valid for both calls.
        const QByteArray nome = comando.toLatin1();

        // An empty answer is a cancelled dialog: no message is shown and the folder stays empty.
        EsportaIn(w, nome.constData(), QString());
        QVERIFY(registro.messaggi.isEmpty());
        QVERIFY(QDir(cartella.path()).isEmpty());

        // The folder "manca" does not exist, so writing there fails.
        const QString impossibile = cartella.filePath(QStringLiteral("manca/tesserino"));
        EsportaIn(w, nome.constData(), impossibile);
        // There must be exactly one message, titled after the command; its text starts with the
        // fixed phrase and the full path, and it may go on after that.
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].titolo, comando == QStringLiteral("mnuEsportaPDF")
                                                  ? QStringLiteral("Velmora - Esporta PDF")
                                                  : QStringLiteral("Velmora - Salva immagine"));
        QVERIFY2(registro.messaggi[0].testo.startsWith(
                     QStringLiteral("Impossibile scrivere il file ") + impossibile),
                 qPrintable(registro.messaggi[0].testo));
        // QDir::isEmpty also counts folders, so this proves no partial file and no created
        // subfolder.
        QVERIFY(QDir(cartella.path()).isEmpty());
    }

    // Writing over an existing file replaces it whole.
    void sovrascriveUnFileEsistente()
    {
        TfrmMain &w = *m_w;
        RegistroMessaggi registro;
        CalcolaRossi(w);
        QTemporaryDir cartella;
        const QString file = cartella.filePath(QStringLiteral("tesserino.png"));
        {
            QFile vecchio(file);
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write(QByteArray(100000, 'x'));
        }
        EsportaIn(w, "mnuSalvaImmagine", file);
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(QImage(file, "PNG").size(), QSize(LarghezzaTesserino, AltezzaTesserino));
        // Exactly one file remains: no temporary or backup file is left beside the written one.
        QCOMPARE(QDir(cartella.path()).entryList(QDir::Files), QStringList{"tesserino.png"});
    }

private:
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    std::unique_ptr<TfrmMain> m_w;
};

QTEST_MAIN(TestEsporta)
#include "tst_esporta.moc"
