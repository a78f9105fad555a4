#pragma once

#include <optional>
#include <string>

// What the file code needs from the file system beyond its plain calls: the reason of a
// failed call in Italian words, and the file that a name really stands for.

// The reason of a failed system call, in the user's language (UTF-8): one text per errno
// value the file code can meet, "errore di sistema N" for any other.
std::string MotivoErrore(int errore);

// The file that a write to `percorso` really changes: a symbolic link is followed (a link to
// a link too), so that the link stays a link and the file it names receives the change. The
// path as given when it is no link. Empty, with `errore` set, for a loop of links (ELOOP) or
// a link that cannot be read.
std::optional<std::string> FileReale(const std::string &percorso, int &errore);
