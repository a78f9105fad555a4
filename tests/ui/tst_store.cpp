// The archive window and the main window's archive commands, driven as a user drives them:
// Salva after a computation, the Archivio button, the list, its keys and buttons, and the
// messages, on a real archive file in a temporary per-user data directory.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "Archivio.h"
#include "RecordArchivio.h"
#include "UDialog.h"
#include "UExcept.h"
#include "UStore.h"
#include "tst_main_ambiente.h"

namespace {

// Fixture persons, with fields in the order surname, first name, code, sex, place of birth,
// province and date. Rossi is also what the main window computes from ROSSI, MARIO, M, ROMA and
// 01011980: the save test compares the entry it writes with Rossi.
const PersonaArchivio Rossi{"ROSSI", "MARIO", "RSSMRA80A01H501U", "M", "ROMA", "RM", "01/01/1980"};
const PersonaArchivio Bianchi{"BIANCHI", "LUCIA", "BNCLCU90E42A000R", "F",
                              "ACCIANO", "AQ",    "02/05/1990"};
const PersonaArchivio Verdi{"VERDI", "ANNA", "VRDNNA85T41F205X", "F", "MILANO", "MI", "01/12/1985"};

// The exact message for an archive file that does not exist. The blanks before each line break are
// part of it, since the tests compare it with QCOMPARE.
const QString TestoVuoto = QStringLiteral(
    "Archivio vuoto.                              \nPer inserire un codice fiscale, utilizzare "
    "\nil pulsante \"Salva\" dopo averlo calcolato ");
// The message for an archive file that exists but holds no record, as after deleting its only
// entry.
const QString TestoVuotoDopoSalva =
    QStringLiteral("Archivio vuoto.                              \nDopo aver calcolato un Codice "
                   "Fiscale è possibile\ninserirlo in archivio utilizzando il pulsante "
                   "\"Salva\" ");

// Captions of column 0 in model order, the order the list shows. The tests expect this order to be
// sorted by name even when the file holds the records in another order.
QStringList Didascalie(const TfrmStore &s)
{
    QStringList righe;
    for (int r = 0; r < s.Modello()->rowCount(); ++r)
        righe << s.Modello()->index(r, 0).data().toString();
    return righe;
}

// The row of the first selected index, or -1 when nothing is selected.
int RigaSelezionata(const TfrmStore &s)
{
    const QModelIndexList righe = s.ListView1->selectionModel()->selectedRows();
    return righe.isEmpty() ? -1 : righe.first().row();
}

// visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
// itself. It lands on the centre of the row's first cell.
void ClicSullaRiga(TfrmStore &s, int riga)
{
    const QRect r = s.ListView1->visualRect(s.Modello()->index(riga, 0));
    QTest::mouseClick(s.ListView1->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each test runs on a fresh temporary XDG_DATA_HOME, so the archive file and its backup start
// absent and nothing carries over between tests.
class TestStore : public QObject
{
    Q_OBJECT

    QString File() const { return m_xdg->filePath(QStringLiteral("Velmora/CFSTore.xde")); }

    // The archive file holding these persons, in this order.
    void Prepara(const std::vector<PersonaArchivio> &persone)
    {
        // QTemporaryDir creates only its root, so the program's subdirectory has to be made before
        // the file can be opened.
        QDir().mkpath(m_xdg->filePath(QStringLiteral("Velmora")));
        // Truncate makes each call replace what an earlier call wrote;
        // richiamoDiNomiConDueSpaziInterni relies on this when it prepares a new file in every
        // pass of its loop.
        QFile file(File());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const PersonaArchivio &p : persone) {
            // Records are written back to back, in the given order, as RecordDaVoce builds them.
            // The file is closed when QFile goes out of scope at the end of the function.
            const std::string record = RecordDaVoce(VoceArchivio::DaPersona(p));
            file.write(record.data(), static_cast<qint64>(record.size()));
        }
    }

    // Reads the file on its own, without the window, and returns the codes in file order. A failed
    // read gives an empty vector: Leggi returning true means failure, as the save test's
    // QVERIFY(!archivio.Leggi()) shows.
    std::vector<std::string> CodiciNelFile() const
    {
        Archivio archivio(File().toStdString());
        std::vector<std::string> codici;
        if (archivio.Leggi())
            return codici;
        for (const VoceArchivio &v : archivio.Voci())
            codici.emplace_back(v.Codice());
        return codici;
    }

    // Opens the archive window with the main window's Archivio button and runs `azione` on
    // it once it is active; closes it afterwards when the action left it open.
    void Apri(const std::function<void(TfrmStore &)> &azione)
    {
        // Stays false when no archive window was the active modal widget; the QVERIFY2 after the
        // click then fails.
        bool eseguita = false;
        // The timer is armed before the click. The click blocks in the archive window's modal
        // loop, so this lambda runs inside that loop, and eseguita is already set when the click
        // returns.
        QTimer::singleShot(0, [&] {
            auto *s = qobject_cast<TfrmStore *>(QApplication::activeModalWidget());
            if (!s)
                return;
            // Waits at most 200 × 5 ms, about one second, for the window to report itself
            // activated, so the action starts on a list that has finished loading.
            for (int i = 0; i < 200 && !s->Attivata(); ++i)
                QTest::qWait(5);
            eseguita = true;
            azione(*s);
            // Actions such as Tesserino close the window themselves; reject only the ones that
            // leave it open, so the modal loop ends and the click returns.
            if (s->isVisible())
                s->reject();
        });
        Controllo<QPushButton>(m_w.get(), "btnVedi")->click();
        QVERIFY2(eseguita, "the archive window did not open");
        // The main window is the active one again, as when the archive window closes.
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    // The date is typed as eight digits, for example 01011980, which the window later shows as
    // 01/01/1980. A successful computation must leave the window in the RisultatoCalcolo state.
    void Calcola(const QString &cognome, const QString &nome, const QString &sesso,
                 const QString &luogo, const QString &data)
    {
        DigitaDati(*m_w, cognome, nome, sesso, luogo, data);
        Controllo<QPushButton>(m_w.get(), "btnCalcola")->click();
        QCOMPARE(m_w->StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
    }

private slots:
    void init()
    {
        // XDG_DATA_HOME is set before the environment and the window are built, so the program's
        // archive path falls inside this temporary directory.
        m_xdg = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_xdg->path().toUtf8());
        m_ambiente = std::make_unique<AmbienteDiProva>();
        m_w = m_ambiente->Finestra();
    }
    void cleanup()
    {
        // The window goes first, then its environment. The temporary directory goes last, so the
        // archive files are removed only after nothing uses them.
        m_w.reset();
        m_ambiente.reset();
        m_xdg.reset();
    }

    void finestraComeDisegnata()
    {
        RegistroMessaggi registro;
        Prepara({Rossi});
        Apri([](TfrmStore &s) {
            QCOMPARE(s.windowTitle(), QStringLiteral("Velmora - Archivio"));
            QCOMPARE(s.size(), QSize(448, 333));
            QCOMPARE(s.ListView1->height(), 272);
            // Header texts and column widths are paired by column index. The first title keeps its
            // leading blanks.
            const QStringList titoli = {"    Cognome e Nome", "Codice Fiscale", "Sex",
                                        "Luogo di nascita",   "Provincia",      "Data di nascita"};
            const int larghezze[] = {200, 120, 35, 130, 35, 80};
            for (int c = 0; c < titoli.size(); ++c) {
                QCOMPARE(s.Modello()->headerData(c, Qt::Horizontal).toString(), titoli[c]);
                QCOMPARE(s.ListView1->columnWidth(c), larghezze[c]);
            }
            QCOMPARE(s.ListView1->toolTip(),
                     QStringLiteral("Usa la combinazione di tasti\nShift + <Iniziali Cognome> "
                                    "\nper un accesso immediato al\nnominativo desiderato."));
            QCOMPARE(s.btnTesserino->text(), QStringLiteral("&Tesserino"));
            QCOMPARE(s.btnDati->text(), QStringLiteral("&Dati"));
            QCOMPARE(s.btnElimina->text(), QStringLiteral("&Elimina"));
            QCOMPARE(s.btnChiudiArchivio->text(), QStringLiteral("&Chiudi"));
            QVERIFY(s.pnlInCorso->isHidden());
            QCOMPARE(s.lblInCorso->text(),
                     QStringLiteral("Caricamento in corso.\nAttendere per favore..."));
            // The view menu is neither visible nor enabled; only the details view is checked, and
            // the hidden, disabled combo box still reads vsReport.
            QVERIFY(!s.mnuStoreVedi->menuAction()->isVisible());
            QVERIFY(!s.mnuStoreVedi->menuAction()->isEnabled());
            QVERIFY(s.mnuStoreIconeDettagli->isChecked());
            QVERIFY(s.ComboBox1->isHidden() && !s.ComboBox1->isEnabled());
            QCOMPARE(s.ComboBox1->currentText(), QStringLiteral("vsReport"));
            // The count in the label is the number of entries; here the file holds one record.
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 1"));
            const QModelIndex riga = s.Modello()->index(0, 0);
            // The caption joins surname and first name with two blanks.
            QCOMPARE(riga.data().toString(), QStringLiteral("ROSSI  MARIO"));
            QCOMPARE(riga.siblingAtColumn(1).data().toString(), QStringLiteral("RSSMRA80A01H501U"));
            QCOMPARE(riga.siblingAtColumn(2).data().toString(), QStringLiteral("M"));
            QCOMPARE(riga.siblingAtColumn(3).data().toString(), QStringLiteral("ROMA"));
            QCOMPARE(riga.siblingAtColumn(4).data().toString(), QStringLiteral("RM"));
            QCOMPARE(riga.siblingAtColumn(5).data().toString(), QStringLiteral("01/01/1980"));
        });
        QVERIFY(registro.messaggi.isEmpty());
    }

    void codiceInteroNellaSuaColonna()
    {
        // A code of wide letters is shown whole in its 120-pixel column, never cut short.
        const PersonaArchivio larghi{"MOMMO", "WANDA", "MMMWND66M66M666M", "F",
                                     "ROMA",  "RM",    "26/08/1966"};
        Prepara({Rossi, larghi});
        Apri([](TfrmStore &s) {
            // The width left for the text is the cell's width less one focus-frame margin plus one
            // pixel, taken on each side. If elidedText returns the text unchanged, the whole code
            // fits with no ellipsis.
            const int margini = 2 * (s.ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                       nullptr, s.ListView1) +
                                     1);
            const QFontMetrics metrica(s.ListView1->font());
            for (int r = 0; r < s.Modello()->rowCount(); ++r) {
                const QModelIndex codice = s.Modello()->index(r, 1);
                const QString testo = codice.data().toString();
                QCOMPARE(metrica.elidedText(testo, Qt::ElideRight,
                                            s.ListView1->visualRect(codice).width() - margini),
                         testo);
            }
        });
    }

    void accentiDelleMaiuscoleInteri()
    {
        // The accent over a capital (ÒDDONE, ÈRCOLI) is drawn inside its row, not cut off by
        // the row's top edge.
        const PersonaArchivio accentato{"\xD2"
                                        "DDONE",
                                        "\xC8"
                                        "RCOLE",
                                        "DDNRCL66C03D969N",
                                        "M",
                                        "GENOVA",
                                        "GE",
                                        "03/03/1966"};
        Prepara({accentato, Rossi});
        Apri([](TfrmStore &s) {
            const QFontMetrics metrica(s.ListView1->font());
            // In Qt the rectangle's top is measured from the baseline and is negative above it. It
            // covers the highest accent of these capitals.
            const QRect tinta = metrica.boundingRect(QStringLiteral("ÒÈÀÙÌ"));
            for (int r = 0; r < s.Modello()->rowCount(); ++r) {
                const int altezza = s.ListView1->visualRect(s.Modello()->index(r, 0)).height();
                // The text line is centred in its row; the accents stand above its baseline.
                const int rigaSopra = (altezza - metrica.height()) / 2;
                // rigaSopra plus ascent is the baseline within the row, and adding tinta.top gives
                // the highest ink. For example, a row of height 20 with a font of height 16,
                // ascent 13 and ink top -15 gives 2 + 13 - 15 = 0, which just passes.
                QVERIFY2(rigaSopra + metrica.ascent() + tinta.top() >= 0,
                         qPrintable(QStringLiteral("row %1 of height %2").arg(r).arg(altezza)));
            }
        });
    }

    void tastiCheRichiamano()
    {
        Prepara({Rossi, Bianchi});
        // Each case names a key and its modifiers, and says whether that key must recall the
        // selected person into the main window.
        const struct
        {
            const char *nome;
            Qt::Key tasto;
            Qt::KeyboardModifiers modificatori;
            bool richiama;
        } casi[] = {
            {"Shift and a letter", Qt::Key_R, Qt::ShiftModifier, true},
            {"a letter", Qt::Key_B, Qt::NoModifier, true},
            {"a digit", Qt::Key_5, Qt::NoModifier, true},
            {"an apostrophe", Qt::Key_Apostrophe, Qt::NoModifier, true},
            {"the blank", Qt::Key_Space, Qt::NoModifier, true},
            {"Enter", Qt::Key_Return, Qt::NoModifier, true},
            {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true},
            {"an arrow", Qt::Key_Down, Qt::NoModifier, false},
            {"a function key", Qt::Key_F5, Qt::NoModifier, false},
            {"Ctrl and a letter", Qt::Key_C, Qt::ControlModifier, false},
            {"Delete with Shift", Qt::Key_Delete, Qt::ShiftModifier, false},
        };
        RegistroMessaggi registro;
        Apri([&](TfrmStore &s) {
            for (const auto &caso : casi) {
                // The flag is cleared and the focus put back before each key, so each check sees
                // only that key's effect.
                m_w->ImpostaRichiamato(false);
                s.ListView1->setFocus();
                QTest::keyClick(s.ListView1, caso.tasto, caso.modificatori);
                QVERIFY2(m_w->Richiamato() == caso.richiama, caso.nome);
                // No key in the table closes the window, whether it recalls a person or not.
                QVERIFY2(s.isVisible(), caso.nome);
            }
        });
        QVERIFY(registro.messaggi.isEmpty());
    }

    void archivioMancanteOgniVoltaIlSuoMessaggio()
    {
        RegistroMessaggi registro;
        // Opening twice with the file absent must show the message both times, not only the first
        // time.
        for (int volta = 0; volta < 2; ++volta) {
            Apri([](TfrmStore &s) {
                QCOMPARE(s.Modello()->rowCount(), 0);
                QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 0"));
            });
            QCOMPARE(registro.messaggi.size(), volta + 1);
            const MessaggioMostrato &m = registro.messaggi.last();
            QCOMPARE(m.canale, CanaleMessaggio::Standard);
            QCOMPARE(m.titolo, QStringLiteral("Velmora - Archivio"));
            QCOMPARE(m.testo, TestoVuoto);
            QCOMPARE(m.icona, QMessageBox::Critical);
        }
        // Opening the window on a missing archive does not create the file.
        QVERIFY(!QFile::exists(File()));
    }

    void comandiDellArchivioPerStato()
    {
        // A command counts as available when its quick button and its menu action are enabled and
        // its push button is not hidden.
        auto abilitati = [this](const char *pulsante, const char *veloce, const char *voce) {
            return Controllo<QToolButton>(m_w.get(), veloce)->isEnabled() &&
                   m_w->findChild<QAction *>(QLatin1String(voce))->isEnabled() &&
                   !Controllo<QPushButton>(m_w.get(), pulsante)->isHidden();
        };
        QVERIFY(abilitati("btnVedi", "spbVedi", "mnuVedi"));
        QVERIFY(!abilitati("btnSalva", "spbSalva", "mnuSalva"));
        // After a computation the archive can no longer be opened and the result can be saved. The
        // check command then leaves neither available.
        Calcola("ROSSI", "MARIO", "M", "ROMA", "01011980");
        QVERIFY(!abilitati("btnVedi", "spbVedi", "mnuVedi"));
        QVERIFY(abilitati("btnSalva", "spbSalva", "mnuSalva"));
        m_w->mnuControllaCFClick();
        QVERIFY(!abilitati("btnVedi", "spbVedi", "mnuVedi"));
        QVERIFY(!abilitati("btnSalva", "spbSalva", "mnuSalva"));
    }

    void salvaDallaFinestraPrincipale()
    {
        RegistroMessaggi registro;
        // The input is typed in mixed case, yet the saved entry equals Rossi, all in capitals.
        Calcola("Rossi", "Mario", "m", "ROMA", "01011980");
        Controllo<QPushButton>(m_w.get(), "btnSalva")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Salva in Archivio"));
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Il Codice Fiscale è stato memorizzato in archivio!"));
        QCOMPARE(registro.messaggi[0].icona, QMessageBox::Information);
        // The file holds exactly one record.
        QCOMPARE(QFileInfo(File()).size(), qint64(RecordArchivio));
        Archivio archivio(File().toStdString());
        QVERIFY(!archivio.Leggi());
        QCOMPARE(archivio.Voci()[0], VoceArchivio::DaPersona(Rossi));

        // Saving again through the quick button is refused as a duplicate with a warning, and the
        // file size stays at one record.
        Controllo<QToolButton>(m_w.get(), "spbSalva")->click();
        QCOMPARE(registro.messaggi.size(), 2);
        QCOMPARE(registro.messaggi[1].testo,
                 QStringLiteral("Codice Fiscale già presente in archivio!"));
        QCOMPARE(registro.messaggi[1].icona, QMessageBox::Warning);
        QCOMPARE(QFileInfo(File()).size(), qint64(RecordArchivio));

        // Returning to the calculation state enables the Archivio button again, which the result
        // state disables.
        Controllo<QPushButton>(m_w.get(), "btnContinuaCalc")->click();
        Apri([](TfrmStore &s) {
            QCOMPARE(Didascalie(s), QStringList{QStringLiteral("ROSSI  MARIO")});
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 1"));
        });
        // Opening the archive window adds no message.
        QCOMPARE(registro.messaggi.size(), 2);
    }

    // Once the window has read the list, a save inserts the new entry in sorted order in the
    // window and selects it. In the file the new record goes at the end.
    void salvaConElencoLettoInserisceAlSuoPosto()
    {
        Prepara({Verdi, Rossi});
        RegistroMessaggi registro;
        Apri([](TfrmStore &s) { QCOMPARE(s.Modello()->rowCount(), 2); });
        Calcola("BIANCHI", "LUCIA", "F", "ACCIANO", "02051990");
        Controllo<QPushButton>(m_w.get(), "btnSalva")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].icona, QMessageBox::Information);
        // The archive window object outlives its closing, so the list it last held can be
        // inspected here.
        TfrmStore &s = *m_w->Store();
        QCOMPARE(Didascalie(s), (QStringList{"BIANCHI  LUCIA", "ROSSI  MARIO", "VERDI  ANNA"}));
        QCOMPARE(RigaSelezionata(s), 0);
        QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 3"));
        QCOMPARE(CodiciNelFile(), (std::vector<std::string>{"VRDNNA85T41F205X", "RSSMRA80A01H501U",
                                                            "BNCLCU90E42A000R"}));
    }

