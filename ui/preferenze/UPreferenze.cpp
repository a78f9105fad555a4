/*
 * Builds and runs the preferences dialog. The constructor lays out fixed-position controls and
 * cuts the colour chooser down to its basic grid. Each showing calls FormActivate, which fills the
 * controls from the in-memory settings and remembers the colour names and the check box for
 * Annulla. The colour buttons change only memory and the swatches. btnSalvaClick writes the store,
 * repaints the card and closes unless the text is too wide. Annulla, and every other way of
 * closing without Conferma, puts the remembered colours back.
 */
#include "UPreferenze.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Comando.h"
#include "UDialog.h"

namespace {

const QString TitoloAvviso = QStringLiteral("Velmora - Avviso");
const QString TestoBiancoRifiutato = QStringLiteral("\n\n     Il colore bianco non è consentito.");
const QString TitoloAttenzione = QStringLiteral("Velmora - Attenzione");
const QString TestoTroppoLargo =
    QStringLiteral("\n  Il Testo inserito non può essere accettato\n"
                   "  perchè fuoriesce dalla superfice del Tesserino.");
const QString TipoTriste = QStringLiteral("Triste");

// The field text without its trailing blanks (leading ones are part of the text).
QString SenzaBlanchiFinali(const QString &testo)
{
    // Only spaces count, and only at the end: "  ABC  " gives "  ABC", and an all-blank text gives
    // an empty one.
    qsizetype fine = testo.size();
    while (fine > 0 && testo.at(fine - 1) == QLatin1Char(' '))
        --fine;
    return testo.left(fine);
}

} // namespace

