/*
 * Shows messages through the platform's message box or the program's own fixed-size dialog, first
 * offering each to the test hook kept in one function-local static; the box's hook answer comes
 * back to the caller, while the dialog's is dropped. The dialog builds its six picture labels from
 * one table that ties each kind word to the member holding its label, and Prepara shows only the
 * one whose word matches.
 */
#include "UDialog.h"

#include "Comando.h"
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

RispostaMessaggi &Risposta()
{
    static RispostaMessaggi risposta;
    return risposta;
}

// One kind of picture: the word callers pass, the member that stores its label, the label's object
// name and the resource it loads.
struct VoceTipo
{
    const char *tipo;
    QLabel *TfrmMsgDlg::*immagine;
    const char *nome;
    const char *risorsa;
};

// The six kinds, with their picture and its resource.
const VoceTipo TabellaTipi[] = {
    {"Warning", &TfrmMsgDlg::imgWarning, "imgWarning", ":/dialog/warning.png"},
    {"Question", &TfrmMsgDlg::imgConfirmation, "imgConfirmation", ":/dialog/confirmation.png"},
    {"Info", &TfrmMsgDlg::imgInformation, "imgInformation", ":/dialog/information.png"},
    {"Error", &TfrmMsgDlg::imgError, "imgError", ":/dialog/error.png"},
    {"Allegro", &TfrmMsgDlg::imgAllegro, "imgAllegro", ":/dialog/allegro.png"},
    {"Triste", &TfrmMsgDlg::imgTriste, "imgTriste", ":/dialog/triste.png"},
};

// Where the chosen picture is shown.
constexpr int XImmagine = 5;
constexpr int YImmagine = 18;

// Falls back to the primary screen when the window has none yet; with no screen at all the window
// stays where it is.
void CentraSulloSchermo(QWidget *finestra)
{
    QScreen *schermo = finestra->screen() ? finestra->screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    QRect area = finestra->frameGeometry();
    area.moveCenter(schermo->availableGeometry().center());
    finestra->move(area.topLeft());
}

} // namespace

RispostaMessaggi ImpostaRispostaMessaggi(RispostaMessaggi risposta)
{
    RispostaMessaggi precedente = std::move(Risposta());
    Risposta() = std::move(risposta);
    return precedente;
}

bool RispondiSeIntercettato(const MessaggioMostrato &messaggio, QMessageBox::StandardButton &esito)
{
    if (!Risposta())
        return false;
    esito = Risposta()(messaggio);
    return true;
}

RegistroMessaggi::RegistroMessaggi(QMessageBox::StandardButton risposta) : m_risposta(risposta)
{
    // The hook captures this, so the registry must stay at one address while alive. Queued answers
    // come first: after Rispondi(Yes) and Rispondi(No) with the default Ok, three messages get
    // Yes, No and Ok.
    m_precedente = ImpostaRispostaMessaggi([this](const MessaggioMostrato &messaggio) {
        messaggi.append(messaggio);
        return m_coda.isEmpty() ? m_risposta : m_coda.takeFirst();
    });
}

RegistroMessaggi::~RegistroMessaggi()
{
    // Puts back the hook found at construction, so a registry opened inside another hands control
    // back to the outer one when it ends.
    ImpostaRispostaMessaggi(std::move(m_precedente));
}

void RegistroMessaggi::Rispondi(QMessageBox::StandardButton risposta)
{
    m_coda.append(risposta);
}

