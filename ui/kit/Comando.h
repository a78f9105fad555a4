#pragma once

#include <cxxabi.h>
#include <type_traits>
#include <utility>

#include "UExcept.h"

// Every connection of a command goes through Comando, so that what a handler raises is
// reported right there, through the exception report, and never travels up through Qt's
// own frames (Qt does not unwind them cleanly: the event being delivered leaks). The
// application's notify stays as the last resort for what escapes anywhere else.
//
//   connect(btnCalcola, &QPushButton::clicked, this, Comando(this, &TfrmMain::btnCalcolaClick));
//   connect(c, &TCampo::Cliccato, this, Comando([this, c] { ClickOnEdit(c); }));
//
// The handler takes the signal's first arguments, as a slot would; the user sees exactly
// what the last-resort report showed before.

// Runs `gestore`; what it raises is shown by the exception report and goes no further.
template <class F> void EseguiComando(F &&gestore)
{
    try {
        std::forward<F>(gestore)();
    } catch (abi::__forced_unwind &) {
        throw; // thread cancellation must go on unwinding
    } catch (...) {
        MostraEccezioneCorrente();
    }
}

// A functor, callable with the arguments `F` accepts, that runs it through EseguiComando.
template <class F> class ComandoProtetto
{
public:
    explicit ComandoProtetto(F gestore) : m_gestore(std::move(gestore)) {}

    // Callable exactly where `F` is, so that Qt passes only the arguments it takes.
    template <class... A>
    auto operator()(A &&...argomenti) const
        -> decltype(std::declval<const F &>()(std::forward<A>(argomenti)...), void())
    {
        EseguiComando([&] { m_gestore(std::forward<A>(argomenti)...); });
    }

private:
    F m_gestore;
};

// A handler given as a function object (a lambda).
template <class F> auto Comando(F &&gestore)
{
    return ComandoProtetto<std::decay_t<F>>(std::forward<F>(gestore));
}

// A handler given as a member function of `oggetto`.
template <class T, class R, class... Argomenti>
auto Comando(T *oggetto, R (T::*gestore)(Argomenti...))
{
    return ComandoProtetto([oggetto, gestore](Argomenti... argomenti) {
        (oggetto->*gestore)(std::forward<Argomenti>(argomenti)...);
    });
}

template <class T, class R, class... Argomenti>
auto Comando(const T *oggetto, R (T::*gestore)(Argomenti...) const)
{
    return ComandoProtetto([oggetto, gestore](Argomenti... argomenti) {
        (oggetto->*gestore)(std::forward<Argomenti>(argomenti)...);
    });
}
