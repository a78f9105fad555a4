#pragma once

#include <string>
#include <string_view>

struct FunzioniIcu;

// The Italian collation of the archive list: ICU's collator for Italian with letter case
// ignored, accents weighed after the letters, blanks and punctuation counted as characters
// (the settings the windows' toolkit gives its own collator, so both order alike). The ICU
// library is opened the first time a collator is made, never by a run that sorts nothing.
class CollatoreItaliano
{
public:
    CollatoreItaliano();
    ~CollatoreItaliano();
    CollatoreItaliano(const CollatoreItaliano &) = delete;
    CollatoreItaliano &operator=(const CollatoreItaliano &) = delete;

    // False when ICU could not be opened; the texts are then compared unit by unit.
    bool Disponibile() const { return m_collatore != nullptr; }

    // Negative, 0 or positive as `a` sorts before, with or after `b`. An empty text sorts
    // before any other.
    int Confronta(std::u16string_view a, std::u16string_view b) const;

    // The sort key of `testo`: two keys compared byte by byte order as their texts do.
    std::string Chiave(std::u16string_view testo) const;

private:
    const FunzioniIcu *m_icu = nullptr;
    void *m_collatore = nullptr; // the ICU collator
};
