/*
 * Helpers shared by the locality tests: a temporary folder of the test's own, removed with all its
 * contents when the object is destroyed; binary write and read of whole files; and a builder for
 * 41-character municipality records.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

// A temporary directory of the test's own, removed at the end.
class CartellaTemporanea
{
public:
    CartellaTemporanea()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable
        // buffer; the name it produces becomes the folder's path.
        std::string modello = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
        m_percorso = mkdtemp(modello.data());
    }
    ~CartellaTemporanea()
    {
        // The error-code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_percorso, ec);
    }
    std::string File(std::string_view nome) const { return (m_percorso / nome).string(); }
    const std::filesystem::path &Percorso() const { return m_percorso; }

private:
    std::filesystem::path m_percorso;
};

inline void ScriviFile(const std::string &percorso, std::string_view contenuto)
{
    // Binary mode keeps CR LF pairs and encrypted bytes exactly as given.
    std::ofstream out(percorso, std::ios::binary);
    out.write(contenuto.data(), static_cast<std::streamsize>(contenuto.size()));
}

inline std::string LeggiFile(const std::string &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One municipality record of 41 data characters: name (34), province (2), code (4), flag.
inline std::string RecordDiProva(std::string_view nome, std::string_view provincia,
                                 std::string_view sigla, char flag = ' ')
{
    // Only the name is padded or cut. Province and code are appended as given, so they must be 2
    // and 4 characters long to keep the 34, 36 and 40 layout.
    std::string r(nome);
    r.resize(34, ' ');
    r += provincia;
    r += sigla;
    r += flag;
    return r;
}