TfrmPreferenze::TfrmPreferenze(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreferenze"));
    setWindowTitle(QStringLiteral("Velmora - Preferenze"));
    setFixedSize(329, 222);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto nomina = [](QWidget *w, const char *nome) { w->setObjectName(QString::fromLatin1(nome)); };

    GroupBox1 = new QGroupBox(QStringLiteral("Messaggio dopo \"Copia\""), this);
    nomina(GroupBox1, "GroupBox1");
    GroupBox1->setGeometry(8, 4, 313, 44);
    ckbMsgAfterCopy = new QCheckBox(QStringLiteral("Visualizza"), GroupBox1);
    nomina(ckbMsgAfterCopy, "ckbMsgAfterCopy");
    ckbMsgAfterCopy->setGeometry(12, 18, 150, 20);

    GroupBox2 = new QGroupBox(QStringLiteral("Colore dati sul Tesserino"), this);
    nomina(GroupBox2, "GroupBox2");
    GroupBox2->setGeometry(8, 52, 313, 54);
    Label1 = new QLabel(QStringLiteral("Codice Fiscale"), GroupBox2);
    nomina(Label1, "Label1");
    Label1->setGeometry(10, 22, 86, 21);
    pnlCFColor = new QFrame(GroupBox2);
    nomina(pnlCFColor, "pnlCFColor");
    pnlCFColor->setGeometry(98, 22, 42, 21);
    btnCFColor = new QPushButton(QStringLiteral("..."), GroupBox2);
    nomina(btnCFColor, "btnCFColor");
    btnCFColor->setGeometry(143, 22, 22, 21);
    Label2 = new QLabel(QStringLiteral("Altri dati"), GroupBox2);
    nomina(Label2, "Label2");
    Label2->setGeometry(178, 22, 54, 21);
    pnlAltriDatiColor = new QFrame(GroupBox2);
    nomina(pnlAltriDatiColor, "pnlAltriDatiColor");
    pnlAltriDatiColor->setGeometry(234, 22, 42, 21);
    btnAltriDatiColor = new QPushButton(QStringLiteral("..."), GroupBox2);
    nomina(btnAltriDatiColor, "btnAltriDatiColor");
    btnAltriDatiColor->setGeometry(279, 22, 22, 21);
    // autoFillBackground lets the panels paint the Window colour that ColoraPannello puts in their
    // palette.
    for (QFrame *pannello : {pnlCFColor, pnlAltriDatiColor}) {
        pannello->setFrameShape(QFrame::Panel);
        pannello->setFrameShadow(QFrame::Sunken);
        pannello->setAutoFillBackground(true);
    }

    GroupBox3 = new QGroupBox(QStringLiteral("Testo da esporre in fondo al Tesserino "), this);
    nomina(GroupBox3, "GroupBox3");
    GroupBox3->setGeometry(8, 110, 313, 58);
    edtUserText = new QLineEdit(GroupBox3);
    nomina(edtUserText, "edtUserText");
    edtUserText->setGeometry(10, 24, 264, 22);
    edtUserText->setMaxLength(250);
    btnUserTextColor = new QPushButton(QStringLiteral("..."), GroupBox3);
    nomina(btnUserTextColor, "btnUserTextColor");
    btnUserTextColor->setGeometry(279, 24, 22, 22);
    // With auto-default off, Enter in the text field triggers btnSalva, the one default button,
    // and not the colour button that last had the focus.
    for (QPushButton *b : {btnCFColor, btnAltriDatiColor, btnUserTextColor}) {
        b->setToolTip(QStringLiteral("Cambia colore"));
        b->setAutoDefault(false);
    }

    btnSalva = new QPushButton(QStringLiteral("&Conferma"), this);
    nomina(btnSalva, "btnSalva");
    btnSalva->setGeometry(22, 184, 88, 27);
    btnSalva->setDefault(true);
    btnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    nomina(btnAnnulla, "btnAnnulla");
    btnAnnulla->setGeometry(120, 184, 88, 27);
    btnAnnulla->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("&Help"), this);
    nomina(BitBtn2, "BitBtn2");
    BitBtn2->setGeometry(218, 184, 88, 27);
    BitBtn2->setAutoDefault(false);

    // The chooser offers solid colours only.
    ColorDialog1 = new QColorDialog(this);
    nomina(ColorDialog1, "ColorDialog1");
    ColorDialog1->setOption(QColorDialog::ShowAlphaChannel, false);
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog, true);
    // Only the grid of basic colours: the custom colours, the free picker with its fields and
    // the screen picker stay out of sight.
    int griglie = 0;
    // The chooser's parts are matched by class name among its direct children, in creation order.
    // The first QWellArray stays and any later one is hidden. Once two grids have been passed, the
    // labels after them are hidden too. Every direct push-button child is hidden. A child of any
    // other class is left as it is.
    for (QWidget *figlio :
         ColorDialog1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QByteArray classe = figlio->metaObject()->className();
        if (classe == "QWellArray") {
            if (griglie++ > 0)
                figlio->hide();
        } else if (classe == "QColorPicker" || classe == "QColorLuminancePicker" ||
                   classe == "QColorShower" || qobject_cast<QPushButton *>(figlio)) {
            figlio->hide();
        } else if (griglie > 1 && qobject_cast<QLabel *>(figlio)) {
            figlio->hide();
        }
    }

    connect(btnCFColor, &QPushButton::clicked, this,
            Comando(this, &TfrmPreferenze::btnCFColorClick));
    connect(btnAltriDatiColor, &QPushButton::clicked, this,
            Comando(this, &TfrmPreferenze::btnAltriDatiColorClick));
    connect(btnUserTextColor, &QPushButton::clicked, this,
            Comando(this, &TfrmPreferenze::btnUserTextColorClick));
    connect(btnSalva, &QPushButton::clicked, this, Comando(this, &TfrmPreferenze::btnSalvaClick));
    connect(btnAnnulla, &QPushButton::clicked, this,
            Comando(this, &TfrmPreferenze::btnAnnullaClick));
    connect(BitBtn2, &QPushButton::clicked, this, Comando(this, &TfrmPreferenze::BitBtn2Click));
}

void TfrmPreferenze::Imposta(const ImpostazioniInMemoria &impostazioni)
{
    m_impostazioni = impostazioni;
}

void TfrmPreferenze::ImpostaTesserino(StatoTesserino *tesserino,
                                      std::function<DatiTesserino()> datiTesserino,
                                      MetricheTestoUtente metriche, ClasseRisoluzione classe)
{
    m_tesserino = tesserino;
    m_datiTesserino = std::move(datiTesserino);
    m_metriche = metriche;
    m_classe = classe;
}

void TfrmPreferenze::setVisible(bool visible)
{
    // FormActivate runs only on the hidden-to-shown step, and before the base call, so the
    // controls already hold the settings when the window appears. Hiding the window, or showing it
    // when it is already visible, leaves the controls alone.
    if (visible && !isVisible())
        FormActivate();
    QDialog::setVisible(visible);
    // Showing a dialog focuses its field as if by Tab, which selects the whole text.
    if (visible)
        edtUserText->deselect();
}

