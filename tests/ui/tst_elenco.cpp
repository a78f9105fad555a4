// The list window, driven as a user drives it: Elenco... from the menu, a CSV file typed into
// the file field, the work chosen, Esegui, the answers in the table, the problem filter,
// Salva risultato... and a double click that brings a row into the main window.

#include <memory>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "ModelloElenco.h"
#include "UDialog.h"
#include "UElenco.h"
#include "tst_main_ambiente.h"

namespace {

// Persons of the fixture table: two whose code is theirs, one whose code has the other sex,
// one born in a place the table does not have.
const QByteArray Persone = "Cognome;Nome;Sesso;Data di nascita;Comune;Codice Fiscale\r\n"
                           "Bianchi;Lucia;F;02/05/1990;Acciano;BNCLCU90E42A000R\r\n"
                           "Rossi;Mario;M;1980-01-01;Roma;RSSMRA80A01H501U\r\n"
                           "\r\n"
                           "Rossi;Mario;F;01/01/1980;Roma;\"RSSMRA80A01H501U\"\r\n"
                           "Verdi;Anna;F;01/12/1985;Atlantide;VRDNNA85T41F205X\r\n";

enum Lavoro { Calcola = 0, Controlla = 1, Corrisponde = 2 };

} // namespace

class TestElenco : public QObject
{
    Q_OBJECT

    QString Scrivi(const QString &nome, const QByteArray &testo)
    {
        const QString percorso = m_cartella->filePath(nome);
        QFile file(percorso);
        if (file.open(QIODevice::WriteOnly))
            file.write(testo);
        return percorso;
    }

    // Opens the list window from the menu, types the file, chooses the work and runs it to
    // its end.
    TfrmElenco &Esegui(const QString &file, Lavoro lavoro)
    {
        Controllo<QAction>(m_w.get(), "mnuElenco")->trigger();
        TfrmElenco &e = *m_w->FinestraElenco();
        e.edtFile->clear();
        QTest::keyClicks(e.edtFile, file);
        e.cmbLavoro->setCurrentIndex(lavoro);
        e.btnEsegui->click();
        if (!QTest::qWaitFor([&] { return !e.InCorso(); }, 20000))
            qWarning("the list did not end");
        return e;
    }

    static QString Cella(const TfrmElenco &e, int riga, int colonna)
    {
        return e.Modello()->index(riga, colonna).data().toString();
    }

