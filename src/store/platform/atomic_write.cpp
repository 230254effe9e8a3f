#include "atomic_write.h"

#include <utility>

// What does not depend on the system: the calls it makes are in each system's half.
namespace Platform {

QByteArray TempFile::release()
{
    closeQuietly();
    return std::exchange(m_name, QByteArray());
}

int writeTempFile(
    const QByteArray& target, QByteArrayView data, const TempNames& names, bool keepPermissions, QByteArray& tempOut)
{
    TempFile file;
    int err = file.create(target, names, keepPermissions);
    tempOut = file.name();
    if (!err)
        err = file.write(data);
    if (!err)
        err = file.finish();
    if (err)
        return err;
    tempOut = file.release();
    return 0;
}

} // namespace Platform
