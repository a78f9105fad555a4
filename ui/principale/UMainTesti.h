#pragma once

// Texts of the main window shared by its construction and its state changes.

#include <QString>

inline const QString StatoCalcolo = QStringLiteral(" Calcolo Codice Fiscale ");
inline const QString StatoControllo = QStringLiteral(" Controllo Codice Fiscale ");
inline const QString HintLuogo = QStringLiteral("Immettere  il  luogo di nascita\ndesiderato o "
                                                "selezionarlo dalla\nlista  che  appare dopo  "
                                                "averne\ndigitato le iniziali");
inline const QString HintData = QStringLiteral("Digitare la data nella\nforma: gg/mm/aaaa     ");

// The code field: 16 positions in groups of 3, 3, 5 and 5, letters where the code holds
// letters, letters or digits where a differentiated code may hold either; every position
// may stay blank so that the check command can name the first blank.
inline const QString MascheraCodice = QStringLiteral(">aaa aaa nnann annna; ");
// The date field: day/month/year, the "/" kept, blanks for the positions not filled.
inline const QString MascheraData = QStringLiteral("00/00/0000; ");
