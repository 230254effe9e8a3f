// Settings.ini lies beside the program where anyone may edit it: any bytes must read, and
// whatever is read must be a paper and a scale the program offers.
#include "settings_file.h"

#include <QFile>
#include <QTemporaryDir>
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
    static QTemporaryDir dir;
    check(dir.isValid());
    QFile file(SettingsFile::path(dir.path()));
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size));
    file.close();

    const AppSettings s = SettingsFile::load(dir.path());
    check(s.paper == ReceiptPaper::A4 || s.paper == ReceiptPaper::A5 || s.paper == ReceiptPaper::Roll80);
    check(isKnownScale(s.scalePercent));
    return 0;
}
