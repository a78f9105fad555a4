/*
 * A modal dialog that checks whether a given tax code (codice fiscale) fits a person's data.
 * ImpostaCodice shows the code and empties the fields, so it comes before the user types. Typing a
 * place runs Completa over the localities table and keeps the result in m_luogo; a double click on
 * the list sets the place directly. Verifica builds the data from the fields and m_luogo and calls
 * Corrispondenza, adding the history of place codes when it loads. A refusal moves focus to the
 * faulty field and throws; a comparison fills the result list with RigheCorrispondenza.
 * m_inCompletamento stops the dialog's own text changes from running completion again.
 */
#include "UCorrispondenza.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "Calcolo.h"
#include "Comando.h"
#include "Corrispondenza.h"
#include "DatiPersona.h"
#include "Eccezioni.h"
#include "ModelloComuni.h"
#include "TCampo.h"
#include "TestoFisso.h"
#include "TestoWin.h"
#include "UExcept.h"
#include "UMainTesti.h"

namespace {

// The fields' names as the answer gives them.
const QString NomiCampi[NumeroCampiCodice] = {
    QStringLiteral("Cognome"), QStringLiteral("Nome"), QStringLiteral("Data di nascita e sesso"),
    QStringLiteral("Luogo di nascita"), QStringLiteral("Carattere di controllo")};

} // namespace

// Builds the answer lines in a fixed order: the verdict, the code computed from the data, an
// omocodia note only for a differentiated code, a blank line, then one line per field in NomiCampi
// order.
QStringList RigheCorrispondenza(const EsitoCorrispondenza &esito)
{
    QStringList righe;
    righe << (esito.corrisponde
                  ? QStringLiteral("Il codice fiscale corrisponde alla persona indicata.")
                  : QStringLiteral("Il codice fiscale NON corrisponde alla persona indicata."));
    righe << QStringLiteral("Codice calcolato dai dati: %1")
                 .arg(DaWin(FormaVisualizzata(esito.atteso)));
    if (esito.differenziato)
        righe << QStringLiteral("Il codice è differenziato (omocodia): le lettere al posto delle "
                                "cifre sono ammesse.");
    // The empty entry separates the summary from the per-field lines.
    righe << QString();
    for (std::size_t i = 0; i < NumeroCampiCodice; ++i) {
        const ConfrontoCampo &c = esito.campi[i];
        const QString atteso = DaWin(c.atteso);
        const QString trovato = DaWin(c.trovato);
        const QString &nome = NomiCampi[i];
        // storico is tested before ok, so a historical place code gets its own line whatever ok
        // holds; it shows the code found first and the code from the data after.
        if (c.storico)
            righe << QStringLiteral("%1: corrisponde; %2 è una sigla storica dello stesso comune "
                                    "(dai dati risulta %3).")
                         .arg(nome, trovato, atteso);
        else if (c.ok)
            righe << QStringLiteral("%1: corrisponde (%2).").arg(nome, trovato);
        else if (static_cast<CampoCodice>(i) == CampoCodice::Controllo)
            righe << QStringLiteral("%1: errato; dovrebbe essere %2, nel codice c'è %3.")
                         .arg(nome, atteso, trovato);
        else
            righe << QStringLiteral("%1: NON corrisponde; dai dati risulta %2, nel codice c'è %3.")
                         .arg(nome, atteso, trovato);
    }
    return righe;
}

