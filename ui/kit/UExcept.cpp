/*
 * Turns any exception into a report window: the exception's demangled runtime class name decides
 * the text, and a help context from the program's own exceptions decides whether the Aiuto button
 * shows. Each report goes to the test hook first, and only one window is open at a time, later
 * reports queuing behind it. TfrmException sizes itself to its text, and TApplicazione's notify
 * catches what escapes any event handler and routes it through the same report.
 */
#include "UExcept.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

#include "Comando.h"
#include "UDialog.h"

namespace {

const QString TitoloEccezione = QStringLiteral("Attenzione...");

// Layout of the report: the label grows downwards, the window is as wide as the label,
// the picture and a margin, and the buttons stay below the text.
constexpr int LeftMessaggio = 46;
constexpr int TopMessaggio = 14;
constexpr int WidthMessaggio = 212;
constexpr int WidthImmagine = 32;
constexpr int MargineLarghezza = 45;
constexpr int TopPulsanti = 72;
constexpr int HeightPulsanti = 24;
constexpr int HeightMinima = 105;

// Empty until ImpostaApriGuidaContesto sets it; with no hook the Aiuto button does nothing.
std::function<void(int)> &ApriGuida()
{
    static std::function<void(int)> apri;
    return apri;
}

QString Demangla(const char *nome)
{
    int stato = 0;
    // __cxa_demangle allocates with malloc, hence free as the deleter; a failure status leaves the
    // mangled name as shown.
    std::unique_ptr<char, void (*)(void *)> leggibile(
        abi::__cxa_demangle(nome, nullptr, nullptr, &stato), std::free);
    if (stato == 0 && leggibile)
        return QString::fromUtf8(leggibile.get());
    return QString::fromUtf8(nome);
}

struct Rapporto
{
    QString nomeClasse;
    QString messaggio;
    int helpContext = 0;
    // Two reports are the same only when class, message and help context all match.
    bool operator==(const Rapporto &) const = default;
};

// Reports are shown one at a time: an exception raised while a report is open (by a timer,
// say) waits for it to close, and one that repeats a waiting or open report is not shown
// twice.
bool g_rapportoAperto = false;
Rapporto g_rapportoCorrente;
QList<Rapporto> g_rapportiInAttesa;

void MostraUno(const Rapporto &rapporto)
{
    MessaggioMostrato mostrato;
    mostrato.canale = CanaleMessaggio::Eccezione;
    mostrato.titolo = TitoloEccezione;
    mostrato.testo = TestoEccezione(rapporto.nomeClasse, rapporto.messaggio);
    mostrato.tipo = rapporto.nomeClasse;
    QMessageBox::StandardButton esito = QMessageBox::NoButton;
    if (RispondiSeIntercettato(mostrato, esito))
        return;

    TfrmException finestra(QApplication::activeWindow());
    finestra.MostraEccezione(rapporto.nomeClasse, rapporto.messaggio, rapporto.helpContext);
}

void Mostra(const QString &nomeClasse, const QString &messaggio, int helpContext)
{
    const Rapporto rapporto{nomeClasse, messaggio, helpContext};
    // Example: with report A open, B raised twice and then A again leave only one B in the queue.
    if (g_rapportoAperto) {
        if (!(rapporto == g_rapportoCorrente) && !g_rapportiInAttesa.contains(rapporto))
            g_rapportiInAttesa.append(rapporto);
        return;
    }
    struct Chiusura
    {
        // Runs however Mostra is left, so an exception thrown out of a window still reopens the
        // gate; any pending reports are dropped then.
        ~Chiusura()
        {
            g_rapportoAperto = false;
            g_rapportiInAttesa.clear();
        }
    } chiusura;
    g_rapportoAperto = true;
    g_rapportoCorrente = rapporto;
    MostraUno(rapporto);
    // Reports raised while a queued one is open join the same queue and are shown in turn by this
    // loop.
    while (!g_rapportiInAttesa.isEmpty()) {
        g_rapportoCorrente = g_rapportiInAttesa.takeFirst();
        MostraUno(g_rapportoCorrente);
    }
}

} // namespace

QString NomeClasseEccezione(const std::exception &e)
{
    // typeid on a reference to a polymorphic class gives the thrown object's own type,
    // EMyException rather than std::exception; the global namespace keeps the demangled name bare.
    return Demangla(typeid(e).name());
}

QString TestoEccezione(const QString &nomeClasse, const QString &messaggio)
{
    // A refusal shows its message alone; conversion and masked-field errors replace theirs with
    // one fixed text; EErroreImpostazioni puts the I/O text before its message; every other class
    // shows its name and message followed by the fixed report texts.
    if (nomeClasse == QLatin1String("EMyException"))
        return messaggio;
    if (nomeClasse == QLatin1String("EConvertError") || nomeClasse == QLatin1String("EDBEditError"))
        return QString::fromUtf8(TestoDatiNonValidi);
    if (nomeClasse == QLatin1String("EErroreImpostazioni"))
        return QString::fromUtf8(TestoErroreIO) + QLatin1Char('\n') + messaggio;
    return nomeClasse + QLatin1Char('\n') + messaggio + QStringLiteral("\n\n") +
           QString::fromUtf8(TestoSegnalazione) + QString::fromUtf8(TestoContatto);
}

void MostraEccezione(const std::exception &e)
{
    const auto *nostra = dynamic_cast<const EccezioneVelmora *>(&e);
    // Only the program's own exceptions carry a help context; any other std::exception gets 0,
    // which hides the Aiuto button.
    Mostra(NomeClasseEccezione(e), QString::fromUtf8(e.what()), nostra ? nostra->HelpContext() : 0);
}

