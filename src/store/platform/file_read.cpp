#include "file_read.h"

#include <utility>

// Owning a handle is the same on every system; only opening, reading and closing differ.
namespace Platform {

ReadHandle::~ReadHandle()
{
    close();
}

ReadHandle::ReadHandle(ReadHandle&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1))
    , m_openError(other.m_openError)
{
}

ReadHandle& ReadHandle::operator=(ReadHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, -1);
        m_openError = other.m_openError;
    }
    return *this;
}

} // namespace Platform
