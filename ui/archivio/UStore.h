#pragma once

// The archive window: the persons of the archive, one row each, in the Italian order of
// their captions; recalls one into the main window (with its card or as data only) or
// deletes it. The file work is the archive component's (Archivio); the window shows what it
// returns and keeps its list model in step with it.

#include <cstddef>

#include <QDialog>
#include <QString>

#include "Archivio.h"
#include "ModelloArchivio.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeView;
class TfrmMain;

// The status text of the archive window: "Archivio codici fiscali - n° " and the count.
QString TestoConteggioArchivio(int conteggio);

// The notice of a damaged archive `file`: `illeggibili` records that cannot be read, and a
// trailing fragment of an append cut short when `frammento` is not 0.
QString TestoArchivioDanneggiato(const QString &file, std::size_t illeggibili,
                                 std::size_t frammento);

// From this size on (about 8,000 persons) the window reads the archive on a worker thread.
inline constexpr qint64 SogliaCaricamento = qint64{1} << 20;

class TfrmStore : public QDialog
{
    Q_OBJECT
public:
    TfrmStore(TfrmMain *frmMain, const QString &fileArchivio);

    // The main window's Salva: saves the person and selects its new item. The caller shows
    // the messages of the outcome.
    EsitoSalvataggio SalvaPersona(const VoceArchivio &voce);

    // The archive count: the items of the list.
    int ConteggioArchivio() const;
    const Archivio &FileArchivio() const { return m_archivio; }
    ModelloArchivio *Modello() const { return m_modello; }
    int IndiceRicordato() const { return m_indiceRicordato; }
    // True from the end of the activation until the window closes.
    bool Attivata() const { return m_attivata; }
    // The style of the list, 0 to 3 (large icons, small icons, list, report).
    int StileLista() const { return m_stile; }

    void FormActivate();
    void btnTesserinoClick();
    void btnDatiClick();
    void btnEliminaClick();
    void btnChiudiArchivioClick();
    void ListView1Click();
    void ListView1ColumnClick();
    void ListView1DblClick();
    void mnuStoreIconeGrandiClick();
    void mnuStoreIconePiccoleClick();
    void mnuStoreIconeListaClick();
    void mnuStoreIconeDettagliClick();
    void ComboBox1Click();

    QTreeView *ListView1;
    QPushButton *btnTesserino;
    QPushButton *btnDati;
    QPushButton *btnElimina;
    QPushButton *btnChiudiArchivio;
    QFrame *pnlJobState;
    QLabel *lblArchivio;
    QFrame *pnlInCorso;
    QLabel *lblInCorso;
    QMenuBar *mnuStore;
    QMenu *mnuStoreVedi;
    QAction *mnuStoreIconeGrandi;
    QAction *mnuStoreIconePiccole;
    QAction *mnuStoreIconeLista;
    QAction *mnuStoreIconeDettagli;
    QComboBox *ComboBox1;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int risultato) override;
    bool eventFilter(QObject *oggetto, QEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    // Reads the file into the list; false (after its message) when it could not be read.
    bool LeggiArchivio();
    // Reads and sorts a large archive on a worker thread while the window shows that it is
    // loading; the list is empty meanwhile.
    EsitoFile LeggiInSottofondo();
    // Says once, after a read, how many records of the file are damaged.
    void SegnalaDanni();
    // Recall with card (`tesserino`) or recall data; false when no item was selected.
    void Richiama(bool tesserino);
    int RigaSelezionata() const; // -1 when no item is selected
    bool HaElementoCorrente() const;
    void SelezionaRiga(int riga);
    void AggiornaConteggio();
    void ImpostaStile(int stile);

    TfrmMain *m_frmMain;
    Archivio m_archivio;
    ModelloArchivio *m_modello;
    QActionGroup *m_gruppoStili;
    int m_indiceRicordato = 0;
    int m_stile = 3;
    bool m_attivata = false;
};
