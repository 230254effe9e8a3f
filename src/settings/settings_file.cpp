#include "settings_file.h"

#include "data_folder.h"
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
const QString kCardFolder = QStringLiteral("Data/CardFolder");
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

bool bound(AppSettings& settings)
{
    bool cut = false;
    const auto limit = [&cut](QString& text, qsizetype longest) {
        if (text.size() <= longest)
            return;
        // Not between the halves of a character.
        qsizetype keep = longest;
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        text.truncate(keep);
        cut = true;
    };
    for (QString* text : {&settings.shopName, &settings.address, &settings.inn, &settings.phone})
        limit(*text, kLongestShopText);
    limit(settings.warrantyConditions, kLongestConditions);
    return cut;
}

AppSettings load(const QString& programDir, bool* cut)
{
    AppSettings out;
    if (cut)
        *cut = false;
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
    out.cardFolder = text(ini, kCardFolder).trimmed();
    const bool wasCut = bound(out);
    if (cut)
        *cut = wasCut;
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
        // Written only once set, so the file of a till that keeps Baza beside itself stays as it was.
        if (!settings.cardFolder.trimmed().isEmpty())
            ini.setValue(kCardFolder, settings.cardFolder.trimmed());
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

QString cardFolder(const AppSettings& settings, const QString& dataDir)
{
    if (settings.cardFolder.trimmed().isEmpty())
        return {};
    QString folder = DataFolder::cardFolder(settings.cardFolder, dataDir);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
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
