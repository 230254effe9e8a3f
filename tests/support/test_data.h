/*
 * Loads a whole fixture into memory from the folder an environment variable names, ending the run
 * if opening fails.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Bytes of a fixture in tests/data.
inline QByteArray testData(const QString& name)
{
    QFile f(qEnvironmentVariable("TALLYROLL_TEST_DATA") + QStringLiteral("/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}
