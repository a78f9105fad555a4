/*
 * Implements the shared input box. DatiInpBoxPerModo prepares the caption, prompt, field geometry
 * and limits of each mode, Imposta copies such a description into the widgets, and Dati reads it
 * back together with the field text and the OK result. Chiedi chains Imposta, a modal exec and
 * Dati. MostraInpBox calls Chiedi on a box built on the stack, unless a handler set through
 * ImpostaRispostaInpBox answers instead. The arrow and OK handlers all parse the field through
 * ValoreCampoInpBox, and the OK handler of the percentage mode restores the text that FormActivate
 * remembered when the box was shown.
 */
#include "UInpBox.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QValidator>

#include "Comando.h"
#include "UDialog.h"

namespace {

const QString TitoloNumerico = QStringLiteral("Velmora - Anno Emissione");
const QString TestoNumerico = QStringLiteral("Sono ammessi solo caratteri numerici");
const QString TitoloStampa = QStringLiteral("Velmora - Stampa");

// Position of the arrow pair; the numeric field ends one pixel into it.
constexpr int LeftFrecce = 135;
// Vertical position and height shared by the field and the arrow pair, so the two stay aligned
// whatever left and width the mode gives the field.
constexpr int TopCampo = 45;
constexpr int HeightCampo = 21;
// At most this many characters of the field are remembered, in percentage mode, for the restore
// after an out-of-range OK.
constexpr int LunghezzaRicordata = 255;

// Forces upper case as the user types.
class ValidatoreMaiuscolo : public QValidator
{
public:
    using QValidator::QValidator;
    // Each edit is upper-cased in place and always accepted, so this validator only changes case
    // and never refuses input.
    State validate(QString &testo, int &) const override
    {
        testo = testo.toUpper();
        return Acceptable;
    }
};

// Handler that MostraInpBox asks instead of opening a window; as a function-local static it is
// built on first use and stays empty until set.
RispostaInpBox &Risposta()
{
    static RispostaInpBox risposta;
    return risposta;
}

} // namespace