    // A save made before the window has ever read the list still checks the whole file, so the
    // duplicate is found and nothing is appended.
    void salvaPrimaDellaLetturaVedeTuttoLArchivio()
    {
        Prepara({Verdi, Rossi});
        RegistroMessaggi registro;
        Calcola("ROSSI", "MARIO", "M", "ROMA", "01011980");
        Controllo<QPushButton>(m_w.get(), "btnSalva")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Codice Fiscale già presente in archivio!"));
        QCOMPARE(CodiciNelFile(),
                 (std::vector<std::string>{"VRDNNA85T41F205X", "RSSMRA80A01H501U"}));
        Controllo<QPushButton>(m_w.get(), "btnContinuaCalc")->click();
        Apri([](TfrmStore &s) {
            QCOMPARE(Didascalie(s), (QStringList{"ROSSI  MARIO", "VERDI  ANNA"}));
        });
    }

    // A directory at the archive's path makes the write fail. The error arrives on the exception
    // channel as EInOutError, names the path, leaves the count at zero and leaves the directory in
    // place.
    void salvaCheFallisceNonLasciaNulla()
    {
        // A directory where the archive should be: nothing can be written there.
        QDir().mkpath(File());
        RegistroMessaggi registro;
        Calcola("ROSSI", "MARIO", "M", "ROMA", "01011980");
        Controllo<QPushButton>(m_w.get(), "btnSalva")->click();
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
        QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("EInOutError"));
        QVERIFY(registro.messaggi[0].testo.contains(File()));
        QCOMPARE(m_w->Store()->ConteggioArchivio(), 0);
        QVERIFY(QFileInfo(File()).isDir());
    }

    // The read failure is reported as a critical message that names the path and says it is a
    // folder. The list stays empty and the directory is left alone.
    void archivioIlleggibileNominatoENonToccato()
    {
        QDir().mkpath(File());
        RegistroMessaggi registro;
        Apri([](TfrmStore &s) { QCOMPARE(s.Modello()->rowCount(), 0); });
        QVERIFY(!registro.messaggi.isEmpty());
        QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Archivio"));
        QCOMPARE(registro.messaggi[0].icona, QMessageBox::Critical);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Impossibile leggere il file \"") + File() +
                     QStringLiteral("\": il percorso indica una cartella"));
        QVERIFY(QFileInfo(File()).isDir());
    }

    void richiamoConTesserino()
    {
        Prepara({Rossi, Bianchi});
        RegistroMessaggi registro;
        // The card is taken before the recall, so the recall can be shown to have drawn a
        // different one.
        const QImage cartaVuota = m_w->Tesserino();
        Apri([](TfrmStore &s) {
            QCOMPARE(Didascalie(s), (QStringList{"BIANCHI  LUCIA", "ROSSI  MARIO"}));
            // On opening, the first row is selected; the click moves the selection to ROSSI.
            QCOMPARE(RigaSelezionata(s), 0);
            ClicSullaRiga(s, 1);
            QCOMPARE(RigaSelezionata(s), 1);
            s.btnTesserino->click();
            QVERIFY(!s.isVisible());
        });
        QVERIFY(registro.messaggi.isEmpty());
        TfrmMain &w = *m_w;
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
        // The recalled code is shown in groups split by blanks.
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(),
                 QStringLiteral("RSS MRA 80A01 H501U"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), QStringLiteral("ROSSI"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtNome")->text(), QStringLiteral("MARIO"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtSesso")->text(), QStringLiteral("M"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("RM"));
        QCOMPARE(w.TestoData(), QStringLiteral("01/01/1980"));
        QVERIFY(Controllo<QLineEdit>(&w, "edtCognome")->isHidden());
        QVERIFY(w.Tesserino() != cartaVuota);
        QVERIFY(!Controllo<QPushButton>(&w, "btnSalva")->isHidden());
        QVERIFY(w.LuogoScelto());
        // The window closed: the recalled flag is down again.
        QVERIFY(!w.Richiamato());
        // The window keeps the index of the row that was recalled.
        QCOMPARE(m_w->Store()->IndiceRicordato(), 1);
    }

    void richiamoDiNomiConDueSpaziInterni()
    {
        // Surname and first name come back as they were stored, also when one holds two
        // blanks in a row, which the caption cannot tell from its own separator.
        const struct
        {
            const char *nome;
            PersonaArchivio persona;
            bool tesserino;
        } casi[] = {
            {"surname, with card",
             {"DE  LUCA", "MARIO", "DLCMRA80A01H501Z", "M", "ROMA", "RM", "01/01/1980"},
             true},
            {"first name, as data",
             {"ROSSI", "GIAN  MARIA", "RSSGMR80A01H501X", "M", "ROMA", "RM", "01/01/1980"},
             false},
        };
        for (const auto &caso : casi) {
            Prepara({caso.persona});
            // Brings the main window back to calculation before each case, since a recall with
            // card leaves it showing a result.
            m_w->mnuCalcolaCFClick();
            // Copied into a plain bool so the lambda captures it by value.
            const bool tesserino = caso.tesserino;
            Apri([tesserino](TfrmStore &s) { (tesserino ? s.btnTesserino : s.btnDati)->click(); });
            QVERIFY2(Controllo<QLineEdit>(m_w.get(), "edtCognome")->text() ==
                         QString::fromLatin1(caso.persona.cognome),
                     caso.nome);
            QVERIFY2(Controllo<QLineEdit>(m_w.get(), "edtNome")->text() ==
                         QString::fromLatin1(caso.persona.nome),
                     caso.nome);
        }
    }

    void richiamoDeiDatiSenzaTesserino()
    {
        Prepara({Rossi, Bianchi});
        const QImage carta = m_w->Tesserino();
        Apri([](TfrmStore &s) { s.btnDati->click(); });
        TfrmMain &w = *m_w;
        // Recalling only the data leaves the card as it was and the window in the Calcolo state,
        // with the code label blank.
        QVERIFY(w.Tesserino() == carta);
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::Calcolo);
        QCOMPARE(Controllo<QLineEdit>(&w, "edtCognome")->text(), QStringLiteral("BIANCHI"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtNome")->text(), QStringLiteral("LUCIA"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtSesso")->text(), QStringLiteral("F"));
        // The place field is compared after trimming, so any padding the field adds does not
        // matter.
        QCOMPARE(Controllo<QLineEdit>(&w, "edtLuogoDiNascita")->text().trimmed(),
                 QStringLiteral("ACCIANO"));
        QCOMPARE(Controllo<QLineEdit>(&w, "edtProvincia")->text(), QStringLiteral("AQ"));
        QCOMPARE(w.TestoData(), QStringLiteral("02/05/1990"));
        QVERIFY(!Controllo<QLineEdit>(&w, "edtCognome")->isHidden());
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text().trimmed(), QString());
        QCOMPARE(w.Sostituzioni(), 0);
        QVERIFY(!w.Richiamato());
        QVERIFY(!w.DettagliDisponibili());
        // The recalled data compute as typed ones.
        Controllo<QPushButton>(&w, "btnCalcola")->click();
        QCOMPARE(Controllo<QLabel>(&w, "lblCodFisc")->text(),
                 QStringLiteral("BNC LCU 90E42 A000R"));
    }

    void letteraDigitataRichiamaPrimaCheLaSelezioneSiSposti()
    {
        Prepara({Rossi, Bianchi});
        Apri([this](TfrmStore &s) {
            QCOMPARE(RigaSelezionata(s), 0);
            // Shift+R first recalls the row selected when the key arrives, BIANCHI. Only then does
            // the type-ahead move the selection to ROSSI, row 1.
            QTest::keyClick(s.ListView1, Qt::Key_R, Qt::ShiftModifier);
            QCOMPARE(Controllo<QLineEdit>(m_w.get(), "edtCognome")->text(),
                     QStringLiteral("BIANCHI"));
            QCOMPARE(m_w->StatoCorrente(), TfrmMain::Stato::RisultatoCalcolo);
            QVERIFY(m_w->Richiamato());
            QCOMPARE(RigaSelezionata(s), 1);
            QVERIFY(s.isVisible());
            // A double click recalls the person under it, and the window stays open too.
            ClicSullaRiga(s, 1);
            QTest::mouseDClick(s.ListView1->viewport(), Qt::LeftButton, {},
                               s.ListView1->visualRect(s.Modello()->index(1, 0)).center());
            QCOMPARE(Controllo<QLineEdit>(m_w.get(), "edtCognome")->text(),
                     QStringLiteral("ROSSI"));
            QVERIFY(s.isVisible());
            // Escape closes the window, and closing lowers the recalled flag again, as the check
            // after Apri shows.
            QTest::keyClick(s.ListView1, Qt::Key_Escape);
            QVERIFY(!s.isVisible());
        });
        QVERIFY(!m_w->Richiamato());
    }

    void ricercaPerInizialiSempreSulNominativo()
    {
        // Wherever in the row the person was clicked, the letters typed look for the caption.
        Prepara({Rossi, Bianchi, Verdi});
        Apri([](TfrmStore &s) {
            // The columns in sight without scrolling.
            for (int colonna : {0, 1, 2, 3}) {
                const QRect cella = s.ListView1->visualRect(s.Modello()->index(0, colonna));
                QTest::mouseClick(s.ListView1->viewport(), Qt::LeftButton, {}, cella.center());
                QCOMPARE(RigaSelezionata(s), 0);
                QTest::keyClick(s.ListView1, Qt::Key_V, Qt::ShiftModifier);
                // Whichever column was clicked, Shift+V selects VERDI, row 2, because the search
                // looks at the caption.
                QVERIFY2(RigaSelezionata(s) == 2, qPrintable(QString::number(colonna)));
                // Past the type-ahead's pause, the next letters start a new search.
                QTest::qWait(QApplication::keyboardInputInterval() + 50);
            }
        });
    }

    void eliminaConDomandaESelezionaLUltimo()
    {
        Prepara({Rossi, Bianchi, Verdi});
        RegistroMessaggi registro;
        Apri([&](TfrmStore &s) {
            ClicSullaRiga(s, 2);
            // The No answer is queued before the click that asks. Nothing is deleted and the
            // question is recorded with its title, text, icon and buttons.
            registro.Rispondi(QMessageBox::No);
            s.btnElimina->click();
            QCOMPARE(s.Modello()->rowCount(), 3);
            QCOMPARE(registro.messaggi.size(), 1);
            const MessaggioMostrato &domanda = registro.messaggi[0];
            QCOMPARE(domanda.titolo, QStringLiteral("Velmora - Eliminazione"));
            QCOMPARE(domanda.testo,
                     QStringLiteral("Eliminare questo codice fiscale\ndall'archivio?"));
            QCOMPARE(domanda.icona, QMessageBox::Question);
            QCOMPARE(domanda.pulsanti, QMessageBox::Yes | QMessageBox::No);

            registro.Rispondi(QMessageBox::Yes);
            s.btnElimina->click();
            // Yes deletes VERDI, the last row, and the selection moves to the new last row, 1.
            QCOMPARE(Didascalie(s), (QStringList{"BIANCHI  LUCIA", "ROSSI  MARIO"}));
            QCOMPARE(RigaSelezionata(s), 1);
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 2"));
            QVERIFY(s.isVisible());
        });
        // The file keeps the remaining records in their original file order, and a .BAK copy
        // exists after the deletion.
        QCOMPARE(CodiciNelFile(),
                 (std::vector<std::string>{"RSSMRA80A01H501U", "BNCLCU90E42A000R"}));
        QVERIFY(QFile::exists(m_xdg->filePath(QStringLiteral("Velmora/CFSTore.BAK"))));
    }

    void tastoCancOSenzaShift()
    {
        Prepara({Rossi, Bianchi});
        RegistroMessaggi registro(QMessageBox::Yes);
        Apri([&](TfrmStore &s) {
            // Delete with Shift neither asks nor deletes.
            QTest::keyClick(s.ListView1, Qt::Key_Delete, Qt::ShiftModifier);
            QVERIFY(registro.messaggi.isEmpty());
            QCOMPARE(s.Modello()->rowCount(), 2);
            // Plain Delete asks, the queued Yes answers, and the selected first row, BIANCHI, is
            // removed.
            QTest::keyClick(s.ListView1, Qt::Key_Delete);
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(Didascalie(s), QStringList{QStringLiteral("ROSSI  MARIO")});
        });
        QCOMPARE(CodiciNelFile(), std::vector<std::string>{"RSSMRA80A01H501U"});
    }

    void eliminaLUnicoEPoiArchivioVuoto()
    {
        Prepara({Rossi});
        RegistroMessaggi registro(QMessageBox::Yes);
        Apri([&](TfrmStore &s) {
            s.btnElimina->click();
            QCOMPARE(s.Modello()->rowCount(), 0);
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 0"));
            // Cleared so the count that follows covers only the second click, which finds nothing
            // selected.
            registro.messaggi.clear();
            s.btnElimina->click();
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Elimina"));
            QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Nessun dato selezionato."));
        });
        // Deleting the last entry leaves a file of zero bytes rather than removing it.
        QCOMPARE(QFileInfo(File()).size(), qint64(0));
        registro.messaggi.clear();
        Apri([&](TfrmStore &s) {
            // On the empty archive, Tesserino with nothing selected gives a message under the
            // archive's title and closes the window. The main window stays in Calcolo.
            s.btnTesserino->click();
            QVERIFY(!s.isVisible());
        });
        QCOMPARE(registro.messaggi.size(), 2);
        QCOMPARE(registro.messaggi[0].testo, TestoVuotoDopoSalva);
        QCOMPARE(registro.messaggi[1].titolo, QStringLiteral("Velmora - Archivio"));
        QCOMPARE(registro.messaggi[1].testo, QStringLiteral("Nessun dato selezionato."));
        QCOMPARE(m_w->StatoCorrente(), TfrmMain::Stato::Calcolo);
    }

    void eliminaDopoUnSalvataggioDiUnAltraCopia()
    {
        Prepara({Rossi, Bianchi});
        RegistroMessaggi registro(QMessageBox::Yes);
        Apri([&](TfrmStore &s) {
            // Another copy of the program saves while this window is open.
            Archivio altraCopia(File().toStdString());
            QCOMPARE(altraCopia.Salva(VoceArchivio::DaPersona(Verdi)).tipo,
                     EsitoSalvataggio::Tipo::Salvato);
            ClicSullaRiga(s, 1);
            // Deleting ROSSI, row 1, leaves a list that matches the file as it is now, with VERDI
            // included and BIANCHI first.
            s.btnElimina->click();
            QCOMPARE(Didascalie(s), (QStringList{"BIANCHI  LUCIA", "VERDI  ANNA"}));
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 2"));
        });
        QCOMPARE(CodiciNelFile(),
                 (std::vector<std::string>{"BNCLCU90E42A000R", "VRDNNA85T41F205X"}));
    }

    void fileCambiatoAFinestraChiusaVieneRiletto()
    {
        Prepara({Rossi});
        Apri([](TfrmStore &s) { QCOMPARE(s.Modello()->rowCount(), 1); });
        // The file changes while the window is closed, and the next opening reads it again.
        Archivio altraCopia(File().toStdString());
        QCOMPARE(altraCopia.Salva(VoceArchivio::DaPersona(Bianchi)).tipo,
                 EsitoSalvataggio::Tipo::Salvato);
        Apri([](TfrmStore &s) {
            QCOMPARE(Didascalie(s), (QStringList{"BIANCHI  LUCIA", "ROSSI  MARIO"}));
        });
    }

    void rileturaFallitaSvuotaElencoEConteggio()
    {
        Prepara({Rossi, Bianchi});
        Apri([](TfrmStore &s) { QCOMPARE(s.Modello()->rowCount(), 2); });
        // While the window is closed the archive's name comes to hold a folder.
        QVERIFY(QFile::remove(File()));
        // The file is replaced by a directory of the same name, so the next reading fails.
        QDir().mkpath(File());
        RegistroMessaggi registro;
        Apri([](TfrmStore &s) {
            QCOMPARE(s.Modello()->rowCount(), 0);
            QCOMPARE(s.ConteggioArchivio(), 0);
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 0"));
        });
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].icona, QMessageBox::Critical);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Impossibile leggere il file \"") + File() +
                     QStringLiteral("\": il percorso indica una cartella"));
        // Nothing of the old list can be recalled or deleted.
        QCOMPARE(m_w->Store()->ConteggioArchivio(), 0);
    }

    void archivioCheNonEUnFileOrdinarioNonFaAttendere()
    {
        // A pipe would hold a blocking open for ever (Qt Test's watchdog then ends the run).
        QDir().mkpath(m_xdg->filePath(QStringLiteral("Velmora")));
        // A named pipe at the archive's path: the reading must reject it with a message instead of
        // blocking on the open.
        QCOMPARE(::mkfifo(File().toLocal8Bit().constData(), 0600), 0);
        RegistroMessaggi registro;
        Apri([](TfrmStore &s) { QCOMPARE(s.Modello()->rowCount(), 0); });
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("Impossibile leggere il file \"") + File() +
                     QStringLiteral("\": il percorso non indica un file ordinario"));
    }

    void archivioDanneggiatoSegnalatoUnaVoltaAllApertura_data()
    {
        // illeggibili is the number of garbage records appended after the two good ones. frammento
        // is the number of leading bytes of a VERDI record written after them; 0 writes none.
        QTest::addColumn<int>("illeggibili");
        QTest::addColumn<int>("frammento");
        QTest::addColumn<QString>("testo");
        QTest::newRow("a fragment")
            << 0 << 40
            << QStringLiteral("contiene 1 record danneggiato, incompleto alla fine "
                              "del file.\nIl prossimo salvataggio ne sistemerà la "
                              "fine.");
        QTest::newRow("illegible records and a fragment")
            << 2 << 77
            << QStringLiteral("contiene 3 record danneggiati, l'ultimo incompleto alla fine del "
                              "file.\nIl prossimo salvataggio ne sistemerà la fine.");
        QTest::newRow("one illegible record")
            << 1 << 0
            << QStringLiteral("contiene 1 record danneggiato.\nI record danneggiati restano in "
                              "elenco come sono.");
    }
    void archivioDanneggiatoSegnalatoUnaVoltaAllApertura()
    {
        QFETCH(int, illeggibili);
        QFETCH(int, frammento);
        QFETCH(QString, testo);
        Prepara({Rossi, Bianchi});
        {
            QFile file(File());
            QVERIFY(file.open(QIODevice::Append));
            for (int i = 0; i < illeggibili; ++i)
                file.write(QByteArray(123, '\x05') + "\r\n");
            const std::string record = RecordDaVoce(VoceArchivio::DaPersona(Verdi));
            file.write(record.data(), frammento);
        }
        RegistroMessaggi registro;
        Apri([&](TfrmStore &s) {
            // Garbage records get a row each, while a trailing fragment gets none. With two
            // garbage records and a fragment, for example, the list holds 4 rows.
            QCOMPARE(s.Modello()->rowCount(), 2 + illeggibili);
            // A damaged record keeps its row to one line: no control character is shown.
            for (int r = 0; r < s.Modello()->rowCount(); ++r) {
                for (int c = 0; c < s.Modello()->columnCount(); ++c) {
                    const QString cella = s.Modello()->index(r, c).data().toString();
                    // Every character below 0x20 counts as a control character; none may appear in
                    // any cell.
                    QVERIFY2(std::none_of(cella.begin(), cella.end(),
                                          [](QChar x) { return x.unicode() < 0x20; }),
                             qPrintable(cella));
                }
            }
        });
        QCOMPARE(registro.messaggi.size(), 1);
        QCOMPARE(registro.messaggi[0].titolo, QStringLiteral("Velmora - Archivio"));
        QCOMPARE(registro.messaggi[0].icona, QMessageBox::Warning);
        QCOMPARE(registro.messaggi[0].testo,
                 QStringLiteral("L'archivio \"") + File() + QStringLiteral("\" ") + testo);
        // Opened again over the same file: said once is enough.
        Apri([](TfrmStore &) {});
        QCOMPARE(registro.messaggi.size(), 1);
    }

    void archivioGrandeMostraIlCaricamento()
    {
        constexpr int Persone = 10000;
        std::vector<PersonaArchivio> persone;
        for (int i = 0; i < Persone; ++i) {
            char codice[17];
            // The code is 12 fixed characters plus a four-digit index, 16 in all; the buffer of 17
            // leaves room for the terminator.
            std::snprintf(codice, sizeof codice, "RSSMRA80A01H%04d", i);
            persone.push_back(
                {"ROSSI", "MARIO" + std::to_string(i), codice, "M", "ROMA", "RM", "01/01/1980"});
        }
        Prepara(persone);
        // The file must be large enough for the window to load it in the way that shows the
        // loading panel.
        QVERIFY(QFileInfo(File()).size() >= SogliaCaricamento);
        // A writer of another process holds the file: the reading waits for it, and the
        // window must show meanwhile that it is loading.
        const int bloccato = ::open(File().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(bloccato >= 0);
        QCOMPARE(::flock(bloccato, LOCK_EX), 0);
        bool visto = false;
        QString testo;
        int righeDurante = -1;
        bool pulsantiDurante = true;
        // The probe runs every 5 ms in the event loop, inside the modal loop too. It waits until
        // the loading panel is visible.
        QTimer sonda;
        sonda.setInterval(5);
        connect(&sonda, &QTimer::timeout, [&] {
            auto *s = qobject_cast<TfrmStore *>(QApplication::activeModalWidget());
            if (!s || !s->pnlInCorso->isVisible())
                return;
            visto = true;
            testo = s->lblInCorso->text();
            righeDurante = s->Modello()->rowCount();
            // While loading, neither Elimina nor Tesserino may be enabled.
            pulsantiDurante = s->btnElimina->isEnabled() || s->btnTesserino->isEnabled();
            sonda.stop();
            ::close(bloccato); // the writer is done
        });
        sonda.start();
        Apri([&](TfrmStore &s) {
            // The whole load may take up to 20 seconds before the window reports itself activated.
            QTRY_VERIFY_WITH_TIMEOUT(s.Attivata(), 20000);
            QCOMPARE(s.Modello()->rowCount(), Persone);
            QVERIFY(!s.pnlInCorso->isVisible());
            QVERIFY(s.btnElimina->isEnabled());
            QCOMPARE(s.lblArchivio->text(), QStringLiteral("Archivio codici fiscali - n° 10000"));
            QCOMPARE(Didascalie(s).first(), QStringLiteral("ROSSI  MARIO0"));
            QCOMPARE(RigaSelezionata(s), 0);
        });
        // Releases the lock when the probe never saw the panel and so never closed the descriptor.
        if (!visto)
            ::close(bloccato);
        QVERIFY(visto);
        QCOMPARE(testo, QStringLiteral("Caricamento in corso.\nAttendere per favore..."));
        QCOMPARE(righeDurante, 0);
        QVERIFY(!pulsantiDurante);
    }

private:
    // Declared first, so it is also destroyed after the window and the environment; cleanup resets
    // the three in that same order.
    std::unique_ptr<QTemporaryDir> m_xdg;
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    std::unique_ptr<TfrmMain> m_w;
};

VELMORA_TEST_MAIN(TestStore)
#include "tst_store.moc"
