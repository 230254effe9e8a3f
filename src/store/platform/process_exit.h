#pragma once

namespace Platform {

// Ends the process at once with `code`, once the C streams are flushed: no destructor and
// no exit handler runs. For a program whose every file is already written.
[[noreturn]] void leaveNow(int code);

} // namespace Platform
