#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What a short Python program printed as JSON about a file: how a reader other than ours
// (the csv module, openpyxl) takes what the export wrote. `why` tells a failed run.
struct PythonRead
{
    QJsonDocument json;
    QString why;
    bool ok() const { return why.isEmpty(); }
};

inline PythonRead pythonReads(const QString& program, const QString& path)
{
    PythonRead out;
    // Debian's own, which python3-openpyxl goes with, before any other on the path.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        out.why = QStringLiteral("python3 is missing: scripts/deps.sh --test installs it");
        return out;
    }
    QProcess p;
    p.start(python, {QStringLiteral("-c"), program, path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.why = QStringLiteral("python3 failed: ") + QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    QJsonParseError error;
    out.json = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError)
        out.why = QStringLiteral("python3 printed no JSON: ") + error.errorString();
    return out;
}