std::optional<int> ValoreCampoInpBox(const QString &testo)
{
    // indexOf gives -1 when there is no "%", and left(-1) returns the whole string, so "120%"
    // becomes "120" and "120" stays as it is.
    const QString numero = testo.left(testo.indexOf(QLatin1Char('%'))); // whole text without "%"
    qsizetype i = 0;
    // Only leading blanks are skipped; an empty text or one made only of blanks is not a number.
    while (i < numero.size() && numero[i] == QLatin1Char(' '))
        ++i;
    if (i == numero.size())
        return std::nullopt;

    // Digits are taken one by one, the magnitude held just above the 16-bit range, so
    // that a text of any length that is made of digits still counts as a number.
    constexpr qint64 Tetto = 100000;
    qint64 valore = 0;
    bool negativo = false;
    int base = 10;
    // A "$" and a sign exclude each other: in "$-1" the "-" is later rejected because it is not a
    // hexadecimal digit.
    if (numero[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (numero[i] == QLatin1Char('+') || numero[i] == QLatin1Char('-')) {
        negativo = numero[i] == QLatin1Char('-');
        ++i;
    }
    // A lone sign or "$" has no digits after it, so it is not a number.
    if (i == numero.size())
        return std::nullopt;
    for (; i < numero.size(); ++i) {
        int valoreCifra = -1;
        const char16_t c = numero[i].unicode();
        if (c >= u'0' && c <= u'9')
            valoreCifra = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            valoreCifra = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            valoreCifra = c - u'A' + 10;
        // Any other character rejects the whole text, trailing blanks included, so "12 " is not a
        // number.
        if (valoreCifra < 0)
            return std::nullopt;
        // Example: "99999999" climbs to 100000, stays there and is clamped to 32767 below, so an
        // 11-digit VAT number still parses; "$1F" gives 1*16+15 = 31.
        valore = qMin(valore * base + valoreCifra, Tetto);
    }
    if (negativo)
        valore = -valore;
    // The sign is applied after the cap, so "-99999" ends at -32768.
    return int(std::clamp<qint64>(valore, -32768, 32767));
}

DatiInpBox DatiInpBoxPerModo(ModoInpBox modo, const QString &valore)
{
    DatiInpBox dati;
    dati.modo = modo;
    dati.captionCancel = QStringLiteral("&Annulla");
    dati.valore = valore;
    switch (modo) {
    case ModoInpBox::Iva:
        dati.titolo = QStringLiteral(" Velmora - Controllo Partita I.V.A.");
        dati.testo = QStringLiteral("Partita I.V.A da controllare");
        dati.captionOk = QStringLiteral("&Controlla");
        dati.frecce = false;
        dati.left = 81;
        dati.width = 76;
        dati.maxLength = 11;
        dati.maiuscolo = true;
        dati.fuocoSuOk = false;
        break;
    case ModoInpBox::Percentuale:
        dati.titolo = QStringLiteral(" Velmora - Stampa");
        dati.testo = QStringLiteral("Percentuale di stampa:");
        dati.captionOk = QStringLiteral("&Stampa");
        dati.frecce = true;
        dati.width = 40;
        // With a width of 40 this gives 96, so the field covers x 96 to 135.
        dati.left = LeftFrecce - dati.width + 1;
        dati.maxLength = 4;
        dati.maiuscolo = false;
        // The percentage box opens with focus on OK, so Enter confirms the proposed value at once.
        dati.fuocoSuOk = true;
        break;
    case ModoInpBox::Anno:
        dati.titolo = QStringLiteral(" Velmora - Anno di Emissione");
        dati.testo = QStringLiteral("Anno di emissione desiderato:");
        dati.captionOk = QStringLiteral("&Conferma");
        dati.frecce = true;
        dati.width = 40;
        dati.left = LeftFrecce - dati.width + 1;
        dati.maxLength = 4;
        dati.maiuscolo = true;
        dati.fuocoSuOk = false;
        break;
    }
    return dati;
}

TfrmInpBox::TfrmInpBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInpBox"));
    // A fixed-size dialog with only a title bar and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(244, 143);
    // The window font is bold, and the buttons inherit it; the prompt label is set back to normal
    // weight below.
    QFont grassetto(QStringLiteral("MS Sans Serif"), 8);
    grassetto.setBold(true);
    setFont(grassetto);

    lblTesto = new QLabel(this);
    lblTesto->setObjectName(QStringLiteral("lblTesto"));
    QFont normale = grassetto;
    normale.setBold(false);
    lblTesto->setFont(normale);
    lblTesto->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTesto->setGeometry(9, 27, 231, 16);

    edtTesto = new QLineEdit(this);
    edtTesto->setObjectName(QStringLiteral("edtTesto"));
    edtTesto->setGeometry(81, TopCampo, 76, HeightCampo);

    spbInpBox = new QWidget(this);
    spbInpBox->setObjectName(QStringLiteral("spbInpBox"));
    spbInpBox->setGeometry(LeftFrecce, TopCampo, 15, HeightCampo);
    spbInpBoxSu = new QToolButton(spbInpBox);
    spbInpBoxSu->setObjectName(QStringLiteral("spbInpBoxSu"));
    spbInpBoxSu->setArrowType(Qt::UpArrow);
    spbInpBoxSu->setGeometry(0, 0, 15, 10);
    // The arrows never take focus, so clicking them leaves focus in the field or on OK where
    // FormActivate put it.
    spbInpBoxSu->setFocusPolicy(Qt::NoFocus);
    spbInpBoxGiu = new QToolButton(spbInpBox);
    spbInpBoxGiu->setObjectName(QStringLiteral("spbInpBoxGiu"));
    spbInpBoxGiu->setArrowType(Qt::DownArrow);
    spbInpBoxGiu->setGeometry(0, 10, 15, 11);
    spbInpBoxGiu->setFocusPolicy(Qt::NoFocus);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(26, 101, 90, 24);
    // OK is the default button, so Enter in the field runs btnOkClick.
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);

    btnCancel = new QPushButton(QStringLiteral("&Annulla"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(131, 101, 90, 24);
    btnCancel->setAutoDefault(false);

    connect(spbInpBoxSu, &QToolButton::clicked, this, Comando(this, &TfrmInpBox::spbInpBoxSuClick));
    connect(spbInpBoxGiu, &QToolButton::clicked, this,
            Comando(this, &TfrmInpBox::spbInpBoxGiuClick));
    connect(btnOk, &QPushButton::clicked, this, Comando(this, &TfrmInpBox::btnOkClick));
    // Cancel closes with the Rejected result and no check at all.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The box starts in VAT mode with an empty field, so it is usable even before a caller runs
    // Imposta.
    Imposta(DatiInpBoxPerModo(ModoInpBox::Iva, QString()));
}

void TfrmInpBox::Imposta(const DatiInpBox &dati)
{
    m_modo = dati.modo;
    m_fuocoSuOk = dati.fuocoSuOk;
    setWindowTitle(dati.titolo);
    lblTesto->setText(dati.testo);
    btnOk->setText(dati.captionOk);
    btnCancel->setText(dati.captionCancel);
    spbInpBox->setVisible(dati.frecce);
    spbInpBox->setEnabled(dati.frecce);

    // The old validator goes first, so that the new text is not forced by it.
    const QValidator *vecchio = edtTesto->validator();
    // The validator is parented to the field; only the upper-case modes get one.
    edtTesto->setValidator(dati.maiuscolo ? new ValidatoreMaiuscolo(edtTesto) : nullptr);
    delete vecchio;
    edtTesto->setGeometry(dati.left, TopCampo, dati.width, HeightCampo);
    edtTesto->setEnabled(true);
    // The limit is lifted before the text is set, so the previous mode's limit cannot cut it; the
    // new limit then trims the text to this mode's length, e.g. a 6-character value in a
    // 4-character mode keeps its first 4.
    edtTesto->setMaxLength(32767);
    edtTesto->setText(dati.maiuscolo ? dati.valore.toUpper() : dati.valore);
    edtTesto->setMaxLength(dati.maxLength);
    // Reset so that Dati reports ok as false until btnOkClick accepts.
    setResult(QDialog::Rejected);
}

DatiInpBox TfrmInpBox::Dati() const
{
    DatiInpBox dati;
    dati.modo = m_modo;
    dati.titolo = windowTitle();
    dati.testo = lblTesto->text();
    dati.captionOk = btnOk->text();
    dati.captionCancel = btnCancel->text();
    // isHidden reflects the setVisible of Imposta even while the dialog itself is not shown, when
    // isVisible would be false.
    dati.frecce = !spbInpBox->isHidden();
    dati.left = edtTesto->x();
    dati.width = edtTesto->width();
    dati.maxLength = edtTesto->maxLength();
    // Only ValidatoreMaiuscolo is ever installed here, so any validator means the upper-case
    // setting.
    dati.maiuscolo = edtTesto->validator() != nullptr;
    dati.valore = edtTesto->text();
    dati.fuocoSuOk = m_fuocoSuOk;
    dati.ok = result() == QDialog::Accepted;
    return dati;
}

DatiInpBox TfrmInpBox::Chiedi(const DatiInpBox &dati)
{
    Imposta(dati);
    // Blocks until accept or reject; the widgets stay alive, so Dati reads the final text and
    // result afterwards.
    exec();
    return Dati();
}

void TfrmInpBox::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Centres the whole frame on the usable area of its screen, falling back to the primary screen
    // while the window has none.
    if (QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect area = frameGeometry();
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
    FormActivate();
}

void TfrmInpBox::FormActivate()
{
    // The text present when the box appears is the one btnOkClick puts back after an out-of-range
    // percentage.
    if (m_modo == ModoInpBox::Percentuale)
        m_testoRicordato = edtTesto->text().left(LunghezzaRicordata);
    if (m_fuocoSuOk)
        btnOk->setFocus();
    else
        edtTesto->setFocus();
}

void TfrmInpBox::spbInpBoxSuClick()
{
    const std::optional<int> letto = ValoreCampoInpBox(edtTesto->text());
    if (!letto) {
        // A non-numeric field is left unchanged.
        MostraMessageBox(this, QMessageBox::Critical, TitoloNumerico, TestoNumerico);
        return;
    }
    const int valore = *letto;
    if (m_modo == ModoInpBox::Percentuale) {
        // Example: "120%" becomes "121%", "150%" stays, "200%" becomes "150%", and "30%" becomes
        // "31%" and is then overwritten with "50%".
        if (valore < PercentualeMassima)
            edtTesto->setText(QString::number(valore + 1) + QLatin1Char('%'));
        if (valore < PercentualeMinima)
            edtTesto->setText(QString::number(PercentualeMinima) + QLatin1Char('%'));
        else if (valore > PercentualeMassima)
            edtTesto->setText(QString::number(PercentualeMassima) + QLatin1Char('%'));
    } else if (m_modo == ModoInpBox::Anno) {
        // The year has no lower bound on this arrow: "1900" becomes "1901" and 9999 stays. In VAT
        // mode the arrows change nothing.
        if (valore < AnnoMassimo)
            edtTesto->setText(QString::number(valore + 1));
    }
}

void TfrmInpBox::spbInpBoxGiuClick()
{
    const std::optional<int> letto = ValoreCampoInpBox(edtTesto->text());
    // It stays 0 when the field is not a number, so the bounds below replace the text with the
    // minimum: "abc" becomes "50" in percentage mode and "1976" in year mode.
    int valore = 0;
    if (!letto) {
        MostraMessageBox(this, QMessageBox::Critical, TitoloNumerico,
                         TestoNumerico + QLatin1Char('.'));
    } else {
        valore = *letto;
        // Example: "51%" becomes "50%"; "200%" first becomes "199%", then the bounds below, tested
        // on the value read, write "150".
        if (m_modo == ModoInpBox::Percentuale && valore > PercentualeMinima)
            edtTesto->setText(QString::number(valore - 1) + QLatin1Char('%'));
        else if (m_modo == ModoInpBox::Anno && valore > AnnoMinimo)
            edtTesto->setText(QString::number(valore - 1));
    }
    // The bounds hold whatever the field held, a text that is not a number included.
    if (m_modo == ModoInpBox::Percentuale) {
        // The bounds write the number without "%".
        if (valore < PercentualeMinima)
            edtTesto->setText(QString::number(PercentualeMinima));
        else if (valore > PercentualeMassima)
            edtTesto->setText(QString::number(PercentualeMassima));
    } else if (m_modo == ModoInpBox::Anno) {
        if (valore < AnnoMinimo)
            edtTesto->setText(QString::number(AnnoMinimo));
        else if (valore > AnnoMassimo)
            edtTesto->setText(QString::number(AnnoMassimo));
    }
}

void TfrmInpBox::btnOkClick()
{
    const std::optional<int> letto = ValoreCampoInpBox(edtTesto->text());
    if (!letto) {
        // The command that opened the box reports the bad value itself.
        MostraMessageBox(this, QMessageBox::Critical, TitoloNumerico,
                         TestoNumerico + QLatin1Char('.'));
        // The box closes with the OK result even though the text is not a number.
        accept();
        return;
    }
    if (m_modo == ModoInpBox::Percentuale) {
        if (*letto < PercentualeMinima || *letto > PercentualeMassima) {
            MostraMessageBox(this, QMessageBox::Warning, TitoloStampa,
                             QString::fromUtf8(TestoPercentualeFuoriLimiti));
            // The box stays open with the text it showed when it appeared.
            edtTesto->setText(m_testoRicordato);
            edtTesto->setFocus();
            return;
        }
        // The text is normalized, e.g. " 075" becomes "75%"; the other modes accept any numeric
        // text as typed.
        edtTesto->setText(QString::number(*letto) + QLatin1Char('%'));
    }
    accept();
}

RispostaInpBox ImpostaRispostaInpBox(RispostaInpBox risposta)
{
    // The handlers are swapped and the old one returned, so a test can put it back afterwards.
    RispostaInpBox precedente = std::move(Risposta());
    Risposta() = std::move(risposta);
    return precedente;
}

DatiInpBox MostraInpBox(QWidget *parent, const DatiInpBox &dati)
{
    if (Risposta())
        return Risposta()(dati);
    // The box is destroyed when this returns, after Chiedi has read its state.
    TfrmInpBox box(parent);
    return box.Chiedi(dati);
}
