/*
 * Converts the program's 32-bit colour values to and from text and Qt colours. The name table
 * serves both text directions: TestoDaColore searches it by value, while ColoreDaTesto searches it
 * by name before trying the "$" hexadecimal and decimal forms. A system colour value indexes two
 * parallel 25-entry tables: a palette role, used when a Qt GUI application exists, and a fixed
 * classic colour, used otherwise. ColoreImpostazione falls back to the setting's default text when
 * the stored text does not parse.
 */
#include "Colori.h"

#include <cctype>

#include <QGuiApplication>
#include <QPalette>

// TestoDaColore takes the first entry whose value matches, and ColoreDaTesto the first whose name
// matches ignoring case; the system names sit in index order so that the value BaseColoriDiSistema
// + i means the same colour as entry i of RuoliDiSistema.
const NomeColore TabellaNomiColori[42] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", BaseColoriDiSistema + 0},
    {"clBackground", BaseColoriDiSistema + 1},
    {"clActiveCaption", BaseColoriDiSistema + 2},
    {"clInactiveCaption", BaseColoriDiSistema + 3},
    {"clMenu", BaseColoriDiSistema + 4},
    {"clWindow", BaseColoriDiSistema + 5},
    {"clWindowFrame", BaseColoriDiSistema + 6},
    {"clMenuText", BaseColoriDiSistema + 7},
    {"clWindowText", BaseColoriDiSistema + 8},
    {"clCaptionText", BaseColoriDiSistema + 9},
    {"clActiveBorder", BaseColoriDiSistema + 10},
    {"clInactiveBorder", BaseColoriDiSistema + 11},
    {"clAppWorkSpace", BaseColoriDiSistema + 12},
    {"clHighlight", BaseColoriDiSistema + 13},
    {"clHighlightText", BaseColoriDiSistema + 14},
    {"clBtnFace", BaseColoriDiSistema + 15},
    {"clBtnShadow", BaseColoriDiSistema + 16},
    {"clGrayText", BaseColoriDiSistema + 17},
    {"clBtnText", BaseColoriDiSistema + 18},
    {"clInactiveCaptionText", BaseColoriDiSistema + 19},
    {"clBtnHighlight", BaseColoriDiSistema + 20},
    {"cl3DDkShadow", BaseColoriDiSistema + 21},
    {"cl3DLight", BaseColoriDiSistema + 22},
    {"clInfoText", BaseColoriDiSistema + 23},
    {"clInfoBk", BaseColoriDiSistema + 24},
    {"clNone", clNone},
};

namespace {

constexpr int NumeroColoriDiSistema = 25;

// Red comes from the low byte and the top byte is ignored: clRed 0x0000FF gives QColor(255, 0, 0),
// and clBlue 0xFF0000 gives QColor(0, 0, 255).
QColor DaBgr(TColore colore)
{
    return QColor(int(colore & 0xFF), int((colore >> 8) & 0xFF), int((colore >> 16) & 0xFF));
}

// The classic look of the system colours, for use without an application palette.
constexpr TColore ColoriDiSistemaClassici[NumeroColoriDiSistema] = {
    0xC8C8C8, 0x000000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF,
};

// The palette entry that plays each system colour's part, in index order.
struct RuoloDiSistema
{
    QPalette::ColorGroup gruppo;
    QPalette::ColorRole ruolo;
};

// Index i here and in ColoriDiSistemaClassici is the colour value BaseColoriDiSistema + i, so both
// tables must keep the order of the system names in TabellaNomiColori.
constexpr RuoloDiSistema RuoliDiSistema[NumeroColoriDiSistema] = {
    {QPalette::Active, QPalette::Button},            // clScrollBar
    {QPalette::Active, QPalette::Window},            // clBackground
    {QPalette::Active, QPalette::Highlight},         // clActiveCaption
    {QPalette::Inactive, QPalette::Highlight},       // clInactiveCaption
    {QPalette::Active, QPalette::Window},            // clMenu
    {QPalette::Active, QPalette::Base},              // clWindow
    {QPalette::Active, QPalette::Shadow},            // clWindowFrame
    {QPalette::Active, QPalette::WindowText},        // clMenuText
    {QPalette::Active, QPalette::Text},              // clWindowText
    {QPalette::Active, QPalette::HighlightedText},   // clCaptionText
    {QPalette::Active, QPalette::Button},            // clActiveBorder
    {QPalette::Inactive, QPalette::Button},          // clInactiveBorder
    {QPalette::Active, QPalette::Dark},              // clAppWorkSpace
    {QPalette::Active, QPalette::Highlight},         // clHighlight
    {QPalette::Active, QPalette::HighlightedText},   // clHighlightText
    {QPalette::Active, QPalette::Button},            // clBtnFace
    {QPalette::Active, QPalette::Dark},              // clBtnShadow
    {QPalette::Disabled, QPalette::Text},            // clGrayText
    {QPalette::Active, QPalette::ButtonText},        // clBtnText
    {QPalette::Inactive, QPalette::HighlightedText}, // clInactiveCaptionText
    {QPalette::Active, QPalette::Light},             // clBtnHighlight
    {QPalette::Active, QPalette::Shadow},            // cl3DDkShadow
    {QPalette::Active, QPalette::Midlight},          // cl3DLight
    {QPalette::Active, QPalette::ToolTipText},       // clInfoText
    {QPalette::Active, QPalette::ToolTipBase},       // clInfoBk
};

QColor ColoreDiSistema(int indice)
{
    // qobject_cast yields null both with no application and with a plain QCoreApplication, and in
    // either case the classic colour is used instead of the palette.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return DaBgr(ColoriDiSistemaClassici[indice]);
    const RuoloDiSistema &voce = RuoliDiSistema[indice];
    return QGuiApplication::palette().color(voce.gruppo, voce.ruolo);
}

} // namespace

