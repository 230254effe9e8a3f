#include "card_format.h"

#include "cp1251.h"
#include "line_scanner.h"
#include "money.h"
#include "text_lines.h"

#include <algorithm>
#include <limits>

namespace {

constexpr char kCrLf[] = "\r\n";

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A CR or LF inside a text would end its line early and shift every later field of the
// file, so such a character is written as a blank.
void appendTextLine(QByteArray& out, const QString& text)
{
    QByteArray bytes = Cp1251::encode(text);
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    out += bytes;
    out += kCrLf;
}

// The whole number at the start of a line, blanks skipped; no number gives 0. Saturates
// instead of overflowing, so a huge count just means "as many lines as there are".
qint64 leadingInteger(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == QLatin1Char('-') || line[i] == QLatin1Char('+'))) {
        negative = line[i] == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 16;
    qint64 value = 0;
    for (; i < line.size() && isAsciiDigit(line[i]); ++i) {
        if (value < limit)
            value = value * 10 + (line[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

// The number at the start of a line with "." as decimal point, rounded to the nearest
// whole number (halves away from zero).
qint64 leadingRounded(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    const qsizetype start = i;
    if (i < line.size() && (line[i] == QLatin1Char('-') || line[i] == QLatin1Char('+')))
        ++i;
    while (i < line.size() && isAsciiDigit(line[i]))
        ++i;
    qint64 value = leadingInteger(line.mid(start, i - start));
    if (i + 1 < line.size() && line[i] == QLatin1Char('.') && isAsciiDigit(line[i + 1]) &&
        line[i + 1] >= QLatin1Char('5')) {
        const bool negative = line.mid(start).startsWith(QLatin1Char('-'));
        value += negative ? -1 : 1;
    }
    return value;
}

int clampToInt(qint64 v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A line of the strict form the writer produces: optional blanks, an optional minus,
// digits, optional blanks.
std::optional<qint64> strictInteger(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    if (i < line.size() && line[i] == QLatin1Char('-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < line.size() && isAsciiDigit(line[i]))
        ++i;
    if (i == digitsStart || i - digitsStart > 10)
        return std::nullopt;
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    if (i != line.size())
        return std::nullopt;
    const qint64 v = leadingInteger(line);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return v;
}

// A line's text as the card shows it: cut when it is longer than any box can take without
// freezing the window, and the first such line noted.
QString shown(const TextLines& lines, qsizetype i, qsizetype& longLine)
{
    const QStringView line = lines.view(i);
    if (line.size() <= CardFile::kLongestLine)
        return line.toString();
    if (longLine == 0)
        longLine = i + 1;
    return line.first(CardFile::kLongestLine).toString();
}

bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isBlank);
}

// Reads purchase records from lines until they run out. Lines missing at the end of a
// torn record leave their fields empty. Returns false when the last record was torn.
bool readPurchases(const TextLines& lines, qsizetype pos, std::vector<Purchase>& out, qsizetype& longLine)
{
    const qsizetype count = lines.size();
    qsizetype lastFilled = count - 1;
    while (lastFilled >= pos && isBlankLine(lines.view(lastFilled)))
        --lastFilled;
    bool whole = true;
    while (pos < count) {
        // Editors leave empty lines at the end of a file; they are no purchase, and a save
        // must not turn them into one. Lines added after them would not read as records of
        // their own, so the file does not count as whole.
        if (pos > lastFilled)
            return false;
        whole = count - pos >= 6;
        Purchase p;
        p.day = shown(lines, pos++, longLine);
        if (pos < count)
            p.month = clampToInt(leadingRounded(lines.view(pos++)));
        if (pos < count)
            p.year = shown(lines, pos++, longLine);
        if (pos < count)
            p.goods = shown(lines, pos++, longLine);
        p.sum = CardFile::normaliseSumma(pos < count ? lines.view(pos++) : QStringView());
        if (pos < count) {
            const qint64 n = leadingInteger(lines.view(pos++));
            whole = whole && n <= count - pos;
            for (qint64 k = 0; k < n && pos < count; ++k)
                p.addItemLine(shown(lines, pos++, longLine));
        }
        out.push_back(std::move(p));
    }
    return whole;
}

// The whole-file reader; returns false when the card block or the last record was cut
// short, so that lines added after it would not read as records of their own.
bool decodeLines(const TextLines& lines, CardData& data)
{
    QString* const texts[] = {&data.card.surname,   &data.card.name,      &data.card.patronymic,
                              &data.card.homePhone, &data.card.workPhone, &data.card.birthDay};
    qsizetype pos = 0;
    for (QString* field : texts) {
        if (pos < lines.size())
            *field = shown(lines, pos++, data.longLine);
    }
    data.birthMonthValid = false;
    if (pos < lines.size()) {
        const qint64 month = leadingInteger(lines.view(pos++));
        // -1 is how a card without a selected month is written; it reads back as none.
        if (month >= -1 && month <= 11) {
            data.card.birthMonth = static_cast<int>(month);
            data.birthMonthValid = true;
        }
    }
    if (pos < lines.size())
        data.card.birthYear = shown(lines, pos++, data.longLine);
    const bool cardWhole = lines.size() >= 8;
    return readPurchases(lines, pos, data.purchases, data.longLine) && cardWhole;
}

} // namespace

namespace CardFile {

QByteArray numberLine(int value)
{
    const qint64 v = value;
    QByteArray out;
    out += v < 0 ? '-' : ' ';
    out += QByteArray::number(v < 0 ? -v : v);
    out += ' ';
    out += kCrLf;
    return out;
}

QByteArray encodePurchase(const Purchase& purchase)
{
    QByteArray out;
    appendTextLine(out, purchase.day);
    out += numberLine(purchase.month);
    appendTextLine(out, purchase.year);
    appendTextLine(out, purchase.goods);
    appendTextLine(out, purchase.sum);
    out += numberLine(purchase.itemLineCount());
    for (const QString& line : purchase.itemLines())
        appendTextLine(out, line);
    return out;
}

QByteArray encodePurchase(const QString& day,
                          int month,
                          const QString& year,
                          const QString& tovar,
                          const QString& summa,
                          const QStringList& itemCells,
                          int itemCount)
{
    Purchase p;
    p.day = day;
    p.month = month;
    p.year = year;
    p.goods = tovar;
    p.sum = summa;
    // A cell the working array does not hold is an empty line, so the count written
    // always matches the lines that follow it.
    const qsizetype cells = itemCount > 0 ? 2 * static_cast<qsizetype>(itemCount) : 0;
    for (qsizetype i = 0; i < cells; ++i)
        p.addItemLine(i < itemCells.size() ? itemCells.at(i) : QString());
    return encodePurchase(p);
}

QByteArray encodeCard(const CardFields& card, const std::vector<Purchase>& purchases)
{
    QByteArray out;
    appendTextLine(out, card.surname);
    appendTextLine(out, card.name);
    appendTextLine(out, card.patronymic);
    appendTextLine(out, card.homePhone);
    appendTextLine(out, card.workPhone);
    appendTextLine(out, card.birthDay);
    out += numberLine(card.birthMonth);
    appendTextLine(out, card.birthYear);
    for (const Purchase& p : purchases)
        out += encodePurchase(p);
    return out;
}

CardData decode(QByteArrayView bytes)
{
    CardData data;
    decodeLines(TextLines(bytes), data);
    return data;
}

std::optional<std::vector<Purchase>> appendedPurchases(QByteArrayView before, QByteArrayView now)
{
    QByteArrayView tail;
    if (now.size() >= before.size() && now.first(before.size()) == before) {
        tail = now.sliced(before.size());
        if (tail.isEmpty())
            return std::vector<Purchase>();
        if (before.isEmpty())
            return std::nullopt;
        // An append to a file whose last line had no end starts with one.
        if (before.back() != '\n' && before.back() != '\r') {
            if (!tail.startsWith("\r\n"))
                return std::nullopt;
            tail = tail.sliced(2);
        }
        // Appended lines only read back as records of their own after a whole card block
        // and whole records, or after the empty lines an append put first to complete a
        // torn one.
        CardData old;
        if (!decodeLines(TextLines(before), old)) {
            const qsizetype missing = linesMissingAtEnd(before);
            const QByteArray completion = QByteArray("\r\n").repeated(missing);
            if (missing == 0 || !tail.startsWith(completion))
                return std::nullopt;
            tail = tail.sliced(completion.size());
        }
    } else {
        // An append to a card that ended in empty lines cuts them off first.
        const qsizetype cut = emptyLinesStart(before);
        if (cut < 0 || now.size() <= cut || now.first(cut) != before.first(cut))
            return std::nullopt;
        tail = now.sliced(cut);
    }
    std::vector<Purchase> out;

    const TextLines lines(tail, TextLines::Ends::Strict);
    if (!lines.ok())
        return std::nullopt;
    const qsizetype count = lines.size();
    qsizetype pos = 0;
    while (pos < count) {
        if (count - pos < 6)
            return std::nullopt;
        Purchase p;
        p.day = lines.text(pos++);
        const auto month = strictInteger(lines.view(pos++));
        if (!month)
            return std::nullopt;
        p.month = static_cast<int>(*month);
        p.year = lines.text(pos++);
        p.goods = lines.text(pos++);
        p.sum = normaliseSumma(lines.view(pos++));
        const auto n = strictInteger(lines.view(pos++));
        if (!n || *n < 0 || *n > count - pos)
            return std::nullopt;
        for (qint64 k = 0; k < *n; ++k)
            p.addItemLine(lines.text(pos++));
        out.push_back(std::move(p));
    }
    return out;
}

int purchaseMonthOf(QStringView line)
{
    return clampToInt(leadingRounded(line));
}

qint64 itemCountOf(QStringView line)
{
    return leadingInteger(line);
}

namespace {

// Where a card's bytes end, as the reader walks them: the card block, then records of six
// lines and their items. One pass over the bytes, as an append reads the whole card first:
// only line ends, blanks and the digits of count lines matter, the same bytes in
// Windows-1251.
struct CardEnd
{
    enum class Phase { Card, Boundary, Head, Items };
    Phase phase = Phase::Card;
    qsizetype lines = 0;
    int headRead = 0; // lines of the last record's first six, while in Head
    qint64 itemsLeft = 0; // item lines the last record still lacks, while in Items
    // Where the empty lines that the reader takes for no purchase begin: the first record
    // start after the last line holding anything; -1 when there are none.
    qsizetype emptyFrom = -1;
};

CardEnd walkCardEnd(QByteArrayView bytes)
{
    constexpr qsizetype kCardLines = 8;
    constexpr int kRecordHead = 6;
    using Phase = CardEnd::Phase;
    CardEnd end;
    LineScanner scanner(bytes);
    while (scanner.next()) {
        const QByteArrayView line = bytes.sliced(scanner.start(), scanner.length());
        if (end.phase == Phase::Boundary) {
            if (end.emptyFrom < 0)
                end.emptyFrom = scanner.start();
            end.phase = Phase::Head;
            end.headRead = 0;
        }
        if (!std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }))
            end.emptyFrom = -1;
        if (end.phase == Phase::Head) {
            if (++end.headRead == kRecordHead) {
                end.itemsLeft = std::max<qint64>(0, leadingInteger(QString::fromLatin1(line)));
                end.phase = end.itemsLeft > 0 ? Phase::Items : Phase::Boundary;
            }
        } else if (end.phase == Phase::Items) {
            if (--end.itemsLeft == 0)
                end.phase = Phase::Boundary;
        }
        if (++end.lines == kCardLines)
            end.phase = Phase::Boundary;
    }
    return end;
}

} // namespace

qsizetype linesMissingAtEnd(QByteArrayView bytes, qsizetype limit)
{
    constexpr qsizetype kCardLines = 8;
    constexpr int kRecordHead = 6;
    const CardEnd end = walkCardEnd(bytes);
    if (end.lines == 0)
        return 0;
    if (end.lines < kCardLines)
        return kCardLines - end.lines;
    if (end.emptyFrom >= 0)
        return 0;
    qint64 missing = 0;
    if (end.phase == CardEnd::Phase::Head)
        missing = kRecordHead - end.headRead; // an empty count line reads as no items
    else if (end.phase == CardEnd::Phase::Items)
        missing = end.itemsLeft;
    return missing > limit ? 0 : static_cast<qsizetype>(missing);
}

qsizetype emptyLinesStart(QByteArrayView bytes)
{
    return walkCardEnd(bytes).emptyFrom;
}

QString normaliseSumma(QStringView line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isBlank(line[first]))
        ++first;
    while (last > first && isBlank(line[last - 1]))
        --last;
    const Money::Written sum = Money::scan(line.sliced(first, last - first));
    QStringView whole = sum.whole;
    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    const QString wholeText = whole.isEmpty() ? QStringLiteral("0") : whole.toString();

    // Digits, then at most one "." or "," with fraction digits: kept as typed, only the
    // blanks around and the leading zeros of the whole part go.
    if (!sum.sign && sum.rest.isEmpty())
        return sum.separator.isNull() ? wholeText : wholeText + sum.separator + sum.fraction.toString();

    // Anything else: the number at its start, in its shortest decimal form with the
    // separator it was typed with. Done on the digits themselves, so no value is lost to
    // floating point; text after the number is dropped.
    QStringView fraction = sum.fraction;
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    QString out;
    if (sum.negative && !(whole.isEmpty() && fraction.isEmpty()))
        out += QLatin1Char('-');
    out += wholeText;
    if (!fraction.isEmpty())
        out += sum.separator + fraction.toString();
    return out;
}

QString fileNameFor(qint64 number)
{
    const qint64 last8 = (number < 0 ? -(number % 100000000) : number % 100000000);
    return QStringLiteral("%1.dat").arg(last8, 8, 10, QLatin1Char('0'));
}

} // namespace CardFile