    static void DoppioClic(TfrmElenco &e, int riga)
    {
        const QRect r = e.stgRisultati->visualRect(e.Modello()->index(riga, 1));
        // A real double click: press and release, then the double-click press and release.
        QTest::mouseClick(e.stgRisultati->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(e.stgRisultati->viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    void init()
    {
        m_ambiente = std::make_unique<AmbienteDiProva>();
        // The history file of the fixture table: no row has a successor.
        std::string storico;
        for (int riga = 0; riga < 7; ++riga)
            storico += std::string(40, ' ') + "\r\n";
        m_ambiente->ScriviFileDati(FileStorico, storico, RecordStorico);
        m_w = m_ambiente->Finestra();
        // A message of any channel is answered at once and kept for the test to read.
        m_registro = std::make_unique<RegistroMessaggi>();
        m_cartella = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        ImpostaRispostaFile({});
        m_w.reset();
        m_registro.reset();
        m_ambiente.reset();
        m_cartella.reset();
    }

    void RunFilterAndSave()
    {
        TfrmElenco &e = Esegui(Scrivi("persone.csv", Persone), Corrisponde);
        QCOMPARE(e.lblConteggi->text(),
                 QStringLiteral("righe 4, valide 2, non valide 1, rifiutate 1"));
        QCOMPARE(e.pbrAvanzamento->value(), e.pbrAvanzamento->maximum());
        QCOMPARE(e.Modello()->rowCount(), 4);
        QCOMPARE(e.Modello()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("differenze"));
        // Row numbers are the file's, the empty line counted.
        QCOMPARE(Cella(e, 2, 0), QStringLiteral("5"));
        QCOMPARE(Cella(e, 2, 7), QStringLiteral("no"));
        QCOMPARE(Cella(e, 2, 8), QStringLiteral("data e sesso: atteso 80A41, trovato 80A01"));
        QCOMPARE(Cella(e, 0, 7), QStringLiteral("sì"));

        e.chkProblemi->click();
        QCOMPARE(e.Modello()->rowCount(), 2);
        QCOMPARE(Cella(e, 0, 0), QStringLiteral("5"));
        QCOMPARE(Cella(e, 1, 0), QStringLiteral("6"));
        QCOMPARE(Cella(e, 1, 8), QStringLiteral("Luogo di nascita inesistente"));

        // The whole answer is saved, whatever the filter shows, as the command line writes it.
        const QString risultato = m_cartella->filePath(QStringLiteral("risultato.csv"));
        QString proposto;
        ImpostaRispostaFile([&](const RichiestaFile &r) {
            proposto = r.proposto;
            return risultato;
        });
        e.btnSalva->click();
        QCOMPARE(proposto, m_cartella->filePath(QStringLiteral("persone_risultato.csv")));
        QFile file(risultato);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromUtf8(file.readAll()),
            QStringLiteral("Cognome;Nome;Sesso;Data di nascita;Comune;Codice Fiscale;corrisponde;"
                           "differenze\r\n"
                           "Bianchi;Lucia;F;02/05/1990;Acciano;BNCLCU90E42A000R;sì;\r\n"
                           "Rossi;Mario;M;1980-01-01;Roma;RSSMRA80A01H501U;sì;\r\n"
                           "Rossi;Mario;F;01/01/1980;Roma;RSSMRA80A01H501U;no;data e sesso: atteso "
                           "80A41, trovato 80A01\r\n"
                           "Verdi;Anna;F;01/12/1985;Atlantide;VRDNNA85T41F205X;no;Luogo di nascita "
                           "inesistente\r\n"));
    }

    void DoubleClickBringsThePersonIntoTheMainWindow()
    {
        TfrmElenco &e = Esegui(Scrivi("persone.csv", Persone), Calcola);
        QCOMPARE(Cella(e, 1, 7), QStringLiteral("RSSMRA80A01H501U"));
        DoppioClic(e, 1);
        TfrmMain &w = *m_w;
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
        QCOMPARE(w.CodiceEtichetta(), QStringLiteral("RSSMRA80A01H501U"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), QStringLiteral("ROSSI"));
        // As the archive recall leaves it: the name as the table stores it.
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text().trimmed(),
                 QStringLiteral("ROMA"));
        QCOMPARE(w.TestoData(), QStringLiteral("01/01/1980"));

        // A person the computation refused comes back as data only, in compute mode.
        DoppioClic(e, 3);
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), QStringLiteral("VERDI"));
    }

    void DoubleClickOnACheckedCodeChecksIt()
    {
        TfrmElenco &e =
            Esegui(Scrivi("codici.csv", "cf\nbnclcu90e42a000r\nBNCLCU90E42A000X\n"), Controlla);
        QCOMPARE(e.lblConteggi->text(),
                 QStringLiteral("righe 2, valide 1, non valide 1, rifiutate 0"));
        DoppioClic(e, 1);
        TfrmMain &w = *m_w;
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::NonValido);
        QCOMPARE(w.TestoCodice(), QStringLiteral("BNCLCU90E42A000X"));
        DoppioClic(e, 0);
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Valido);
    }

    void AFileThatIsNoListIsRefused()
    {
        RegistroMessaggi &registro = *m_registro;
        Esegui(Scrivi("nomi.csv", "cognome;nome\nRossi;Mario\n"), Controlla);
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Il file non è un elenco utilizzabile.\nColonne mancanti "
                                "nell'intestazione: codice_fiscale."));
        Esegui(m_cartella->filePath(QStringLiteral("assente.csv")), Controlla);
        QCOMPARE(registro.messaggi.size(), 2);
        QVERIFY(registro.messaggi[1].testo.contains(QStringLiteral("file inesistente")));
    }

    void ALongListCanBeStopped()
    {
        QByteArray lunga = "codice_fiscale\n";
        for (int i = 0; i < 200000; ++i)
            lunga += "RSSMRA80A01H501U\n";
        const QString file = Scrivi("lunga.csv", lunga);
        Controllo<QAction>(m_w.get(), "mnuElenco")->trigger();
        TfrmElenco &e = *m_w->FinestraElenco();
        QTest::keyClicks(e.edtFile, file);
        e.cmbLavoro->setCurrentIndex(Controlla);
        e.btnEsegui->click();
        QVERIFY(e.InCorso());
        QVERIFY(e.btnFerma->isEnabled());
        QVERIFY(!e.btnEsegui->isEnabled());
        e.btnFerma->click();
        QTRY_VERIFY_WITH_TIMEOUT(!e.InCorso(), 20000);
        QVERIFY(e.lblConteggi->text().endsWith(QStringLiteral(" (interrotto)")));
        QVERIFY(e.Modello()->rowCount() < 200000);
        QVERIFY(e.btnEsegui->isEnabled());
    }

private:
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    std::unique_ptr<TfrmMain> m_w;
    std::unique_ptr<QTemporaryDir> m_cartella;
    std::unique_ptr<RegistroMessaggi> m_registro;
};

QTEST_MAIN(TestElenco)
#include "tst_elenco.moc"
