// The main window and the place at the date of birth: after a check, a few lines in the
// details about the name the place had then and whether its code can belong to the person;
// after a computation whose chosen place did not exist on the date of birth, a warning the
// user cannot miss that does not stop the flow: the status bar in the warning colour, and the
// warning with the places of that time in the details list.
#include "UMain.h"

#include <string>
#include <vector>

#include <QLabel>
#include <QPalette>

#include "Analisi.h"
#include "Calcolo.h"
#include "Eccezioni.h"
#include "LuogoAllaNascita.h"
#include "TestoWin.h"
#include "UExcept.h"

namespace {

const QString StatoAvvisoNascita =
    QStringLiteral(" Attenzione: il luogo non esisteva alla nascita ");

// The status bar's text colours: the job in blue, a warning in red.
void ColoreStato(QLabel *pannello, const QColor &colore)
{
    QPalette p = pannello->palette();
    p.setColor(QPalette::WindowText, colore);
    pannello->setPalette(p);
}

QStringList Righe(const std::vector<std::string> &righe)
{
    QStringList lista;
    for (const std::string &riga : righe)
        lista << DaWin(riga);
    return lista;
}

} // namespace

void TfrmMain::DimenticaNascita()
{
    m_righeNascita.clear();
    m_nascitaInSospeso = false;
    m_avvisoNascita.clear();
    pnlJobState->setToolTip(QString());
}

void TfrmMain::AggiornaColoreStato()
{
    ColoreStato(pnlJobState, pnlJobState->text() == StatoAvvisoNascita ? Qt::red : Qt::blue);
}

void TfrmMain::CaricaPeriodi()
{
    if (m_periodiCaricati)
        return;
    m_periodiCaricati = true;
    if (const EsitoFile errore = m_tabelle.CaricaPeriodi()) {
        m_tabelle.periodi.Svuota();
        MostraEccezione(EInOutError(QString::fromStdString(errore->Messaggio())));
    }
}

void TfrmMain::NascitaDopoControllo(const RisultatoAnalisi &analisi)
{
    DimenticaNascita();
    CaricaPeriodi();
    const LuogoAllaNascita nascita =
        LuogoAllaNascitaAnalisi(m_tabelle, analisi, Adesso().date().year());
    m_righeNascita = Righe(RigheAllaNascita(nascita, analisi.luogo, analisi.provincia));
    m_nascitaInSospeso = !m_righeNascita.isEmpty();
}

void TfrmMain::NascitaDopoCalcolo(const EsitoCalcolo &esito, const std::string &sigla)
{
    DimenticaNascita();
    CaricaPeriodi();
    const std::optional<Data> data = LeggiData(esito.data, Adesso().date().year());
    if (!data)
        return;
    const LuogoAllaNascita nascita =
        LuogoAllaData(m_tabelle.periodi, sigla, data->anno, data->mese, data->giorno);
    ::AvvisoNascita avviso;
    const EsitoFile errore = AvvisoLuogoAllaNascita(
        m_tabelle, nascita, AWin(edtLuogoDiNascita->text()), AWin(edtProvincia->text()), avviso);
    if (!avviso.testo.empty()) {
        m_avvisoNascita = DaWin(avviso.testo);
        m_righeNascita = Righe(avviso.righe);
        m_nascitaInSospeso = true;
        pnlJobState->setText(StatoAvvisoNascita);
        pnlJobState->setToolTip(m_avvisoNascita);
        AggiornaColoreStato();
        // The details tell the whole warning, whatever the place's own history.
        ComandiDettagli(true);
    }
    if (errore)
        MostraEccezione(EInOutError(QString::fromStdString(errore->Messaggio())));
}

void TfrmMain::AggiungiRigheNascita()
{
    if (!m_nascitaInSospeso || m_righeNascita.isEmpty())
        return;
    if (!m_dettagli.isEmpty() && !m_dettagli.last().isEmpty())
        m_dettagli << QString();
    m_dettagli << m_righeNascita;
    // After a check's report the lines stay in the list; elsewhere it is rebuilt each time.
    if (m_dettagliDisponibili)
        m_nascitaInSospeso = false;
}
