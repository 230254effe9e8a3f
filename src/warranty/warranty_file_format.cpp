/*
 * Turns warranty terms into the ini text and back. decode goes line by line, carrying the section
 * of the last header, and hands each value that readValue accepts to the setters of WarrantyTerms,
 * which settle duplicates. encode takes its section names, key and words from the same constants
 * decode compares with, so changing one of them also changes which existing files can be read.
 */
#include "warranty_file.h"

#include <QStringList>

namespace {

constexpr char16_t kGeneral[] = u"Общие";
constexpr char16_t kTerms[] = u"Сроки";
constexpr char16_t kDefaultKey[] = u"По умолчанию";
constexpr char16_t kDefaultPeriod[] = u"по умолчанию";
constexpr char16_t kComplexMark[] = u"технически сложный";
// Both lines open with ";", so decode skips them although the second one holds "=".
constexpr char16_t kHeader[] = u"; Сроки гарантии в месяцах со дня продажи.\r\n"
                               u"; Товар=месяцы; «, технически сложный» после срока: возврат в течение 15 дней.\r\n";

enum class Section { None, General, Terms };

bool same(QStringView a, const char16_t* b)
{
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

// The period and the mark from "24, технически сложный"; false when it says neither.
bool readValue(QStringView value, int& months, bool& complex)
{
    // 0 means the default period; the words "по умолчанию" leave it so.
    months = 0;
    complex = false;
    qsizetype i = 0;
    const QStringView defaultPeriod(kDefaultPeriod);
    if (value.startsWith(defaultPeriod, Qt::CaseInsensitive)) {
        i = defaultPeriod.size();
    } else {
        for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
            // Three digits at most: "1000" is refused at its fourth, so the sum cannot overflow.
            if (i >= 3)
                return false;
            months = months * 10 + (value[i].unicode() - u'0');
        }
        // A value must open with a number from 1 or the default words; "0" and a bare mark are
        // refused.
        if (i == 0 || months < 1 || months > Warranty::kLongestMonths)
            return false;
    }
    // The comma is optional: "24 технически сложный" reads as with it, while "24 мес" leaves words
    // that are no mark and fails.
    QStringView rest = value.sliced(i).trimmed();
    if (rest.startsWith(u','))
        rest = rest.sliced(1).trimmed();
    complex = same(rest, kComplexMark);
    return rest.isEmpty() || complex;
}

bool fitsOnALine(const QString& goods)
{
    return !goods.isEmpty() && !goods.contains(u'\r') && !goods.contains(u'\n') && !goods.startsWith(u';') &&
        !goods.startsWith(u'#');
}

} // namespace

namespace WarrantyFile {

WarrantyTerms decode(QByteArrayView bytes)
{
    WarrantyTerms terms;
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in place would stick to the first line and keep a header there from
    // being recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section section = Section::None;
    // CR LF as written, LF or CR alone as an editor may leave them.
    text.replace(u'\r', u'\n');
    for (QStringView line : QStringView(text).tokenize(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Only a line without "=" can be a header. "A=B=12" gives the goods "A=B" and the period
        // 12.
        const qsizetype eq = line.lastIndexOf(u'=');
        if (eq < 0) {
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                const QStringView name = line.sliced(1, line.size() - 2).trimmed();
                section = same(name, kGeneral) ? Section::General : same(name, kTerms) ? Section::Terms : Section::None;
            }
            continue;
        }
        const QStringView key = line.first(eq).trimmed();
        int months = 0;
        bool complex = false;
        if (!readValue(line.sliced(eq + 1).trimmed(), months, complex))
            continue;
        // The default period cannot itself be "по умолчанию" (months is 0 then) nor carry the
        // mark; such a line changes nothing.
        if (section == Section::General && same(key, kDefaultKey) && months > 0 && !complex)
            terms.setDefaultMonths(months);
        else if (section == Section::Terms)
            terms.set({key.toString(), months, complex});
    }
    return terms;
}

QByteArray encode(const WarrantyTerms& terms)
{
    QString text = QString::fromUtf16(kHeader);
    text += u"[" + QString::fromUtf16(kGeneral) + u"]\r\n";
    text += QString::fromUtf16(kDefaultKey) + u'=' + QString::number(terms.defaultMonths()) + u"\r\n";
    text += u"\r\n[" + QString::fromUtf16(kTerms) + u"]\r\n";
    for (const WarrantyTerms::Entry& e : terms.entries()) {
        const QString goods = e.goods.trimmed();
        if (!fitsOnALine(goods))
            continue;
        text += goods + u'=';
        // An entry kept for its mark alone has no months, and the default words hold their place.
        text += e.months > 0 ? QString::number(e.months) : QString::fromUtf16(kDefaultPeriod);
        if (e.complex)
            text += u", " + QString::fromUtf16(kComplexMark);
        text += u"\r\n";
    }
    return text.toUtf8();
}

} // namespace WarrantyFile
