#include "receipt_journal.h"

#include "card_lock.h"
#include "safe_file.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

// What a person opening the file sees first.
constexpr char kHeader[] = "# Журнал чеков: номер, время, касса, карточка, который из одинаковых в карточке, "
                           "дата покупки, сумма, товар, изделия с серийными номерами. Строки только дописываются.\n";
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int kFixedFields = 8;
// Far beyond any shop, and far from qint64's end, so the next number never overflows.
constexpr qint64 kHighestNumber = 999'999'999'999;

QByteArray escaped(const QString& field)
{
    QByteArray out;
    const QByteArray utf8 = field.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// False for a stray backslash or bytes that are not UTF-8: the line is damaged.
bool unescaped(QByteArrayView field, QString& out)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        default:
            return false;
        }
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    out = decode(bytes);
    return !decode.hasError();
}

bool positive(const QString& text, qint64 highest, qint64& value)
{
    if (text.isEmpty() || text.size() > 12 || text.front() == u'0')
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    value = text.toLongLong();
    return value > 0 && value <= highest;
}

bool parseLine(QByteArrayView line, ReceiptEntry& entry)
{
    QStringList fields;
    qsizetype start = 0;
    while (true) {
        const qsizetype tab = line.indexOf('\t', start);
        QString field;
        if (!unescaped(line.sliced(start, (tab < 0 ? line.size() : tab) - start), field))
            return false;
        fields.append(field);
        if (tab < 0)
            break;
        start = tab + 1;
    }
    if (fields.size() < kFixedFields)
        return false;
    qint64 occurrence = 0;
    if (!positive(fields[0], kHighestNumber, entry.number) || !positive(fields[4], 1'000'000, occurrence))
        return false;
    entry.time = QDateTime::fromString(fields[1], kTimeFormat);
    if (!entry.time.isValid() || fields[3].isEmpty())
        return false;
    entry.till = fields[2];
    entry.card = fields[3];
    entry.sale.occurrence = static_cast<int>(occurrence);
    entry.sale.date = fields[5];
    entry.sale.sum = fields[6];
    entry.sale.goods = fields[7];
    entry.sale.items = fields.mid(kFixedFields);
    return true;
}

} // namespace

ReceiptJournal::ReceiptJournal(const QString& path)
    : m_path(path)
{
}

ReceiptJournal::Read ReceiptJournal::read() const
{
    Read out;
    const ReadResult r = SafeFile::readAll(m_path);
    if (r.error == FileError::NotFound)
        return out;
    out.error = r.error;
    out.entries = parse(r.data, &out.skipped);
    return out;
}

ReceiptJournal::Taken
ReceiptJournal::take(const QString& card, const ReceiptSale& sale, const QString& till, const QDateTime& now) const
{
    Taken out;
    CardLock lock(m_path);
    switch (lock.acquire()) {
    case CardLock::Result::Locked:
        break;
    case CardLock::Result::Denied:
        out.error = FileError::WriteProtected;
        return out;
    case CardLock::Result::Failed:
        out.error = FileError::NotFound;
        return out;
    case CardLock::Result::Busy:
        out.error = FileError::Other;
        return out;
    }
    // Read past the caches: another till may have handed out a number a moment ago.
    const ReadResult r = SafeFile::readFresh(m_path);
    if (r.error != FileError::None && r.error != FileError::NotFound) {
        out.error = r.error;
        return out;
    }
    const std::vector<ReceiptEntry> entries = parse(r.data);
    if (const ReceiptEntry* given = find(entries, card, sale)) {
        out.entry = *given;
        return out;
    }
    qint64 highest = 0;
    for (const ReceiptEntry& e : entries)
        highest = std::max(highest, e.number);
    if (highest >= kHighestNumber) {
        out.error = FileError::Other;
        return out;
    }
    out.entry = {.number = highest + 1,
                 .time = now.toLocalTime().addMSecs(-now.time().msec()),
                 .till = till,
                 .card = card,
                 .sale = sale};
    const QByteArray line = encode(out.entry);
    const bool fresh = r.data.trimmed().isEmpty();
    const FileError written = SafeFile::append(m_path, fresh ? QByteArray(kHeader) + line : line, true, true, [&lock] {
        return lock.stillHeld() ? FileError::None : FileError::Other;
    });
    out.error = written;
    out.isNew = written == FileError::None;
    return out;
}

const ReceiptEntry*
ReceiptJournal::find(const std::vector<ReceiptEntry>& entries, const QString& card, const ReceiptSale& sale)
{
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [&](const ReceiptEntry& e) { return e.card == card && e.sale == sale; });
    return at == entries.end() ? nullptr : &*at;
}

std::vector<ReceiptEntry> ReceiptJournal::parse(QByteArrayView bytes, int* skipped)
{
    std::vector<ReceiptEntry> out;
    int bad = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        // A file kept with Windows line ends reads the same.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        ReceiptEntry entry;
        if (parseLine(line, entry))
            out.push_back(std::move(entry));
        else
            ++bad;
    }
    if (skipped)
        *skipped = bad;
    return out;
}

QByteArray ReceiptJournal::encode(const ReceiptEntry& entry)
{
    QByteArray line = QByteArray::number(entry.number) + '\t' + escaped(entry.time.toString(kTimeFormat)) + '\t' +
        escaped(entry.till) + '\t' + escaped(entry.card) + '\t' + QByteArray::number(entry.sale.occurrence) + '\t' +
        escaped(entry.sale.date) + '\t' + escaped(entry.sale.sum) + '\t' + escaped(entry.sale.goods);
    for (const QString& item : entry.sale.items)
        line += '\t' + escaped(item);
    return line + '\n';
}