void MostraEccezioneCorrente()
{
    try {
        // Must be called inside a catch handler: rethrowing lets the handlers below sort the
        // active exception by type; with none active, throw; ends the program through
        // std::terminate.
        throw;
    } catch (const std::exception &e) {
        MostraEccezione(e);
    } catch (...) {
        const std::type_info *tipo = abi::__cxa_current_exception_type();
        // An object not derived from std::exception, such as a thrown int, reports only its type
        // name with an empty message.
        Mostra(tipo ? Demangla(tipo->name()) : QStringLiteral("unknown"), QString(), 0);
    }
}

namespace {

int &AltezzaFissata()
{
    // 0 means no fixed height: Prepara then uses only the height the text needs.
    static int altezza = 0;
    return altezza;
}

} // namespace

void ImpostaAltezzaRapporto(int altezza)
{
    AltezzaFissata() = altezza;
}

int AltezzaRapporto()
{
    return AltezzaFissata();
}

void ImpostaApriGuidaContesto(std::function<void(int)> apri)
{
    ApriGuida() = std::move(apri);
}

TfrmException::TfrmException(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmException"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(270, HeightMinima);
    setWindowTitle(TitoloEccezione);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    lblMessage->setGeometry(LeftMessaggio, TopMessaggio, WidthMessaggio, 13);

    imgWarning = new QLabel(this);
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setGeometry(8, 14, 32, 32);
    imgWarning->setPixmap(QPixmap(QStringLiteral(":/dialog/warning.png")));

    btnOkExcept = new QPushButton(QStringLiteral("&Ok"), this);
    btnOkExcept->setObjectName(QStringLiteral("btnOkExcept"));
    btnOkExcept->setGeometry(101, TopPulsanti, 68, HeightPulsanti);
    btnOkExcept->setDefault(true);
    btnOkExcept->setAutoDefault(true);
    connect(btnOkExcept, &QPushButton::clicked, this, &QDialog::accept);

    btnHelpExcept = new QPushButton(QStringLiteral("&Aiuto"), this);
    btnHelpExcept->setObjectName(QStringLiteral("btnHelpExcept"));
    btnHelpExcept->setGeometry(189, TopPulsanti, 66, HeightPulsanti);
    btnHelpExcept->setAutoDefault(false);
    btnHelpExcept->hide();
    connect(btnHelpExcept, &QPushButton::clicked, this,
            Comando(this, &TfrmException::btnHelpExceptClick));
}

void TfrmException::Prepara(const QString &nomeClasse, const QString &messaggio, int helpContext)
{
    setWindowTitle(TitoloEccezione);
    lblMessage->setText(TestoEccezione(nomeClasse, messaggio));
    // heightForWidth wraps the text at the label's fixed width; 13 pixels is the floor for an
    // empty text.
    const int altezzaTesto = qMax(lblMessage->heightForWidth(WidthMessaggio), 13);
    lblMessage->setGeometry(LeftMessaggio, TopMessaggio, WidthMessaggio, altezzaTesto);

    // A long report pushes the buttons down instead of running under them.
    int topPulsanti = qMax(TopPulsanti, TopMessaggio + altezzaTesto + 10);
    // Worked numbers: for a 100-pixel text the buttons drop to 14+100+10 = 124 and the height
    // becomes max(105, 124+24+9) = 157; a one-line text keeps 72 and 105. The width comes out as
    // 212+32+45 = 289.
    const int larghezza = lblMessage->width() + WidthImmagine + MargineLarghezza;
    int altezza = qMax(HeightMinima, topPulsanti + HeightPulsanti + 9);
    // A fixed height only enlarges the window and puts the buttons 60 pixels above its bottom
    // unless the text already pushed them lower: with 200, a 157-pixel window grows to 200 and the
    // buttons move from 124 to 140.
    if (AltezzaFissata() > 0) {
        altezza = qMax(altezza, AltezzaFissata());
        topPulsanti = qMax(topPulsanti, altezza - 60);
    }
    setFixedSize(larghezza, altezza);
    // Centres OK: (289 - 68) / 2 = 110; Help keeps x 189.
    btnOkExcept->move((larghezza - btnOkExcept->width()) / 2, topPulsanti);
    btnHelpExcept->move(189, topPulsanti);

    m_helpContext = helpContext;
    btnHelpExcept->setVisible(helpContext != 0);
    btnHelpExcept->setEnabled(helpContext != 0);
}

void TfrmException::MostraEccezione(const QString &nomeClasse, const QString &messaggio,
                                    int helpContext)
{
    Prepara(nomeClasse, messaggio, helpContext);
    // Centring comes after Prepara has fixed the size, so the frame's centre is the final one.
    if (QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect area = frameGeometry();
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
    btnOkExcept->setFocus();
    exec();
}

void TfrmException::btnHelpExceptClick()
{
    if (ApriGuida())
        ApriGuida()(m_helpContext);
}

TApplicazione::TApplicazione(int &argc, char **argv) : QApplication(argc, argv)
{
    // The windows are designed in Windows fonts; the metric-compatible Liberation fonts
    // (shipped with the program and installed with it) stand in for them, so that texts
    // and fields keep their designed sizes on every machine.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));

    // The platform's own dialogs (colour chooser, printer set-up) speak Italian too.
    auto *traduttore = new QTranslator(this);
    // Loading fails quietly when no Italian qtbase catalogue is found, and the platform's dialogs
    // stay in their default language.
    if (traduttore->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(traduttore);
}

bool TApplicazione::notify(QObject *destinatario, QEvent *evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (abi::__forced_unwind &) {
        throw; // thread cancellation must go on unwinding
    } catch (...) {
        // The event that raised the exception is abandoned, counted as handled so that
        // nothing else acts on it, and the loop goes on.
        MostraEccezioneCorrente();
        return true;
    }
}
