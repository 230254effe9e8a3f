// Garantiya.ini lies beside the program where anyone may edit it: any bytes must read,
// every period read must be one the program offers, and what is read must be written
// and read back the same.
#include "warranty_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const WarrantyTerms terms =
        WarrantyFile::decode(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    check(terms.defaultMonths() >= 1 && terms.defaultMonths() <= Warranty::kLongestMonths);
    for (const WarrantyTerms::Entry& e : terms.entries()) {
        check(e.months >= 0 && e.months <= Warranty::kLongestMonths);
        check(e.months > 0 || e.complex);
        const Warranty::Term term = terms.termOf(e.goods);
        check(term.months >= 1 && term.complex == e.complex);
    }
    check(WarrantyFile::decode(WarrantyFile::encode(terms)) == terms);
    return 0;
}