void TfrmPreferenze::ColoraPannello(QFrame *pannello, TColore colore)
{
    QPalette tavolozza = pannello->palette();
    tavolozza.setColor(QPalette::Window, QColorDaColore(colore));
    pannello->setPalette(tavolozza);
}

void TfrmPreferenze::ColoraTestoUtente(TColore colore)
{
    m_coloreTestoUtente = colore;
    QPalette tavolozza = edtUserText->palette();
    tavolozza.setColor(QPalette::Text, QColorDaColore(colore));
    edtUserText->setPalette(tavolozza);
}

void TfrmPreferenze::FormActivate()
{
    ckbMsgAfterCopy->setChecked(m_impostazioni.MessaggioDopoCopia());
    m_msgAfterCopyRicordato = ckbMsgAfterCopy->isChecked();

    // An empty setting gets a default name in memory before it is converted and remembered, so
    // Annulla puts back the default name, not the empty one.
    if (m_impostazioni.cfColor.isEmpty())
        m_impostazioni.cfColor = QStringLiteral("clBlack");
    m_coloreCF = ColoreImpostazione(Impostazione::CFColor, m_impostazioni.cfColor);
    ColoraPannello(pnlCFColor, m_coloreCF);
    m_cfColorRicordato = m_impostazioni.cfColor;

    if (m_impostazioni.altriDatiColor.isEmpty())
        m_impostazioni.altriDatiColor = QStringLiteral("clBlack");
    m_coloreAltriDati =
        ColoreImpostazione(Impostazione::AltriDatiColor, m_impostazioni.altriDatiColor);
    ColoraPannello(pnlAltriDatiColor, m_coloreAltriDati);
    m_altriDatiColorRicordato = m_impostazioni.altriDatiColor;

    edtUserText->setEnabled(true);
    btnUserTextColor->setEnabled(true);
    edtUserText->setFocus();

    if (m_impostazioni.userTextColor.isEmpty())
        m_impostazioni.userTextColor = QStringLiteral("clBlue");
    ColoraTestoUtente(
        ColoreImpostazione(Impostazione::UserTextColor, m_impostazioni.userTextColor));

    // The field shows the stored text; what the user types reaches the settings only through
    // btnSalvaClick.
    edtUserText->setText(m_impostazioni.userText);
    edtUserText->deselect();
    m_userTextColorRicordato = m_impostazioni.userTextColor;
}

std::optional<TColore> TfrmPreferenze::ScegliColore(TColore attuale)
{
    std::optional<QColor> scelta;
    // A sceltaColore set by the caller replaces the dialog completely. An empty answer or an
    // invalid colour, from either route, counts as a cancel.
    if (sceltaColore) {
        scelta = sceltaColore(QColorDaColore(attuale));
    } else {
        ColorDialog1->setCurrentColor(QColorDaColore(attuale));
        if (ColorDialog1->exec() == QDialog::Accepted)
            scelta = ColorDialog1->selectedColor();
    }
    if (!scelta || !scelta->isValid())
        return std::nullopt;
    const TColore colore = ColoreDaQColor(*scelta);
    // The refused choice also resets ColorDialog1 to the previous colour, so its next opening does
    // not start from white.
    if (colore == clWhite) {
        // Data in white would vanish from the white card.
        ColorDialog1->setCurrentColor(QColorDaColore(attuale));
        MostraMessaggio(TitoloAvviso, TestoBiancoRifiutato, TipoTriste);
        return std::nullopt;
    }
    return colore;
}

void TfrmPreferenze::CambiaColorePannello(QFrame *pannello, TColore &colore, QString &testo)
{
    if (const auto scelto = ScegliColore(colore)) {
        colore = *scelto;
        ColoraPannello(pannello, colore);
        testo = TestoDaColore(colore);
    }
}

void TfrmPreferenze::btnCFColorClick()
{
    CambiaColorePannello(pnlCFColor, m_coloreCF, m_impostazioni.cfColor);
}

void TfrmPreferenze::btnAltriDatiColorClick()
{
    CambiaColorePannello(pnlAltriDatiColor, m_coloreAltriDati, m_impostazioni.altriDatiColor);
}