QString TestoDaColore(TColore colore)
{
    for (const NomeColore &voce : TabellaNomiColori)
        if (voce.valore == colore)
            return QString::fromLatin1(voce.nome);
    // A value without a name is padded to eight digits: 0x00FEFFFF gives "$00FEFFFF".
    return QStringLiteral("$%1").arg(colore, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColore> ColoreDaTesto(const QString &testo)
{
    for (const NomeColore &voce : TabellaNomiColori)
        if (testo.compare(QLatin1String(voce.nome), Qt::CaseInsensitive) == 0)
            return voce.valore;

    // At most eight digits, so any parsed value fits 32 bits: "$FF" gives 0x000000FF (red).
    if (testo.startsWith(QLatin1Char('$'))) {
        const QString cifre = testo.mid(1);
        if (cifre.isEmpty() || cifre.size() > 8)
            return std::nullopt;
        for (QChar c : cifre)
            if (!std::isxdigit(c.unicode() < 128 ? c.unicode() : 'g'))
                return std::nullopt;
        return TColore(cifre.toUInt(nullptr, 16));
    }

    // Decimal, with an optional sign: a negative number stands for its 32-bit pattern.
    int inizio = 0;
    if (!testo.isEmpty() && (testo[0] == QLatin1Char('-') || testo[0] == QLatin1Char('+')))
        inizio = 1;
    const QString cifre = testo.mid(inizio);
    // Ten digits are enough for 4294967295, and the limit also keeps toLongLong well inside
    // qint64.
    if (cifre.isEmpty() || cifre.size() > 10)
        return std::nullopt;
    for (QChar c : cifre)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // The sign test reads testo[0], which is safe here because cifre was not empty. Example: "-1"
    // gives -1, which the range check accepts and the cast turns into 0xFFFFFFFF.
    const qint64 valore = (testo[0] == QLatin1Char('-') ? -1 : 1) * cifre.toLongLong();
    if (valore < -2147483648LL || valore > 0xFFFFFFFFLL)
        return std::nullopt;
    return TColore(std::uint32_t(valore));
}

TColore ColoreImpostazione(Impostazione quale, const QString &testo)
{
    if (auto colore = ColoreDaTesto(testo))
        return *colore;
    // If even the default text fails to parse, clBlack is used.
    const auto predefinito = ColoreDaTesto(PredefinitoImpostazione(quale));
    return predefinito ? *predefinito : clBlack;
}

QColor QColorDaColore(TColore colore)
{
    if (colore == clNone)
        return QColor(Qt::transparent);
    // Only a top byte of exactly 0x80 marks a system colour. For example, 0x80000005 (clWindow)
    // reads the Active Base role, and an index of 25 or more falls back to 15 (clBtnFace).
    if ((colore & 0xFF000000) == BaseColoriDiSistema) {
        const TColore indice = colore & 0x00FFFFFF;
        return ColoreDiSistema(indice < NumeroColoriDiSistema ? int(indice) : 15);
    }
    // Any other top byte is dropped, so 0x12FF0000 is drawn as plain blue.
    return DaBgr(colore & 0x00FFFFFF);
}

TColore ColoreDaQColor(const QColor &colore)
{
    // toRgb converts HSV and other specs first, so the channel reads give RGB values; alpha is not
    // carried over.
    const QColor rgb = colore.toRgb();
    return TColore(rgb.red()) | (TColore(rgb.green()) << 8) | (TColore(rgb.blue()) << 16);
}
