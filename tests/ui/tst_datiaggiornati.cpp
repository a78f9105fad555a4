// The Opzioni menu's update of the locality data: the file chooser answered through its hook,
// the summary window read, the tables reloaded without a restart, the About window naming the
// date of the data; a file that is not the register changes nothing.

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "../cli/RegistroProva.h"
#include "UAbout.h"
#include "UDatiAggiornati.h"
#include "UDialog.h"
#include "tst_main_ambiente.h"

namespace fs = std::filesystem;

namespace {

// The shipped data as installed, and a per-user folder of the test's own.
class AmbienteDati
{
public:
    // The test environment is built from an empty std::string, and the constructor body then
    // copies the four data files and Manifesto.txt from the source tree's data folder into its
    // installed data folder, overwriting any earlier copy. Every test therefore starts from the
    // same shipped set, whatever an earlier test left behind.
    AmbienteDati() : ambiente(std::string{})
    {
        const fs::path installati = ambiente.ambiente.cartellaDati.toStdString();
        for (const char *nome :
             {"WxDllclt0.xde", "WxDllclt1.xde", "WxDllslap.xde", "WxDllper.xde", "Manifesto.txt"})
            fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data" / nome, installati / nome,
                          fs::copy_options::overwrite_existing);
        // The per-user data folder lies inside the temporary directory, so an update writes only
        // there. QTemporaryDir::filePath only builds the path and creates nothing, which is why
        // registroRifiutatoNonCambiaNulla can check that a refused update never created the
        // folder.
        ambiente.ambiente.cartellaDatiUtente = m_utente.filePath(QStringLiteral("Velmora/dati"));
        m_registro = m_utente.filePath(QStringLiteral("registro.csv"));
        // The register is built from the data-src sources with ConCambiDiLuglio() applied; the
        // summary checks in aggiornaDalMenuERicaricaLeTabelle expect exactly the four change rows
        // this yields. Binary mode keeps the line endings as Testo() produces them, and the
        // temporary stream is flushed and closed when the statement ends.
        std::ofstream(m_registro.toStdString(), std::ios::binary)
            << registro_prova::Registro(std::string(VELMORA_SOURCE_DIR) + "/data-src")
                   .ConCambiDiLuglio()
                   .Testo();
    }

    QString Registro() const { return m_registro; }
    // This is the temporary root; tests check that the table folder lies under it and that no
    // Velmora folder appears in it.
    QString Utente() const { return m_utente.path(); }

    // It is declared before m_utente, so it is constructed first and destroyed last. Its per-user
    // folder is set in the constructor body, where m_utente already exists.
    AmbienteDiProva ambiente;

private:
    QTemporaryDir m_utente;
    QString m_registro;
};

// Answers the file choosers in turn: the first with `comuni`, the second (the table of states)
// with `stati`; records their titles.
class RispostePerFile
{
public:
    // The second chooser, and any later one, receives `stati`, which is an empty string unless one
    // is given.
    RispostePerFile(QString comuni, QString stati = {})
    {
        // The hook this replaces is kept and put back by the destructor, so the answers hold only
        // while this object lives. The lambda captures `this` and appends to titoli, so the object
        // must outlive every chooser it answers.
        m_precedente = ImpostaRispostaFile([this, comuni, stati](const RichiestaFile &r) {
            titoli << r.titolo;
            // The number of titles recorded so far selects the answer. After the first append the
            // size is 1, so the first chooser gets `comuni`; from the second on, `stati` is
            // returned.
            return titoli.size() == 1 ? comuni : stati;
        });
    }
    ~RispostePerFile() { ImpostaRispostaFile(m_precedente); }

    QStringList titoli;

private:
    RispostaFile m_precedente;
};

} // namespace

