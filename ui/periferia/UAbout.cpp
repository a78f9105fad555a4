/*
 * Builds and runs the info dialog. The constructor places the credits panel, the Play and Pause
 * pair, the link controls and the close button at fixed pixel positions. It then makes the dialog
 * the event filter of itself and every child, so mouse moves recolour the links and left clicks
 * open them. Mostra saves the host's timer period through the injected callbacks and asks for a
 * short one, and done puts it back. In between, the host's tick calls Scorri, which lifts two
 * copies of the credits one pixel at a time; FormActivate resets them at each show.
 */
#include "UAbout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

#include "Collegamenti.h"
#include "Comando.h"
#include "Melodia.h"
#include "USplash.h"

namespace {

// Navy is the resting colour of the link labels and red the hover colour; ReazioneSemplice spots a
// lit link by an exact match with Rosso.
const QColor Navy(0, 0, 128);
const QColor Rosso(255, 0, 0);

QLabel *NuovaEtichetta(QWidget *genitore, const char *nome, const QString &testo, QRect posto)
{
    auto *etichetta = new QLabel(testo, genitore);
    etichetta->setObjectName(QLatin1String(nome));
    etichetta->setGeometry(posto);
    return etichetta;
}

void Colora(QWidget *controllo, QPalette::ColorRole ruolo, const QColor &colore)
{
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(ruolo, colore);
    controllo->setPalette(tavolozza);
}

// The memo serves as a moving picture: it is read-only, frameless, never focused, without scroll
// bars or selection, so only its position ever changes.
QTextEdit *NuovoMemo(QWidget *genitore, const char *nome)
{
    auto *memo = new QTextEdit(genitore);
    memo->setObjectName(QLatin1String(nome));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTextInteractionFlags(Qt::NoTextInteraction);
    return memo;
}

// Plain text into a memo, every line centred.
void ScriviCentrato(QTextEdit *memo, const QString &testo)
{
    memo->setPlainText(testo);
    QTextCursor cursore(memo->document());
    // Selecting the whole document lets one merge centre every paragraph, and merging only the
    // alignment keeps the rest of each block's format.
    cursore.select(QTextCursor::Document);
    QTextBlockFormat formato;
    formato.setAlignment(Qt::AlignHCenter);
    cursore.mergeBlockFormat(formato);
}

} // namespace

QString TestoCrediti()
{
    return QStringLiteral("Velmora 5.00\n"
                          "\n"
                          "Calcolo e controllo\n"
                          "del codice fiscale italiano\n"
                          "e della partita I.V.A.\n"
                          "\n"
                          "Ideato e realizzato\n"
                          "dal gruppo Velmora\n"
                          "\n"
                          "La banca dati delle località comprende\n"
                          "i comuni attuali e quelli soppressi,\n"
                          "rinominati o fusi in altri comuni,\n"
                          "oltre agli stati esteri.\n"
                          "\n"
                          "Fonti dei dati: Ministero dell'Interno\n"
                          "(archivio dei comuni ANPR e tabella\n"
                          "degli stati esteri) e ISTAT,\n"
                          "con licenza CC BY 4.0.\n"
                          "\n"
                          "Per ogni funzione consultate la Guida:\n"
                          "tasto F1 o pulsante \u00ab?\u00bb.\n"
                          "\n"
                          "...thanks for using Velmora...");
}

