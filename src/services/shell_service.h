#pragma once

#include <QString>

// Hands a document path or web address to the desktop to open with its default handler.
class ShellService
{
public:
    virtual ~ShellService() = default;
    virtual void open(const QString& target) = 0;
};

// QDesktopServices; a local path becomes a file URL. Failures are ignored.
class QtShellService final : public ShellService
{
public:
    void open(const QString& target) override;
};
