#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

// A temporary directory of the test's own, removed at the end, and the whole-file helpers
// the archive tests read and write their fixtures with.
class CartellaProva
{
public:
    CartellaProva()
    {
        std::string modello = (std::filesystem::temp_directory_path() / "archivio-XXXXXX").string();
        m_percorso = ::mkdtemp(modello.data());
    }
    ~CartellaProva()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_percorso, ec);
    }
    CartellaProva(const CartellaProva &) = delete;
    CartellaProva &operator=(const CartellaProva &) = delete;

    std::string File(const std::string &nome) const { return (m_percorso / nome).string(); }
    std::string Percorso() const { return m_percorso.string(); }

private:
    std::filesystem::path m_percorso;
};

inline std::string Contenuto(const std::string &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Scrivi(const std::string &percorso, const std::string &contenuto)
{
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << contenuto;
}
