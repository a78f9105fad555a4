#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "RecordArchivio.h"

class CollatoreItaliano;

// The order of the archive list: captions (surname, two blanks, first name) compared in the
// Italian way, accents as a reader expects them, apostrophes and hyphens not counted as
// letters (D'ANGELO beside DANGELO), the blank counted, so that a surname comes before the
// longer surnames it begins (ROSSI  MARIO before ROSSINI  ANNA). Equal captions keep the
// order in which they were saved. The collation is made the first time it is needed: most
// lists of capitals are put in order by their letters alone.
class OrdineArchivio
{
public:
    OrdineArchivio();
    ~OrdineArchivio();
    OrdineArchivio(const OrdineArchivio &) = delete;
    OrdineArchivio &operator=(const OrdineArchivio &) = delete;

    // Negative, 0 or positive as caption `a` (Windows-1252) sorts before, with or after `b`.
    int Confronta(std::string_view a, std::string_view b) const;

    // The positions of `voci` in list order.
    std::vector<std::size_t> Ordina(const std::vector<VoceArchivio> &voci) const;

private:
    const CollatoreItaliano &Collatore() const;
    mutable std::unique_ptr<CollatoreItaliano> m_collatore;
};
