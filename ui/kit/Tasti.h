#pragma once

// The keys that work alike in every window of the program, as on the desktop it was made for:
//   - Return (or Enter) on a focused push button presses that button, in every dialog;
//   - F1 in a dialog opens the help topic its Help button opens, or the help's contents
//     when it has none (the main window has its own F1 command);
//   - an Alt+letter shared by a visible button and a menu of the menu bar presses the
//     button, and a menu that is never seen takes no letter at all; a visible menu keeps its
//     letter whenever no visible button of its window carries the same one.

#include <functional>

class QKeySequence;
class QWidget;

// Installs the keys for the whole application (once; later calls only replace the hook).
// `apriIndice` opens the help's contents, for F1 in a window without a Help button.
void InstallaTastiDelProgramma(std::function<void()> apriIndice);

// The Help button of a window: a visible, enabled push button captioned "Help", "&Help" or
// "&Aiuto"; null when there is none.
QWidget *PulsanteAiuto(QWidget *finestra);

// The visible, enabled button of `finestra` whose caption carries the accelerator `tasto`
// (Alt + its underlined letter); null when none does.
QWidget *PulsanteConAcceleratore(QWidget *finestra, const QKeySequence &tasto);