class TestDatiAggiornati : public QObject
{
    Q_OBJECT

private slots:
    void aggiornaDalMenuERicaricaLeTabelle()
    {
        AmbienteDati dati;
        RegistroMessaggi registro;
        auto w = dati.ambiente.Finestra();
        // The installed table starts with 14068 rows; after the update the same count must read
        // 14070, which shows that the tables were reloaded.
        QCOMPARE(w->Tabelle().comuni.Righe(), 14068);
        QCOMPARE(w->FinestraAbout()->lblDatiLocalita->text(),
                 QStringLiteral("Dati delle località aggiornati al 22/01/2024"));
        // A place chosen before the update stays chosen afterwards.
        Digita(Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita"), QStringLiteral("ABANO TERME"));
        QVERIFY(w->LuogoScelto());

        // Only the register is given, so the states chooser receives an empty string. The checks
        // below still expect two titles and no message.
        RispostePerFile risposte(dati.Registro());
        // The summary window, answered once it is the modal window on top (the progress window
        // comes first).
        QString riepilogo;
        QList<QStringList> righe;
        // trigger() runs the whole update in nested modal loops and returns only when it ends.
        // This timer, started first, polls every 10 ms from inside those loops and ignores every
        // modal window until the summary is the one on top.
        QTimer attesa;
        attesa.setInterval(10);
        connect(&attesa, &QTimer::timeout, [&] {
            auto *finestra = qobject_cast<TfrmDatiAggiornati *>(QApplication::activeModalWidget());
            if (!finestra)
                return;
            attesa.stop();
            riepilogo = finestra->lblRiepilogo->text();
            // Each cell is read row by row and column by column, so `righe` can be compared whole
            // with `attese`.
            for (int r = 0; r < finestra->stgCambi->rowCount(); ++r) {
                QStringList celle;
                for (int c = 0; c < finestra->stgCambi->columnCount(); ++c)
                    celle << finestra->stgCambi->item(r, c)->text();
                righe << celle;
            }
            // Clicking OK ends the summary's loop, so trigger() returns and the checks below see
            // the finished update.
            finestra->btnOK->click();
        });
        attesa.start();
        Controllo<QWidget>(w.get(), "mnuOpzioni"); // the menu holds the command
        w->findChild<QAction *>(QStringLiteral("mnuAggiornaDati"))->trigger();

        // Two choosers were asked, the municipalities first and then the table of states; only the
        // first title is checked.
        QCOMPARE(risposte.titoli.size(), 2);
        QCOMPARE(risposte.titoli[0], QStringLiteral("Velmora - Archivio dei comuni (ANPR)"));
        QVERIFY(registro.messaggi.isEmpty());
        QCOMPARE(riepilogo,
                 QStringLiteral("Dati delle località aggiornati al 01/07/2024: 13846 comuni "
                                "(7896 attivi) e 224 stati esteri.\nNuovi: 1, cessati: 1, "
                                "rinominati: 1, cambi di provincia: 1."));
        const QList<QStringList> attese = {
            {"nuovo", "M500", "NUOVA ABBADIA", "LO", "01/07/2024"},
            {"cessato", "A004", "ABBADIA CERRETO", "LO", "30/06/2024"},
            {"rinominato", "A001", "ABANO TERME EUGANEA", "PD", "01/07/2024"},
            {"cambio provincia", "A005", "ABBADIA LARIANA", "CO", "01/07/2024"},
        };
        QCOMPARE(righe, attese);

        // The tables come from the new set, without a restart.
        QVERIFY(w->CartellaTabelle().startsWith(dati.Utente()));
        QCOMPARE(w->Tabelle().comuni.Righe(), 14070);
        QCOMPARE(w->FinestraAbout()->lblDatiLocalita->text(),
                 QStringLiteral("Dati delle località aggiornati al 01/07/2024"));
        // The place chosen before the update is still chosen, and its province is read again from
        // the new table.
        QVERIFY(w->LuogoScelto());
        QCOMPARE(Controllo<QLineEdit>(w.get(), "edtProvincia")->text(), QStringLiteral("PD"));

        auto *luogo = Controllo<QLineEdit>(w.get(), "edtLuogoDiNascita");
        // The field is then retyped as a user would: the window is made active and the place field
        // focused. processEvents delivers the focus change before hasFocus is read.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        luogo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(luogo->hasFocus());
        // Clearing the field empties the province at once.
        luogo->clear();
        QCOMPARE(Controllo<QLineEdit>(w.get(), "edtProvincia")->text(), QString());
        // NUOVA ABBADIA is the row the summary lists as new (M500, LO). Completing it shows that
        // the typing uses the reloaded table.
        QTest::keyClicks(luogo, QStringLiteral("NUOVA ABBADIA"));
        QVERIFY(w->LuogoScelto());
        QCOMPARE(Controllo<QLineEdit>(w.get(), "edtProvincia")->text(), QStringLiteral("LO"));
    }

    void registroRifiutatoNonCambiaNulla()
    {
        AmbienteDati dati;
        RegistroMessaggi registro;
        auto w = dati.ambiente.Finestra();
        // The truncated copy holds the first half of the register's bytes (integer division),
        // which cuts the file partway through its records. The inner scope closes both files
        // before the update reads the copy.
        const QString tagliato = QDir(dati.Utente()).filePath(QStringLiteral("tagliato.csv"));
        {
            QFile intero(dati.Registro());
            QVERIFY(intero.open(QIODevice::ReadOnly));
            QFile file(tagliato);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(intero.read(intero.size() / 2));
        }
        const QString prima = w->CartellaTabelle();
        RispostePerFile risposte(tagliato);
        // No timer answers a summary here, because the refusal is expected as a message instead of
        // a window.
        w->findChild<QAction *>(QStringLiteral("mnuAggiornaDati"))->trigger();

        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        // The message must begin with the fixed refusal text, two newlines, the path of the
        // refused file and ", riga ", so it points at a line of that file.
        QVERIFY(registro.messaggi[0].testo.startsWith(
            QStringLiteral("Il file non è stato accettato: i dati delle località in uso non sono "
                           "cambiati.\n\n") +
            tagliato + QStringLiteral(", riga ")));
        // Nothing has moved: the same table folder, the installed row count, no per-user folder
        // and no summary window.
        QCOMPARE(w->CartellaTabelle(), prima);
        QCOMPARE(w->Tabelle().comuni.Righe(), 14068);
        QVERIFY(!QFileInfo::exists(dati.ambiente.ambiente.cartellaDatiUtente));
        QVERIFY(w->FinestraDatiAggiornati() == nullptr);
    }

    // A per-user set that fails its manifest: the damaged-file notice, and the installed data.
    void insiemeDanneggiatoAvvisaEUsaIDatiInstallati()
    {
        // There are two phases. Inside the block a successful update writes the per-user set, and
        // that window is destroyed when the block ends. After that, one file of the set is damaged
        // and a fresh window starts on it.
        AmbienteDati dati;
        {
            RegistroMessaggi registro;
            auto w = dati.ambiente.Finestra();
            RispostePerFile risposte(dati.Registro());
            QTimer attesa;
            attesa.setInterval(10);
            connect(&attesa, &QTimer::timeout, [&] {
                if (auto *f =
                        qobject_cast<TfrmDatiAggiornati *>(QApplication::activeModalWidget())) {
                    attesa.stop();
                    f->btnOK->click();
                }
            });
            attesa.start();
            w->findChild<QAction *>(QStringLiteral("mnuAggiornaDati"))->trigger();
            QVERIFY(registro.messaggi.isEmpty());
        }
        const QString comuni = QDir(dati.ambiente.ambiente.cartellaDatiUtente)
                                   .filePath(QStringLiteral("WxDllclt0.xde"));
        QFile file(comuni);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // One byte at offset 100 is overwritten in place. ReadWrite does not truncate, so the
        // file's size is unchanged and only a check of its content can find the damage.
        file.seek(100);
        file.write("?");
        file.close();

        RegistroMessaggi registro;
        auto w = dati.ambiente.Finestra();
        // At startup the damaged per-user set is set aside for the installed folder and its 14068
        // rows.
        QCOMPARE(w->CartellaTabelle(), dati.ambiente.ambiente.cartellaDati);
        QCOMPARE(w->Tabelle().comuni.Righe(), 14068);
        // The notice is not required at construction. QTRY polls events for up to 2000 ms until
        // exactly one message has been recorded.
        QTRY_COMPARE_WITH_TIMEOUT(registro.messaggi.size(), 1, 2000);
        QVERIFY(registro.messaggi[0].testo.contains(QStringLiteral("WxDllclt0.xde")));
        QVERIFY(registro.messaggi[0].testo.contains(QStringLiteral("file danneggiato")));
        QVERIFY(registro.messaggi[0].testo.endsWith(
            QStringLiteral("Il programma usa i dati delle località installati con il programma.")));
    }

    void annullatoNonFaNulla()
    {
        AmbienteDati dati;
        RegistroMessaggi registro;
        auto w = dati.ambiente.Finestra();
        // The first chooser is answered with an empty string.
        RispostePerFile risposte(QString{});
        w->findChild<QAction *>(QStringLiteral("mnuAggiornaDati"))->trigger();
        // After an empty first answer, no second chooser is asked.
        QCOMPARE(risposte.titoli.size(), 1);
        QVERIFY(registro.messaggi.isEmpty());
        // Nothing is created under the temporary root, not even the Velmora folder.
        QVERIFY(!QFileInfo::exists(QDir(dati.Utente()).filePath(QStringLiteral("Velmora"))));
    }
};

QTEST_MAIN(TestDatiAggiornati)
#include "tst_datiaggiornati.moc"
