#pragma once

#include <string>
#include <string_view>

// Text inside the program is Windows-1252; the windows and the command line speak UTF-8.
// These two conversions are the only crossing between them.

// Windows-1252 -> UTF-8. The five bytes that Windows-1252 leaves undefined pass as the
// control characters of the same value.
std::string Utf8DaWin1252(std::string_view testo);
// The same appended to `out`.
void AggiungiUtf8DaWin1252(std::string &out, std::string_view testo);

// Windows-1252 -> UTF-16, one unit per byte (every character of the code page lies in the
// basic plane), for the collator of the archive list.
std::u16string Utf16DaWin1252(std::string_view testo);

// UTF-8 -> Windows-1252. A character that Windows-1252 lacks, or a malformed sequence,
// becomes "?" and sets `perso` when it is given.
std::string Win1252DaUtf8(std::string_view testo, bool *perso = nullptr);

// UTF-8 text that came from outside (a path, an argument) made safe to print as UTF-8:
// well-formed sequences pass unchanged, every other byte becomes "?".
std::string Utf8Pulito(std::string_view testo);

// Upper case as the entry fields force it: a-z and the accented small letters of
// Windows-1252 become their capitals.
std::string MaiuscoloWin1252(std::string_view testo);
