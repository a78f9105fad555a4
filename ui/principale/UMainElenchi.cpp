// The main window's commands on lists and correspondence: whether the checked code belongs
// to a person, the list window, and a row of a list brought into the window.
#include "UMain.h"

#include "UCorrispondenza.h"
#include "UElenco.h"

void TfrmMain::mnuCorrispondenzaClick()
{
    if (!m_frmCorrispondenza)
        m_frmCorrispondenza = new TfrmCorrispondenza(m_tabelle, this);
    m_frmCorrispondenza->ImpostaCodice(TestoCodice());
    m_frmCorrispondenza->exec();
}

void TfrmMain::mnuElencoClick()
{
    if (!m_frmElenco) {
        m_frmElenco = new TfrmElenco(m_tabelle, this);
        m_frmElenco->ImpostaRichiamo([this](const RichiamoElenco &r) { RichiamaDaElenco(r); });
    }
    m_frmElenco->show();
    m_frmElenco->raise();
    m_frmElenco->activateWindow();
}

void TfrmMain::RichiamaDaElenco(const RichiamoElenco &richiamo)
{
    if (richiamo.tipo == RichiamoElenco::Tipo::Codice) {
        mnuControllaCFClick();
        ScriviCampoCodice(richiamo.codice);
        btnControllaClick();
    } else {
        mnuCalcolaCFClick();
        DatiRichiamo dati;
        dati.codice = richiamo.codice;
        dati.cognome = richiamo.cognome;
        dati.nome = richiamo.nome;
        dati.sesso = richiamo.sesso;
        dati.luogo = richiamo.luogo;
        dati.provincia = richiamo.provincia;
        dati.data = richiamo.data;
        RichiamaDaArchivio(dati, richiamo.tipo == RichiamoElenco::Tipo::Persona);
        NascondiListaAttiva();
    }
    raise();
    activateWindow();
}
