/*
 * Extends QLineEdit for the main window's fields. It adds optional forced upper case, a caret held
 * within the filled part of an input mask, and signals raised after the base class has handled
 * each focus, mouse and key event. MostraCompletamento writes a place completion into a place
 * field and its province field.
 */
#include "TCampo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

#include "Completamento.h"
#include "TestoWin.h"

namespace {

// Upper case as the fields force it, one character for one (so that the caret stays put).
class ValidatoreMaiuscolo : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &testo, int &) const override
    {
        // Each QChar is upper-cased on its own, so the length never changes, where a whole-string
        // toUpper could turn one character into two; the text is always accepted.
        for (QChar &c : testo)
            c = c.toUpper();
        return Acceptable;
    }
};

} // namespace

TCampo::TCampo(QWidget *parent) : QLineEdit(parent) {}

void TCampo::ImpostaMaiuscolo(bool maiuscolo)
{
    setValidator(maiuscolo ? new ValidatoreMaiuscolo(this) : nullptr);
}

void TCampo::ImpostaMaschera(const QString &maschera)
{
    setInputMask(maschera);
    m_posizioniLibere.clear();
    // Only the part before ';' is the pattern. Case modifiers take no position, an escaped
    // character is one fixed position, and any other character is free when it is a mask input
    // character: "99/99" gives free, free, fixed, free, free.
    const QString forma = maschera.section(QLatin1Char(';'), 0, 0);
    for (qsizetype i = 0; i < forma.size(); ++i) {
        const QChar c = forma[i];
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            m_posizioniLibere << false;
            continue;
        }
        m_posizioniLibere << QStringLiteral("AaNnXx90Dd#HhBb").contains(c);
    }
}

void TCampo::AllineaCursore()
{
    if (m_posizioniLibere.isEmpty() || hasSelectedText())
        return;
    const QString mostrato = displayText();
    // With no free blank position, the limit is the mask length, so a full field never holds the
    // caret back. With mask "99/99" showing "1 /  ", the first free blank is 1, so a caret at 4
    // moves back to 1.
    int primoLibero = static_cast<int>(m_posizioniLibere.size());
    for (int i = 0; i < m_posizioniLibere.size() && i < mostrato.size(); ++i) {
        if (m_posizioniLibere[i] && mostrato[i] == QLatin1Char(' ')) {
            primoLibero = i;
            break;
        }
    }
    if (cursorPosition() > primoLibero)
        setCursorPosition(primoLibero);
}

void TCampo::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    AllineaCursore();
    // Coming back from another window gives the focus back; it is no entry into the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Entrato();
}

void TCampo::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Uscito();
}

void TCampo::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    AllineaCursore();
    if (event->button() == Qt::LeftButton)
        emit Cliccato();
}

void TCampo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoppioClic();
}

void TCampo::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Down)
        emit TastoGiu();
}

void MostraCompletamento(TCampo *luogo, TCampo *provincia, const StatoLuogo &stato)
{
    const QString testo = DaWin(stato.testo);
    // setText is skipped when the text is unchanged, because it would move the caret to the end
    // and drop the selection.
    if (testo != luogo->text())
        luogo->setText(testo);
    if (stato.cursoreAllaFine) {
        luogo->deselect();
        luogo->setCursorPosition(static_cast<int>(testo.size()));
    }
    provincia->setText(DaWin(stato.provincia));
}
