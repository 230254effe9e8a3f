#include "settings_file.h"

#include "safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const QString kName = QStringLiteral("Shop/Name");
const QString kAddress = QStringLiteral("Shop/Address");
const QString kInn = QStringLiteral("Shop/INN");
const QString kPhone = QStringLiteral("Shop/Phone");
const QString kPaper = QStringLiteral("Receipt/Paper");
const QString kScale = QStringLiteral("Window/Scale");
const QString kConditions = QStringLiteral("WarrantyCard/Conditions");
const QString kSeller = QStringLiteral("Receipt/Seller");

struct PaperName
{
    ReceiptPaper paper;
    const char* name;
};
constexpr PaperName kPapers[] = {
    {ReceiptPaper::A4, "A4"},
    {ReceiptPaper::A5, "A5"},
    {ReceiptPaper::Roll80, "Roll80"},
};

QString text(const QSettings& ini, const QString& key)
{
    const QVariant v = ini.value(key);
    // A key written twice or as a list ("a, b") comes back as a list: not ours, so empty.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

namespace SettingsFile {

QString path(const QString& programDir)
{
    return QDir(programDir).filePath(QString::fromUtf16(kFileName));
}

AppSettings load(const QString& programDir)
{
    AppSettings out;
    const QString file = path(programDir);
    if (!QFileInfo(file).isFile())
        return out;
    const QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return out;

    out.shopName = text(ini, kName);
    out.address = text(ini, kAddress);
    out.inn = text(ini, kInn);
    out.phone = text(ini, kPhone);
    const QString paper = text(ini, kPaper).trimmed();
    for (const PaperName& p : kPapers)
        if (paper.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            out.paper = p.paper;
    bool ok = false;
    const int scale = text(ini, kScale).trimmed().toInt(&ok);
    if (ok && isKnownScale(scale))
        out.scalePercent = scale;
    const QString conditions = text(ini, kConditions);
    if (!conditions.trimmed().isEmpty())
        out.warrantyConditions = conditions;
    out.seller = text(ini, kSeller);
    return out;
}

FileError save(const QString& programDir, const AppSettings& settings)
{
    // QSettings writes the format; the bytes then go beside the program the way every
    // file of the program is replaced, so a read-only folder is told as such and a crash
    // never leaves half a file.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return FileError::Other;
    const QString draft = scratch.filePath(QStringLiteral("Settings.ini"));
    {
        QSettings ini(draft, QSettings::IniFormat);
        ini.setValue(kName, settings.shopName);
        ini.setValue(kAddress, settings.address);
        ini.setValue(kInn, settings.inn);
        ini.setValue(kPhone, settings.phone);
        QString paper;
        for (const PaperName& p : kPapers)
            if (p.paper == settings.paper)
                paper = QLatin1String(p.name);
        ini.setValue(kPaper, paper);
        ini.setValue(kScale, QString::number(settings.scalePercent));
        // Only the shop's own: a file that never had them keeps its bytes, and a later
        // default reaches the shops that kept it.
        if (settings.warrantyConditions != AppSettings().warrantyConditions &&
            !settings.warrantyConditions.trimmed().isEmpty())
            ini.setValue(kConditions, settings.warrantyConditions);
        // Like the conditions: a shop that never names a seller keeps its file's bytes.
        if (!settings.seller.isEmpty())
            ini.setValue(kSeller, settings.seller);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return FileError::Other;
    }
    const ReadResult bytes = SafeFile::readAll(draft);
    if (bytes.error != FileError::None)
        return FileError::Other;
    return SafeFile::replace(path(programDir), bytes.data);
}

QByteArray scaleFactor(int percent)
{
    if (percent == 100 || !isKnownScale(percent))
        return {};
    return QByteArray::number(percent / 100.0, 'g', 4);
}

void applyWindowScale(int percent)
{
    const QByteArray factor = scaleFactor(percent);
    if (!factor.isEmpty() && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", factor);
}

} // namespace SettingsFile
