/*
 * Installs one application-wide event filter that meets every key press and shortcut before its
 * receiver, and presses buttons for Return, F1 and Alt+letter, each press going through
 * EseguiComando so a handler's exception is reported on the spot. The two lookup helpers search
 * only a window's own buttons, skipping those inside child windows, and serve both the filter and
 * outside callers.
 */
#include "Tasti.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcutEvent>
#include <QToolButton>

#include "Comando.h"

namespace {

bool Attivo(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled();
}

// Removes every '&' and the surrounding blanks, so "&Help" and " Help " both compare as "Help".
QString SenzaAcceleratore(QString testo)
{
    return testo.remove(QLatin1Char('&')).trimmed();
}

class FiltroTasti : public QObject
{
public:
    // Set by InstallaTastiDelProgramma; while empty, F1 in a window without a Help button is
    // swallowed and nothing opens.
    std::function<void()> apriIndice;

    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::KeyPress:
            return TastoPremuto(oggetto, static_cast<QKeyEvent *>(evento));
        case QEvent::Shortcut:
            return Acceleratore(oggetto, static_cast<QShortcutEvent *>(evento));
        default:
            return false;
        }
    }

private:
    bool TastoPremuto(QObject *oggetto, QKeyEvent *evento)
    {
        auto *widget = qobject_cast<QWidget *>(oggetto);
        // Only the widget holding the focus acts, or a window when no widget has focus, so an
        // event passed on to a parent is not handled twice; any modifier other than the keypad's,
        // such as Shift+Return, leaves the key to Qt.
        if (!widget ||
            (widget != QApplication::focusWidget() &&
             (QApplication::focusWidget() || !widget->isWindow())) ||
            evento->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
            // A check box or a radio button keeps Return for the dialog's default button.
            auto *pulsante = qobject_cast<QAbstractButton *>(widget);
            if (!(qobject_cast<QPushButton *>(widget) || qobject_cast<QToolButton *>(widget)) ||
                !Attivo(pulsante))
                return false;
            // Returning true consumes the key, so Qt's own Return handling for the dialog's
            // default button does not also fire.
            EseguiComando([pulsante] { pulsante->click(); });
            return true;
        }
        if (evento->key() == Qt::Key_F1) {
            QWidget *finestra = widget->window();
            // The main window's own F1 command and popups such as an open combo list get the key
            // untouched.
            if (qobject_cast<QMainWindow *>(finestra) || finestra->windowType() == Qt::Popup)
                return false;
            if (auto *aiuto = qobject_cast<QAbstractButton *>(PulsanteAiuto(finestra)))
                EseguiComando([aiuto] { aiuto->click(); });
            else if (apriIndice)
                EseguiComando([this] { apriIndice(); });
            // The key is consumed even when neither a Help button nor the index hook exists.
            return true;
        }
        return false;
    }

    // Qt hands an Alt+letter to one of the widgets that registered it, in turn when more than
    // one did: a button then only takes the focus. Here the window's visible button wins.
    bool Acceleratore(QObject *oggetto, QShortcutEvent *evento)
    {
        auto *widget = qobject_cast<QWidget *>(oggetto);
        if (!widget)
            return false;
        const QKeySequence tasto = evento->key();
        // Accepts only a single chord of Alt, optionally with Shift: Alt+A or Alt+Shift+A, not
        // Ctrl+Alt+A or a two-step sequence.
        if (tasto.count() != 1 ||
            (tasto[0].keyboardModifiers() & ~Qt::ShiftModifier) != Qt::AltModifier)
            return false;
        auto *pulsante =
            qobject_cast<QAbstractButton *>(PulsanteConAcceleratore(widget->window(), tasto));
        if (pulsante) {
            EseguiComando([pulsante] {
                if (pulsante->focusPolicy() != Qt::NoFocus)
                    pulsante->setFocus(Qt::ShortcutFocusReason);
                pulsante->click();
            });
            return true;
        }
        // Reached when no button carries the letter: a menu bar passes the shortcut to Qt only for
        // a visible, enabled menu with that letter and swallows it otherwise, so a hidden menu
        // opens nothing.
        if (auto *barra = qobject_cast<QMenuBar *>(widget)) {
            // Only a menu on show takes its letter.
            for (QAction *menu : barra->actions())
                if (menu->isVisible() && menu->isEnabled() &&
                    QKeySequence::mnemonic(menu->text()) == tasto)
                    return false;
            return true;
        }
        return false;
    }
};

FiltroTasti *g_filtro = nullptr;

} // namespace

void InstallaTastiDelProgramma(std::function<void()> apriIndice)
{
    if (!g_filtro) {
        g_filtro = new FiltroTasti;
        // Parented to the application so it is deleted with it; the destroyed connection clears
        // the pointer, so a later call installs a fresh filter.
        g_filtro->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_filtro);
        QObject::connect(g_filtro, &QObject::destroyed, [] { g_filtro = nullptr; });
    }
    g_filtro->apriIndice = std::move(apriIndice);
}

QWidget *PulsanteAiuto(QWidget *finestra)
{
    if (!finestra)
        return nullptr;
    for (QPushButton *pulsante : finestra->findChildren<QPushButton *>()) {
        const QString testo = SenzaAcceleratore(pulsante->text());
        if (Attivo(pulsante) && pulsante->window() == finestra &&
            (testo.compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0 ||
             testo.compare(QLatin1String("Aiuto"), Qt::CaseInsensitive) == 0))
            return pulsante;
    }
    return nullptr;
}

QWidget *PulsanteConAcceleratore(QWidget *finestra, const QKeySequence &tasto)
{
    if (!finestra)
        return nullptr;
    for (QAbstractButton *pulsante : finestra->findChildren<QAbstractButton *>())
        if (Attivo(pulsante) && pulsante->window() == finestra &&
            QKeySequence::mnemonic(pulsante->text()) == tasto)
            return pulsante;
    return nullptr;
}
