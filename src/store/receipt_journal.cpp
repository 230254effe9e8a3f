/*
 * Keeps a text journal of receipts, one tab-separated line each, and gives a sale its number once.
 * take locks the journal, reads it afresh, looks for the same sale on the same card, and only when
 * there is none appends a line with the next number. read goes through the same parse without
 * taking that lock. Writing runs through encode and escaped, reading through parse, parseLine and
 * unescaped; the two sides mirror each other and must change together, or lines already written
 * stop being readable.
 */
#include "receipt_journal.h"

#include "card_lock.h"
#include "native_path.h"
#include "safe_file.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

// What a person opening the file sees first.
constexpr char kHeader[] = "# Журнал чеков: номер, время, касса, карточка, который из одинаковых в карточке, "
                           "дата покупки, сумма, товар, изделия с серийными номерами. Строки только дописываются.\n";
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Fields from index 8 on are the items, of which there may be none.
constexpr int kFixedFields = 8;
// Far beyond any shop, and far from qint64's end, so the next number never overflows.
constexpr qint64 kHighestNumber = 999'999'999'999;

// A card's name may hold what is no character (a byte of a POSIX name, a lone surrogate of
// a Windows name), which UTF-8 cannot hold: it is written as messages show it, \xHH or
// \uDXXX, and read back as the same name.
QByteArray escaped(const QString& field)
{
    // Backslashes are doubled before shownPath adds its own, so a name that holds the four
    // characters \xE9 is written \\xE9 and stays apart from an escaped byte.
    QString text;
    text.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case u'\\':
            text += u"\\\\";
            break;
        case u'\t':
            text += u"\\t";
            break;
        case u'\n':
            text += u"\\n";
            break;
        case u'\r':
            text += u"\\r";
            break;
        default:
            text += c;
        }
    }
    return Platform::shownPath(text).toUtf8();
}

// The value of `count` hex digits at field[at], or -1.
int hexAt(QByteArrayView field, qsizetype at, int count)
{
    // Checked before sliced, which must not reach past the end of the field.
    if (field.size() - at < count)
        return -1;
    int value = 0;
    for (const char c : field.sliced(at, count)) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                                               : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// False for a stray backslash or bytes that are not UTF-8: the line is damaged.
bool unescaped(QByteArrayView field, QString& out)
{
    out.clear();
    QByteArray bytes;
    bytes.reserve(field.size());
    // The bytes so far as text; false when they are not UTF-8.
    const auto takeBytes = [&] {
        QStringDecoder decode(QStringDecoder::Utf8);
        out += decode(bytes);
        bytes.clear();
        return !decode.hasError();
    };
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // A backslash as the last byte has nothing to escape.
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
        case 'x': {
            const int byte = hexAt(field, i + 1, 2);
            // The test also catches the -1 of hexAt. Bytes below 0x80 are plain ASCII and never
            // need this form. The text gathered so far is decoded first to keep the order; then
            // \xE9 becomes U+DCE9.
            if (byte < 0x80 || !takeBytes())
                return false;
            out += QChar(static_cast<char16_t>(0xDC00 + byte));
            i += 2;
            break;
        }
        case 'u': {
            const int unit = hexAt(field, i + 1, 4);
            if (unit < 0xD800 || unit > 0xDFFF || !takeBytes())
                return false;
            out += QChar(static_cast<char16_t>(unit));
            i += 4;
            break;
        }
        default:
            return false;
        }
    }
    return takeBytes();
}

bool positive(const QString& text, qint64 highest, qint64& value)
{
    // Twelve digits always fit a qint64, so toLongLong cannot overflow. Refusing a leading zero
    // leaves one spelling for each number and rules out 0 itself.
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
        // A tab inside a field is written as \t, so a raw one can only be a separator. Empty
        // fields are kept, as the positions count.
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
    // On a false return entry may be partly filled; parse throws it away then.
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
    // A journal not made yet is no error: out goes back without entries. After other errors,
    // whatever data came is still parsed.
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
    // Taken before the read and kept until return: two tills reading at once would otherwise find
    // the same highest number and both hand out the next one.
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
    // Asking again for the same sale gives back the first number, time and till; nothing is
    // written and isNew is not set.
    if (const ReceiptEntry* given = find(entries, card, sale)) {
        out.entry = *given;
        return out;
    }
    // The maximum, not the last line's number, so the order of lines does not matter: 7, 9, 8
    // leads to 10.
    qint64 highest = 0;
    for (const ReceiptEntry& e : entries)
        highest = std::max(highest, e.number);
    if (highest >= kHighestNumber) {
        out.error = FileError::Other;
        return out;
    }
    // Milliseconds are dropped because kTimeFormat does not store them; the entry returned now has
    // the same time as the one read back later.
    out.entry = {.number = highest + 1,
                 .time = now.toLocalTime().addMSecs(-now.time().msec()),
                 .till = till,
                 .card = card,
                 .sale = sale};
    const QByteArray line = encode(out.entry);
    // A blank journal gets the header together with its first line. parse skips it for its leading
    // '#'.
    const bool fresh = r.data.trimmed().isEmpty();
    // The callback answers Other once the lock is lost, because the number picked above may then
    // be taken.
    const FileError written = SafeFile::append(m_path, fresh ? QByteArray(kHeader) + line : line, true, true, [&lock] {
        return lock.stillHeld() ? FileError::None : FileError::Other;
    });
    // After a failed append the entry stays filled in, so error has to be checked before its
    // number is used.
    out.error = written;
    out.isNew = written == FileError::None;
    return out;
}

const ReceiptEntry*
ReceiptJournal::find(const std::vector<ReceiptEntry>& entries, const QString& card, const ReceiptSale& sale)
{
    // The first match wins. The pointer leads into entries and is good only while that vector
    // lives unchanged; take copies the entry.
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
        // The last line counts even without a line end.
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
    // The order must match the indexes in parseLine. The two numbers need no escaping, as they are
    // plain digits.
    QByteArray line = QByteArray::number(entry.number) + '\t' + escaped(entry.time.toString(kTimeFormat)) + '\t' +
        escaped(entry.till) + '\t' + escaped(entry.card) + '\t' + QByteArray::number(entry.sale.occurrence) + '\t' +
        escaped(entry.sale.date) + '\t' + escaped(entry.sale.sum) + '\t' + escaped(entry.sale.goods);
    for (const QString& item : entry.sale.items)
        line += '\t' + escaped(item);
    return line + '\n';
}