// Builds a fixed 560×430 layout with absolute geometry; each widget is parented to the dialog, so
// Qt deletes them with it.
TfrmCorrispondenza::TfrmCorrispondenza(const TabelleLocalita &tabelle, QWidget *parent)
    : QDialog(parent), m_tabelle(tabelle)
{
    setObjectName(QStringLiteral("frmCorrispondenza"));
    setWindowTitle(QStringLiteral("Velmora - Verifica corrispondenza"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(560, 430);
    setModal(true);

    auto etichetta = [this](const QString &testo, const QRect &posto) {
        auto *l = new QLabel(testo, this);
        l->setGeometry(posto);
        return l;
    };
    auto campo = [this](const char *nome, const QRect &posto) {
        auto *c = new TCampo(this);
        c->setObjectName(QLatin1String(nome));
        c->setGeometry(posto);
        // Every field is upper-case by default; the date field turns this off and uses the date
        // mask instead.
        c->ImpostaMaiuscolo(true);
        return c;
    };

    lblCodice = new QLabel(this);
    lblCodice->setObjectName(QStringLiteral("lblCodice"));
    lblCodice->setGeometry(10, 8, 540, 24);
    ImpostaTestoFissoBlu(lblCodice, 16);

    etichetta(QStringLiteral("Cognome"), {10, 44, 110, 22});
    edtCognome = campo("edtCognome", {120, 44, 280, 22});
    etichetta(QStringLiteral("Nome"), {10, 70, 110, 22});
    edtNome = campo("edtNome", {120, 70, 210, 22});
    etichetta(QStringLiteral("Sesso"), {340, 70, 40, 22});
    edtSesso = campo("edtSesso", {380, 70, 20, 22});
    edtSesso->setMaxLength(1);
    etichetta(QStringLiteral("Data di nascita"), {10, 96, 110, 22});
    edmDataNascita = campo("edmDataNascita", {120, 96, 90, 22});
    edmDataNascita->ImpostaMaiuscolo(false);
    edmDataNascita->ImpostaMaschera(MascheraData);
    edmDataNascita->setMaxLength(10);
    edmDataNascita->setToolTip(QStringLiteral("Digitare la data nella forma: gg/mm/aaaa"));
    etichetta(QStringLiteral("Luogo di nascita"), {10, 122, 110, 22});
    edtLuogoDiNascita = campo("edtLuogoDiNascita", {120, 122, 240, 22});
    edtLuogoDiNascita->setMaxLength(34);
    edtProvincia = campo("edtProvincia", {370, 122, 30, 22});
    // The province can't be typed: only completion or a double click on the list fills it.
    edtProvincia->setReadOnly(true);
    edtProvincia->setFocusPolicy(Qt::ClickFocus);

    // The locality list under the place field: the current row is the chosen place.
    m_modello = new ModelloComuni(m_tabelle.comuni, this);
    stgLCLT = new QTableView(this);
    stgLCLT->setObjectName(QStringLiteral("stgLCLT"));
    stgLCLT->setModel(m_modello);
    stgLCLT->setGeometry(120, 146, 280, 62);
    ImpostaVistaComuni(stgLCLT, 250);
    stgLCLT->setFocusPolicy(Qt::ClickFocus);

    lsbEsito = new QListWidget(this);
    lsbEsito->setObjectName(QStringLiteral("lsbEsito"));
    lsbEsito->setGeometry(10, 216, 540, 170);
    lsbEsito->setFocusPolicy(Qt::NoFocus);
    lsbEsito->setWordWrap(true);
    lsbEsito->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    btnVerifica = new QPushButton(QStringLiteral("&Verifica"), this);
    btnVerifica->setObjectName(QStringLiteral("btnVerifica"));
    btnVerifica->setGeometry(170, 394, 100, 28);
    btnVerifica->setDefault(true);
    btnChiudi = new QPushButton(QStringLiteral("C&hiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(290, 394, 100, 28);

    // The tab chain leaves out the province and the list, which take focus only by click.
    setTabOrder(edtCognome, edtNome);
    setTabOrder(edtNome, edtSesso);
    setTabOrder(edtSesso, edmDataNascita);
    setTabOrder(edmDataNascita, edtLuogoDiNascita);
    setTabOrder(edtLuogoDiNascita, btnVerifica);

    connect(btnVerifica, &QPushButton::clicked, this,
            Comando(this, &TfrmCorrispondenza::btnVerificaClick));
    connect(btnChiudi, &QPushButton::clicked, this,
            Comando(this, &TfrmCorrispondenza::btnChiudiClick));
    connect(edtSesso, &QLineEdit::textChanged, this,
            Comando(this, &TfrmCorrispondenza::edtSessoChange));
    connect(edtLuogoDiNascita, &QLineEdit::textChanged, this,
            Comando(this, &TfrmCorrispondenza::edtLuogoDiNascitaChange));
    connect(stgLCLT, &QTableView::doubleClicked, this,
            Comando(this, &TfrmCorrispondenza::stgLCLTDblClick));
}

// Must run before Verifica, because m_codice is the code that Verifica compares.
void TfrmCorrispondenza::ImpostaCodice(const QString &codice)
{
    m_codice = codice;
    lblCodice->setText(DaWin(FormaVisualizzata(AWin(codice))));
    lsbEsito->clear();
    // Another code is another person: the fields start empty.
    m_inCompletamento = true;
    for (TCampo *c :
         {edtCognome, edtNome, edtSesso, edmDataNascita, edtLuogoDiNascita, edtProvincia})
        c->clear();
    m_inCompletamento = false;
    m_luogo = {};
    stgLCLT->scrollToTop();
    edtCognome->setFocus();
}

// Any first character other than F or M empties the field; with setMaxLength(1) the field holds at
// most one character.
void TfrmCorrispondenza::edtSessoChange()
{
    // The sex field keeps only "M" or "F", as in compute mode.
    const QString testo = edtSesso->text();
    if (!testo.isEmpty() && testo[0] != QLatin1Char('F') && testo[0] != QLatin1Char('M'))
        edtSesso->clear();
}

// Passes the previous place state to Completa, with the province taken from its field, so
// completion can build on what was already found.
void TfrmCorrispondenza::edtLuogoDiNascitaChange()
{
    if (m_inCompletamento)
        return;
    StatoLuogo prima = m_luogo;
    prima.provincia = AWin(edtProvincia->text());
    const StatoLuogo dopo = Completa(m_tabelle.comuni, AWin(edtLuogoDiNascita->text()), prima);
    // MostraCompletamento sets the field text, which fires textChanged again; the guard turns that
    // nested call into a no-op.
    m_inCompletamento = true;
    MostraCompletamento(edtLuogoDiNascita, edtProvincia, dopo);
    m_inCompletamento = false;
    m_luogo = dopo;
    // The row is selected and scrolled only when the table has rows, so an empty model is never
    // indexed.
    if (m_tabelle.comuni.Righe() > 0) {
        const QModelIndex indice = m_modello->index(dopo.riga, 0);
        stgLCLT->setCurrentIndex(indice);
        stgLCLT->scrollTo(indice, QAbstractItemView::PositionAtTop);
    }
}

// A double click fixes the place: the trimmed name and province go to the fields and m_luogo marks
// the row as chosen, so Verifica reads province, code and variation from it.
void TfrmCorrispondenza::stgLCLTDblClick()
{
    const int riga = stgLCLT->currentIndex().row();
    if (riga < 0 || riga >= m_tabelle.comuni.Righe())
        return;
    const RigaComune &r = m_tabelle.comuni.Riga(riga);
    m_inCompletamento = true;
    edtLuogoDiNascita->setText(DaWin(Rifila(r.Nome())));
    edtProvincia->setText(DaWin(r.Provincia()));
    // m_luogo is set after the guarded setText calls, so the handler can't overwrite it.
    m_inCompletamento = false;
    m_luogo.testo = std::string(Rifila(r.Nome()));
    m_luogo.provincia = std::string(r.Provincia());
    m_luogo.riga = riga;
    m_luogo.luogoScelto = true;
    edmDataNascita->setFocus();
}

// Loads the history once, on first use. After a failure the error is shown that one time, and
// every later call returns nullptr without retrying.
const StoriaSigle *TfrmCorrispondenza::Storia()
{
    if (!m_storiaLetta) {
        m_storiaLetta = true;
        // Without the history a former place code is only told as a difference.
        if (auto errore = m_storia.Carica(m_tabelle))
            MostraEccezione(EInOutError(QString::fromStdString(errore->Messaggio())));
        else
            m_storiaDisponibile = true;
    }
    return m_storiaDisponibile ? &m_storia : nullptr;
}

// Reads the fields, calls Corrispondenza, and either fills the list or throws the refusal.
void TfrmCorrispondenza::btnVerificaClick()
{
    // The fields as compute mode reads them: the place is the list's current row once a
    // whole name is in the field.
    DatiCalcolo dati;
    dati.cognome = AWin(edtCognome->text());
    dati.nome = AWin(edtNome->text());
    dati.sesso = AWin(edtSesso->text());
    dati.data = AWin(edmDataNascita->text());
    dati.luogo = AWin(edtLuogoDiNascita->text());
    dati.luogoScelto = m_luogo.luogoScelto;
    // Province, place code and variation come from the table only for a chosen place whose row is
    // in range; otherwise they keep their defaults.
    if (m_luogo.luogoScelto && m_luogo.riga >= 0 && m_luogo.riga < m_tabelle.comuni.Righe()) {
        const RigaComune &r = m_tabelle.comuni.Riga(m_luogo.riga);
        dati.provincia = std::string(r.Provincia());
        dati.sigla = std::string(r.Sigla());
        dati.variazione = std::string(1, r.Variazione());
    }
    // The list is cleared before comparing, so a refused check leaves it empty rather than showing
    // an older result.
    lsbEsito->clear();
    const EsitoCorrispondenza esito = Corrispondenza(AWin(m_codice), dati, Storia());
    if (!esito.Confrontato()) {
        // An unconfirmed place: the list's current row is taken at the next Verifica.
        if (esito.calcolo.mostraLista)
            m_luogo.luogoScelto = true;
        switch (esito.calcolo.fuoco) {
        case CampoCalcolo::Cognome:
            edtCognome->setFocus();
            break;
        case CampoCalcolo::Nome:
            edtNome->setFocus();
            break;
        case CampoCalcolo::Sesso:
            edtSesso->setFocus();
            break;
        case CampoCalcolo::LuogoDiNascita:
            edtLuogoDiNascita->setFocus();
            break;
        case CampoCalcolo::DataNascita:
            edmDataNascita->setFocus();
            break;
        case CampoCalcolo::Nessuno:
            break;
        }
        // Focus moves before the throw, so the faulty field is active when the refusal text is
        // handled.
        throw EMyException(DaWin(esito.rifiuto));
    }
    lsbEsito->addItems(RigheCorrispondenza(esito));
}

void TfrmCorrispondenza::btnChiudiClick()
{
    // Closing uses accept, so the dialog always ends with an Accepted result.
    accept();
}