// The user-text colour has no swatch: the field's text colour shows it, and its name goes straight
// into memory.
void TfrmPreferenze::btnUserTextColorClick()
{
    if (const auto colore = ScegliColore(m_coloreTestoUtente)) {
        ColoraTestoUtente(*colore);
        m_impostazioni.userTextColor = TestoDaColore(*colore);
    }
}

void TfrmPreferenze::btnSalvaClick()
{
    // The check box and both data colours are written before the text is checked, so they are
    // saved even when the text is refused and the window stays open.
    m_impostazioni.msgAfterCopy =
        ckbMsgAfterCopy->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    ScriviImpostazione(Impostazione::MsgAfterCopy, m_impostazioni.msgAfterCopy);

    m_impostazioni.cfColor = TestoDaColore(m_coloreCF);
    ScriviImpostazione(Impostazione::CFColor, m_impostazioni.cfColor);
    m_impostazioni.altriDatiColor = TestoDaColore(m_coloreAltriDati);
    ScriviImpostazione(Impostazione::AltriDatiColor, m_impostazioni.altriDatiColor);

    // The width is measured on the text without trailing spaces, against the limit fixed in
    // m_metriche: "ABC   " is measured, and stored, as "ABC".
    const QString testo = SenzaBlanchiFinali(edtUserText->text());
    // The card is repainted whatever the outcome; the text check decides only whether the window
    // closes.
    bool chiudi = true;
    if (LarghezzaTestoUtente(testo, m_metriche) > m_metriche.larghezzaMassima) {
        // The colour is kept, the text is not: the previous line stays on the card.
        m_impostazioni.userTextColor = TestoDaColore(m_coloreTestoUtente);
        ScriviImpostazione(Impostazione::UserTextColor, m_impostazioni.userTextColor);
        MostraMessaggio(TitoloAttenzione, TestoTroppoLargo, TipoTriste);
        edtUserText->setFocus();
        edtUserText->deselect();
        chiudi = false;
    } else {
        m_impostazioni.userText = testo;
        m_impostazioni.userTextColor = TestoDaColore(m_coloreTestoUtente);
        ScriviImpostazione(Impostazione::UserText, m_impostazioni.userText);
        ScriviImpostazione(Impostazione::UserTextColor, m_impostazioni.userTextColor);
        // The footer is drawn with the text as typed. The single-blank substitution below changes
        // only memory, after drawing.
        if (m_tesserino)
            m_tesserino->DisegnaTestoUtente(
                m_impostazioni.userText, QColorDaColore(m_coloreTestoUtente), m_metriche, m_classe);
        // A single blank in memory makes later repaints of the footer clear the band.
        if (m_impostazioni.userText.trimmed().isEmpty())
            m_impostazioni.userText = QStringLiteral(" ");
    }

    // This is emitted even when no card is set, so the code field and label follow the new colour
    // either way.
    emit ColoreCodiceCambiato(QColorDaColore(m_coloreCF));
    if (m_tesserino) {
        // Without a data source, the card is redrawn from an empty DatiTesserino.
        m_tesserino->DisegnaDati(m_datiTesserino ? m_datiTesserino() : DatiTesserino{},
                                 QColorDaColore(m_coloreCF), QColorDaColore(m_coloreAltriDati),
                                 m_classe);
        emit TesserinoCambiato();
    }
    if (chiudi)
        accept();
}

void TfrmPreferenze::btnAnnullaClick()
{
    // Only the colour names and the check box are put back. The user text changes only on
    // Conferma, and the TColore members are rebuilt from the names at the next FormActivate.
    m_impostazioni.cfColor = m_cfColorRicordato;
    m_impostazioni.altriDatiColor = m_altriDatiColorRicordato;
    m_impostazioni.userTextColor = m_userTextColorRicordato;
    ckbMsgAfterCopy->setChecked(m_msgAfterCopyRicordato);
    // QDialog::reject is called by name because reject() is overridden to come here; an
    // unqualified call would recurse without end.
    QDialog::reject();
}

void TfrmPreferenze::reject()
{
    btnAnnullaClick();
}

void TfrmPreferenze::BitBtn2Click()
{
    emit AiutoRichiesto(QStringLiteral("PREFERENZE"));
}
