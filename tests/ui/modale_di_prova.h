#pragma once

// Answering a modal window from a test: the window is found from a zero-delay timer, once
// the call that opens it has entered its event loop.

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QtTest>

// Hands the active modal window, as a `T`, to `rispondi`, which closes it. The test fails
// there when the modal window is missing or of another class.
template <class T> void RispondiAlModale(std::function<void(T &)> rispondi)
{
    QTimer::singleShot(0, [rispondi = std::move(rispondi)] {
        auto *finestra = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(finestra);
        rispondi(*finestra);
    });
}
