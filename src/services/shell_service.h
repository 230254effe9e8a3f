#pragma once

#include <QString>

// Hands a document path or web address to the desktop to open with its default handler.
// False when the desktop says that nothing could take it (no browser installed); whether
// the handler then shows it is the handler's business.
class ShellService
{
public:
    virtual ~ShellService() = default;
    virtual bool open(const QString& target) = 0;
    // As open, with the handler started in workingDir, the program folder, so that a help
    // page's relative links and a handler's own files are found beside the program. A
    // service that cannot choose the folder just opens.
    virtual bool openIn(const QString& target, const QString& workingDir)
    {
        Q_UNUSED(workingDir);
        return open(target);
    }
};

// QDesktopServices; a local path becomes a file URL.
class QtShellService final : public ShellService
{
public:
    bool open(const QString& target) override;
    // The handler is a child process and inherits our working folder; it is ours again
    // once the call returns.
    bool openIn(const QString& target, const QString& workingDir) override;
};
