#pragma once

// The windows' one edge between the engine's Windows-1252 text and Qt's strings.

#include <string>
#include <string_view>

#include <QString>

#include "Codifica.h"

inline QString DaWin(std::string_view testo)
{
    return QString::fromStdString(Utf8DaWin1252(testo));
}

inline std::string AWin(const QString &testo)
{
    return Win1252DaUtf8(testo.toStdString());
}
