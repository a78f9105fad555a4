// The main window's update of the locality data from the register's files: the files chosen,
// the set built behind a progress window, the tables loaded again and the changes shown.

#include "UMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "AggiornamentoDati.h"
#include "Eccezioni.h"
#include "ModelloComuni.h"
#include "SceltaFile.h"
#include "UAbout.h"
#include "UDatiAggiornati.h"
#include "UDialog.h"

void TfrmMain::mnuAggiornaDatiClick()
{
    const QString filtro = QStringLiteral("File CSV (*.csv);;Tutti i file (*)");
    const QString comuni = ChiediFileDaAprire(
        this, RichiestaFile{QStringLiteral("Velmora - Archivio dei comuni (ANPR)"),
                            QDir::homePath(), filtro, QStringLiteral("csv")});
    if (comuni.isEmpty())
        return;
    // The table of states is optional: without it the states in use are kept.
    const QString stati = ChiediFileDaAprire(
        this, RichiestaFile{QStringLiteral("Velmora - Tabella degli stati esteri (facoltativa: "
                                           "Annulla per tenere quelli in uso)"),
                            QFileInfo(comuni).absolutePath(), filtro, QStringLiteral("csv")});

    RichiestaAggiornamento richiesta;
    richiesta.fileComuni = QFile::encodeName(comuni).toStdString();
    if (!stati.isEmpty())
        richiesta.fileStati = QFile::encodeName(stati).toStdString();
    richiesta.cartellaInstallata = QFile::encodeName(m_cartellaDati).toStdString();
    richiesta.cartellaInUso = QFile::encodeName(m_cartellaTabelle).toStdString();
    if (!m_ambiente.cartellaDatiUtente.isEmpty())
        richiesta.cartellaUtente = QFile::encodeName(m_ambiente.cartellaDatiUtente).toStdString();
    const EsitoAggiornamento esito = EseguiAggiornamento(this, richiesta);
    // A file that is not the register, or that could not be read: nothing changed.
    if (esito.errore)
        throw EMyException((esito.errore->sorgente
                                ? QStringLiteral("Il file non è stato accettato: i dati delle "
                                                 "località in uso non sono cambiati.\n\n")
                                : QStringLiteral("Impossibile aggiornare i dati delle località: "
                                                 "quelli in uso non sono cambiati.\n\n")) +
                           QString::fromStdString(esito.errore->messaggio));

    RicaricaTabelle();
    if (!m_frmDatiAggiornati)
        m_frmDatiAggiornati = new TfrmDatiAggiornati(this);
    m_frmDatiAggiornati->Mostra(esito);
    m_frmDatiAggiornati->exec();
}

void TfrmMain::RicaricaTabelle()
{
    const QString luogo = edtLuogoDiNascita->text().trimmed();
    const QString provincia = edtProvincia->text().trimmed();
    const bool scelto = m_luogoScelto;
    CaricaTabelle();
    // The rows are numbered anew: the chosen place is found again by name and province.
    if (scelto && !luogo.isEmpty())
        SelezionaLocalita(luogo, provincia);
    if (!m_erroreCaricamento.isEmpty())
        MostraMessageBox(this, QMessageBox::Critical, QStringLiteral("Velmora - Avviso"),
                         m_erroreCaricamento);
}