TfrmAbout::TfrmAbout(const AmbienteAbout &ambiente, QWidget *parent)
    : QDialog(parent), mdpPlayer(ambiente.uscitaAudio, ambiente.fontSonoro),
      m_versione(VersioneDaTitolo(ambiente.titolo))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Velmora Info..."));
    setFixedSize(357, 357);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // This adds fallback faces for the font the memos ask for. The credits then keep a similar
    // look where that font is missing. The substitution applies to the whole process.
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});

    pnlScroll = new QFrame(this);
    pnlScroll->setObjectName(QStringLiteral("pnlScroll"));
    pnlScroll->setGeometry(4, 4, 348, 116);
    pnlScroll->setFrameShape(QFrame::Box);
    pnlScroll->setFrameShadow(QFrame::Plain);
    pnlScroll->setLineWidth(1);
    pnlScroll->setAutoFillBackground(true);
    Colora(pnlScroll, QPalette::Window, Qt::white);
    Colora(pnlScroll, QPalette::WindowText, Qt::black);
    // The memos move inside the border, which they never cover.
    auto *finestrella = new QWidget(pnlScroll);
    // contentsRect leaves out the one-pixel border, so this holder is 346 x 114 and clips the
    // memos inside it.
    finestrella->setGeometry(pnlScroll->contentsRect());

    mem1About = NuovoMemo(finestrella, "mem1About");
    // TopIngresso (120) lies below the holder's 114-pixel height, so the credits start just out of
    // sight. At 330 pixels, the memo is much taller than the panel.
    mem1About->setGeometry(10, TopIngresso, 327, 330);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    mem1About->setFont(verdana);
    Colora(mem1About, QPalette::Base, Qt::white);
    Colora(mem1About, QPalette::Text, Qt::blue);
    ScriviCentrato(mem1About, TestoCrediti());
    // The second copy takes the first one's size and colours once; its text comes at every
    // activation.
    mem2About = NuovoMemo(finestrella, "mem2About");
    mem2About->setFont(mem1About->font());
    mem2About->setPalette(mem1About->palette());
    mem2About->resize(mem1About->size());

    // The exclusive group keeps one of Pause and Play checked at a time.
    auto *gruppo = new QButtonGroup(this);
    spbPause = new QToolButton(this);
    spbPause->setObjectName(QStringLiteral("spbPause"));
    spbPause->setGeometry(305, 123, 23, 22);
    spbPause->setToolTip(QStringLiteral("Pausa"));
    spbPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    spbPause->setCheckable(true);
    spbPlay = new QToolButton(this);
    spbPlay->setObjectName(QStringLiteral("spbPlay"));
    spbPlay->setGeometry(330, 123, 23, 22);
    spbPlay->setToolTip(QStringLiteral("Play"));
    spbPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    spbPlay->setCheckable(true);
    gruppo->addButton(spbPause);
    gruppo->addButton(spbPlay);
    gruppo->setExclusive(true);

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    Label4 = NuovaEtichetta(this, "Label4", ambiente.titolo + QStringLiteral(" è un prodotto:"),
                            {8, 150, 200, 16});
    imgWebSite = NuovaEtichetta(this, "imgWebSite", QString(), {8, 172, 88, 31});
    imgWebSite->setPixmap(QPixmap::fromImage(LogoVelmora(88, 31)));
    Label1 =
        NuovaEtichetta(this, "Label1", QStringLiteral("Ideato e realizzato\ndal gruppo Velmora"),
                       {8, 208, 130, 30});
    lblWebSite =
        NuovaEtichetta(this, "lblWebSite", QStringLiteral("Velmora Web Site"), {150, 172, 190, 16});
    lblMailingListIscr =
        NuovaEtichetta(this, "lblMailingListIscr",
                       QStringLiteral("Velmora Mailing List  - Iscrizione"), {150, 194, 190, 16});
    lblMailingListCanc =
        NuovaEtichetta(this, "lblMailingListCanc",
                       QStringLiteral("Velmora Mailing List - Cancellazione"), {150, 216, 190, 16});
    imgMailTo = NuovaEtichetta(this, "imgMailTo", QString(), {150, 240, 16, 16});
    imgMailTo->setPixmap(QPixmap(QStringLiteral(":/main/posta.png")));
    lblMailTo = NuovaEtichetta(this, "lblMailTo", QStringLiteral("Invia un messaggio"),
                               {172, 240, 168, 16});
    // The tune's name is the melody file's name up to its first dot.
    Label5 = NuovaEtichetta(this, "Label5",
                            QStringLiteral("Musica: \u00ab%1\u00bb, brano originale Velmora")
                                .arg(QString::fromLatin1(NomeFileMelodia).section('.', 0, 0)),
                            {8, 330, 255, 16});
    lblDatiLocalita = NuovaEtichetta(this, "lblDatiLocalita", QString(), {8, 300, 340, 16});
    lblDatiLocalita->setFont(arial);
    btnChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(272, 324, 75, 25);
    btnChiudi->setDefault(true);

    for (QLabel *etichetta : {Label4, Label1, Label5})
        etichetta->setFont(arial);
    // The four labels turn red on hover. The six controls, both pictures included, open links and
    // show the hand cursor.
    m_etichetteLink = {lblWebSite, lblMailingListIscr, lblMailingListCanc, lblMailTo};
    m_link = {imgWebSite, lblWebSite, lblMailingListIscr, lblMailingListCanc, imgMailTo, lblMailTo};
    for (QLabel *etichetta : std::as_const(m_etichetteLink)) {
        etichetta->setFont(arial);
        Colora(etichetta, QPalette::WindowText, Navy);
    }
    for (QObject *link : std::as_const(m_link))
        static_cast<QWidget *>(link)->setCursor(CursoreHandLink());
    const QString sito = QString::fromLatin1(IndirizzoSitoAlternativo);
    imgWebSite->setToolTip(sito);
    lblWebSite->setToolTip(sito);
    imgMailTo->setToolTip(QString::fromLatin1(IndirizzoPosta));
    lblMailTo->setToolTip(QString::fromLatin1(IndirizzoPosta));

    // Every control reacts to the mouse moving over it: the links light up, the rest puts
    // them back.
    setMouseTracking(true);
    installEventFilter(this);
    // Only children that exist now are covered. They include the memo viewports, which is why
    // eventFilter maps a viewport to its memo.
    for (QWidget *controllo : findChildren<QWidget *>()) {
        controllo->setMouseTracking(true);
        controllo->installEventFilter(this);
    }

    connect(spbPlay, &QToolButton::clicked, this, Comando(this, &TfrmAbout::spbPlayClick));
    connect(spbPause, &QToolButton::clicked, this, Comando(this, &TfrmAbout::spbPauseClick));
    connect(btnChiudi, &QPushButton::clicked, this, Comando(this, &TfrmAbout::btnChiudiClick));
    // setPlainText in ScriviCentrato and clear in btnChiudiClick both emit textChanged, so every
    // rewrite of a memo sends the focus back to Chiudi.
    connect(mem1About, &QTextEdit::textChanged, this, Comando(this, &TfrmAbout::MemoCambiato));
    connect(mem2About, &QTextEdit::textChanged, this, Comando(this, &TfrmAbout::MemoCambiato));

    ImpostaScorrimento(true);
    mdpPlayer.ImpostaFile(ambiente.fileMusica.toStdString());
}

