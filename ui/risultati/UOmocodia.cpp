/*
 * Shows a modal dialog with the base fiscal code and its 127 variants in a drop-down list, from
 * which the user picks the issued code. The caller sets the code label's display text first. Each
 * showing rebuilds the 128 entries from that text and selects the base code at index 0. Confirm
 * and Cancel end the dialog as accepted or rejected; Help only emits a topic. After an accept,
 * Scelta reads the selected entry back as an index, its display text and the bare code. Texts pass
 * through AWin and DaWin between QString and the Windows character set.
 */
#include "UOmocodia.h"

#include <string>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "Calcolo.h"
#include "Comando.h"
#include "Omocodia.h"
#include "TestoFisso.h"
#include "TestoWin.h"

TfrmOmocodia::TfrmOmocodia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOmocodia"));
    setWindowTitle(QStringLiteral("Velmora - Omocodia"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(392, 212);
    setModal(true);

    // Every label wraps and is anchored top-left so its text fills its fixed rectangle from the
    // top.
    auto etichetta = [this](const char *nome, const QString &testo, const QRect &posto) {
        auto *l = new QLabel(testo, this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setGeometry(posto);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblPresentazione = etichetta(
        "lblPresentazione",
        QStringLiteral("Di seguito, oltre al codice fiscale base, presunto, sono elencate anche "
                       "tutte le 127 varianti che esso può assumere, per un totale di 128 codici "
                       "fiscali totali, potenzialmente corrispondenti ai dati del soggetto "
                       "indicato."),
        {10, 8, 372, 58});
    lblScelta = etichetta(
        "lblScelta",
        QStringLiteral("Scegli tra i seguenti, il codice fiscale attribuito dal Ministero delle "
                       "Finanze se, per il soggetto indicato, è stato emesso un codice fiscale "
                       "differenziato."),
        {10, 70, 372, 44});

    cmbOmocodia = new QComboBox(this);
    cmbOmocodia->setObjectName(QStringLiteral("cmbOmocodia"));
    cmbOmocodia->setGeometry(10, 122, 260, 28);
    ImpostaTestoFissoBlu(cmbOmocodia, 16);
    // A plain drop-down list of six rows: some styles open the list as a menu as tall as the
    // screen, which ignores the number of visible rows.
    cmbOmocodia->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    cmbOmocodia->setMaxVisibleItems(6);
    // The popup view gets the same blue fixed-pitch font as the closed box, so the codes line up
    // in both.
    ImpostaTestoFissoBlu(cmbOmocodia->view(), 16);

    auto pulsante = [this](const char *nome, const QString &testo, const QRect &posto) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(posto);
        return b;
    };
    btnConferma = pulsante("btnConferma", QStringLiteral("&Conferma"), {60, 174, 80, 26});
    btnAnnulla = pulsante("btnAnnulla", QStringLiteral("&Annulla"), {156, 174, 80, 26});
    btnhelp = pulsante("btnhelp", QStringLiteral("Help"), {252, 174, 80, 26});
    btnConferma->setDefault(true);

    connect(btnConferma, &QPushButton::clicked, this,
            Comando(this, &TfrmOmocodia::btnConfermaClick));
    connect(btnAnnulla, &QPushButton::clicked, this, Comando(this, &TfrmOmocodia::btnAnnullaClick));
    connect(btnhelp, &QPushButton::clicked, this, Comando(this, &TfrmOmocodia::btnhelpClick));
}

void TfrmOmocodia::ImpostaEtichetta(const QString &etichetta)
{
    m_etichetta = etichetta;
}

SceltaOmocodia TfrmOmocodia::Scelta() const
{
    SceltaOmocodia scelta;
    // currentIndex is -1 when the list is empty, for instance before the first showing; it is
    // reported as 0, the base code.
    scelta.variante = qMax(cmbOmocodia->currentIndex(), 0);
    scelta.visualizzato = cmbOmocodia->currentText().trimmed();
    // The code is derived from the entry's text, not looked up by index, so it matches what the
    // user saw.
    scelta.codice = DaWin(CodiceDaVoce(AWin(cmbOmocodia->currentText())));
    return scelta;
}

void TfrmOmocodia::FormActivate()
{
    // Every substitutable position is read back to its digit first, so a variant on show
    // lists the same 128 codes as its base code.
    const std::string codice = CodiceDaVisualizzato(AWin(m_etichetta));
    QStringList voci;
    voci.reserve(NumeroVarianti);
    for (const std::string &variante : VariantiOmocodia(codice))
        voci << DaWin(VoceOmocodia(variante));
    cmbOmocodia->clear();
    cmbOmocodia->addItems(voci);
    // Each activation starts from the base code, whatever was chosen last time.
    cmbOmocodia->setCurrentIndex(0);
}

void TfrmOmocodia::showEvent(QShowEvent *event)
{
    // The list is built before the base handler runs, so the window never appears with a stale or
    // empty list.
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmOmocodia::btnConfermaClick()
{
    // exec() returns Accepted, after which Scelta holds the confirmed code.
    accept();
}

void TfrmOmocodia::btnAnnullaClick()
{
    reject();
}

void TfrmOmocodia::btnhelpClick()
{
    // Only the topic is emitted; opening the help is up to whatever is connected.
    emit AiutoRichiesto(QStringLiteral("OMOCODIA"));
}
