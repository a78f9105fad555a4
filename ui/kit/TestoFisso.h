#pragma once

// The lists of codes and report lines are written in blue, in a fixed-pitch font, so that
// the columns of their texts line up.

class QWidget;

// Gives `controllo` the fixed-pitch font "Courier New" `pixel` pixels high and blue text.
void ImpostaTestoFissoBlu(QWidget *controllo, int pixel);