TfrmAbout::~TfrmAbout() = default;

// An empty reader leaves the saved period at 0, so done restores nothing.
void TfrmAbout::ImpostaPeriodoTimer(std::function<int()> leggi, std::function<void(int)> imposta)
{
    m_leggiPeriodo = std::move(leggi);
    m_impostaPeriodo = std::move(imposta);
}

void TfrmAbout::ImpostaDatiLocalita(const QString &data)
{
    // An empty date gives an empty label, not the prefix alone.
    lblDatiLocalita->setText(
        data.isEmpty() ? QString() : QStringLiteral("Dati delle località aggiornati al ") + data);
}

void TfrmAbout::ImpostaCaricaImpostazioni(std::function<void()> carica)
{
    m_caricaImpostazioni = std::move(carica);
}

// Requests are clamped to PeriodoMinimo: PeriodoAperto 1 and PeriodoMovimento 5 both become 16 ms.
// Without a setter nothing happens.
void TfrmAbout::ChiediPeriodo(int millisecondi)
{
    if (m_impostaPeriodo)
        m_impostaPeriodo(std::max(millisecondi, PeriodoMinimo));
}

int TfrmAbout::Mostra(QWidget *principale)
{
    // The host's period is read before the short one is asked for, so done can put the host's own
    // value back.
    m_periodoSalvato = m_leggiPeriodo ? m_leggiPeriodo() : 0;
    ChiediPeriodo(PeriodoAperto);
    // Scrolling resumes at each opening, even if it was paused at the last close.
    ImpostaScorrimento(true);
    if (principale)
        move(principale->x() + 59, principale->y());
    return exec();
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmAbout::FormActivate()
{
    if (m_caricaImpostazioni)
        m_caricaImpostazioni();
    // Both copies start below the panel: the first enters at once, the second far below,
    // until the first one's bottom edge sends it to the entry row.
    ScriviCentrato(mem2About, mem1About->toPlainText());
    mem1About->move(mem1About->x(), TopIngresso);
    // The first copy's bottom is 120 + 330 = 450, so the second copy parks at 900, out of reach
    // until Scorri sends it to 120.
    mem2About->move(mem1About->x(), (mem1About->y() + mem1About->height()) * 2);
}

void TfrmAbout::Scorri()
{
    // Shown modally, the window is the active one even where no window manager says so.
    const bool attiva = isActiveWindow() || QApplication::activeModalWidget() == this;
    // Ticks are ignored while paused, hidden or inactive, so the credits stay where they stopped.
    if (!m_scorrimento || !isVisible() || !attiva)
        return;
    // Exact equality works because each tick moves one pixel. With y = 120 and height 330, the
    // first copy's bottom reaches 62 after 388 ticks, at y = -268; the second copy then re-enters,
    // and both rise together.
    if (mem1About->y() + mem1About->height() == RigaCambio)
        mem2About->move(mem2About->x(), TopIngresso);
    if (mem2About->y() + mem2About->height() == RigaCambio)
        mem1About->move(mem1About->x(), TopIngresso);
    mem1About->move(mem1About->x(), mem1About->y() - 1);
    mem2About->move(mem2About->x(), mem2About->y() - 1);
}

// The flag and both buttons stay in step. The checked button is disabled, so a click always lands
// on the other one.
void TfrmAbout::ImpostaScorrimento(bool attivo)
{
    m_scorrimento = attivo;
    spbPlay->setChecked(attivo);
    spbPlay->setEnabled(!attivo);
    spbPause->setChecked(!attivo);
    spbPause->setEnabled(attivo);
}

void TfrmAbout::spbPlayClick()
{
    // Both handlers toggle. Since only the unchecked button is enabled, Play always resumes and
    // Pause always stops.
    ImpostaScorrimento(!m_scorrimento);
}

void TfrmAbout::spbPauseClick()
{
    ImpostaScorrimento(!m_scorrimento);
}

void TfrmAbout::btnChiudiClick()
{
    // Clearing the second copy emits textChanged; FormActivate refills it at the next show.
    mem2About->clear();
    accept();
}

void TfrmAbout::done(int esito)
{
    // Closed while paused: the buttons show scrolling again, as the next opening will.
    if (!m_scorrimento)
        ImpostaScorrimento(true);
    // The base close runs first. The period is put back only if one was read and it was positive.
    QDialog::done(esito);
    if (m_impostaPeriodo && m_periodoSalvato > 0)
        m_impostaPeriodo(m_periodoSalvato);
}

void TfrmAbout::MemoCambiato()
{
    // The credits never take the focus.
    btnChiudi->setFocus();
    mem1About->viewport()->setCursor(Qt::ArrowCursor);
    mem2About->viewport()->setCursor(Qt::ArrowCursor);
}

// This is the reaction to any mouse move: every lit link goes back to navy, and the period asked
// for is PeriodoMovimento, clamped to 16 ms.
void TfrmAbout::ReazioneSemplice()
{
    for (QLabel *etichetta : std::as_const(m_etichetteLink))
        if (etichetta->palette().color(QPalette::WindowText) == Rosso)
            Colora(etichetta, QPalette::WindowText, Navy);
    ChiediPeriodo(PeriodoMovimento);
}

// A picture and its label open the same target; any other control opens nothing.
void TfrmAbout::ApriCollegamentoDi(QObject *controllo)
{
    if (controllo == imgWebSite || controllo == lblWebSite)
        ApriCollegamento(IndirizzoCollegamento(Collegamento::Sito, m_versione));
    else if (controllo == lblMailingListIscr)
        ApriCollegamento(IndirizzoCollegamento(Collegamento::Iscrizione, m_versione));
    else if (controllo == lblMailingListCanc)
        ApriCollegamento(IndirizzoCollegamento(Collegamento::Cancellazione, m_versione));
    else if (controllo == imgMailTo || controllo == lblMailTo)
        ApriCollegamento(IndirizzoCollegamento(Collegamento::Messaggio, m_versione));
}

bool TfrmAbout::eventFilter(QObject *oggetto, QEvent *event)
{
    // The memos receive the mouse in their viewports.
    QObject *controllo = oggetto;
    if (oggetto == mem1About->viewport() || oggetto == mem2About->viewport())
        controllo = oggetto->parent();
    // Membership is tested on the mapped control. The pictures count as links for clicks, though
    // they never turn red.
    const bool link = m_link.contains(controllo);
    if (event->type() == QEvent::MouseMove) {
        ReazioneSemplice();
        // Only the label under the mouse lights up, after ReazioneSemplice has put every other
        // label back.
        if (auto *etichetta = qobject_cast<QLabel *>(controllo);
            etichetta && m_etichetteLink.contains(etichetta))
            Colora(etichetta, QPalette::WindowText, Rosso);
        // Handled here: a label would pass the move on to the window, which would put the
        // link back to navy.
        return true;
    } else if (link && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release opens a link. The event still goes on to the base filter and
        // then to the control.
        if (mouse->button() == Qt::LeftButton)
            ApriCollegamentoDi(controllo);
    }
    return QDialog::eventFilter(oggetto, event);
}