QMessageBox::StandardButton MostraMessageBox(QWidget *parent, QMessageBox::Icon icona,
                                             const QString &titolo, const QString &testo,
                                             QMessageBox::StandardButtons pulsanti,
                                             QMessageBox::StandardButton predefinito)
{
    MessaggioMostrato messaggio;
    messaggio.canale = CanaleMessaggio::Standard;
    messaggio.titolo = titolo;
    messaggio.testo = testo;
    messaggio.icona = icona;
    messaggio.pulsanti = pulsanti;
    messaggio.predefinito = predefinito;
    QMessageBox::StandardButton esito = QMessageBox::NoButton;
    // The message is recorded with its buttons and default before the hook is asked, so a test can
    // check what the user would have been offered.
    if (RispondiSeIntercettato(messaggio, esito))
        return esito;

    QMessageBox box(icona, titolo, testo, pulsanti, parent);
    // Plain text keeps a message containing '<' from being read as markup.
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton *si = box.button(QMessageBox::Yes))
        si->setText(QStringLiteral("&Sì"));
    if (QAbstractButton *no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("&No"));
    if (QAbstractButton *annulla = box.button(QMessageBox::Cancel))
        annulla->setText(QStringLiteral("&Annulla"));
    if (predefinito != QMessageBox::NoButton)
        box.setDefaultButton(predefinito);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void MostraMessaggio(const QString &titolo, const QString &testo, const QString &tipo)
{
    MessaggioMostrato messaggio;
    messaggio.canale = CanaleMessaggio::Messaggio;
    messaggio.titolo = titolo;
    messaggio.testo = testo;
    messaggio.tipo = tipo;
    QMessageBox::StandardButton esito = QMessageBox::NoButton;
    if (RispondiSeIntercettato(messaggio, esito))
        return;

    // The active window parents the dialog so it stays above whichever window raised the message.
    TfrmMsgDlg finestra(QApplication::activeWindow());
    finestra.MostraMessaggio(titolo, testo, tipo);
}

TfrmMsgDlg::TfrmMsgDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsgDlg"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(386, 149);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(39, 8, 342, 103);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette tavolozza = lblMessage->palette();
    // Black is set explicitly so the text takes no colour from a style or an inherited palette.
    tavolozza.setColor(QPalette::WindowText, Qt::black);
    lblMessage->setPalette(tavolozza);

    for (const VoceTipo &voce : TabellaTipi) {
        auto *immagine = new QLabel(this);
        immagine->setObjectName(QString::fromLatin1(voce.nome));
        immagine->setGeometry(XImmagine, YImmagine, 32, 32);
        immagine->setPixmap(QPixmap(QString::fromLatin1(voce.risorsa)));
        immagine->hide();
        // Stores the label in the member the table names: the "Error" entry fills imgError.
        this->*voce.immagine = immagine;
    }
    // Warning is visible until Prepara picks another kind, so TipoMostrato reports "Warning" for a
    // dialog never prepared.
    imgWarning->show();

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(150, 114, 75, 25);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, Comando(this, &TfrmMsgDlg::OKBtnClick));

    // With a buddy the label reads "&&" as one "&" shown as itself; the text is always
    // doubled, so it never carries an accelerator of its own.
    lblMessage->setBuddy(OKBtn);
}

void TfrmMsgDlg::Prepara(const QString &titolo, const QString &testo, const QString &tipo)
{
    QString mostrato = testo;
    // Example: "Rossi & figli" is set as "Rossi && figli" and the label shows it as the original
    // text.
    mostrato.replace(QLatin1Char('&'), QStringLiteral("&&"));
    lblMessage->setText(mostrato);
    setWindowTitle(titolo);
    for (const VoceTipo &voce : TabellaTipi) {
        QLabel *immagine = this->*voce.immagine;
        // Exact, case-sensitive match; a word found in no entry leaves every picture hidden.
        if (tipo == QLatin1String(voce.tipo)) {
            immagine->move(XImmagine, YImmagine);
            immagine->show();
        } else {
            immagine->hide();
        }
    }
}

void TfrmMsgDlg::MostraMessaggio(const QString &titolo, const QString &testo, const QString &tipo)
{
    Prepara(titolo, testo, tipo);
    CentraSulloSchermo(this);
    OKBtn->setFocus();
    exec();
}

QString TfrmMsgDlg::TipoMostrato() const
{
    for (const VoceTipo &voce : TabellaTipi)
        if (!(this->*voce.immagine)->isHidden())
            return QString::fromLatin1(voce.tipo);
    return {};
}

void TfrmMsgDlg::OKBtnClick()
{
    accept();
}
