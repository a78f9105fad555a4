#pragma once

// The splash window shown while the program starts: the product picture, the current year
// over the miniature card and "...Loading". Showing it holds the start for a while.

#include <QCursor>
#include <QWidget>

class QLabel;

// The hand cursor of the links (the program's resource "HANDLINK"), hot spot at the tip of
// the index finger.
QCursor CursoreHandLink();

class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    // `attesaMs`: how long showing the window holds the start (3 seconds in the program;
    // tests pass 0). `anno`: the year written over the miniature card.
    explicit TfrmSplash(int attesaMs = 3000, int anno = 0, QWidget *parent = nullptr);

    // Shows and paints the window at once, then holds the start for the waiting time
    // without handling any other event.
    void MostraEAttendi();

    QLabel *imgSplash;
    QLabel *Label12;
    QLabel *lblCaricamento;

private:
    int m_attesaMs;
};
