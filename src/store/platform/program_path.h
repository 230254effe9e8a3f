#pragma once

#include <QString>

namespace Platform {

// The running program's own file, links resolved, before any application object exists;
// empty when the system does not tell.
QString executablePath();

} // namespace Platform
