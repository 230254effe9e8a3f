/*
 * Finds out whether a serial number is still with a buyer and words the question asked before
 * recording it regardless. The search index supplies candidate hits; a card with a real match is
 * replayed once by stateOf(), and the first one where the item is sold or in repair ends the
 * search. The buyer's name is looked up in the buyer index by the same row number and put in the
 * dative by its ending.
 */
#include "double_sale.h"

#include "after_sale_texts.h"
#include "buyer_index.h"
#include "search_index.h"

#include <QStringList>

namespace AfterSale {

namespace {

// Has to fold exactly as the function of the same name in serial_history.cpp does, or a hit
// accepted here could find no story there: " SN-1 " and "sn-1" are one key.
QString keyOf(QStringView serial)
{
    return serial.trimmed().toString().toCaseFolded();
}

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

bool endsWith(const QString& lower, std::initializer_list<const char16_t*> endings)
{
    for (const char16_t* e : endings) {
        if (lower.endsWith(QStringView(e)))
            return true;
    }
    return false;
}

bool isConsonant(QChar c)
{
    return QStringView(u"бвгджзклмнпрстфхцчшщ").contains(c);
}

QString dative(QStringView surname, bool female)
{
    QString s = surname.trimmed().toString();
    const QString lower = s.toLower();
    // Also keeps lower.back() below from meeting an empty string.
    if (s.size() < 2)
        return s;
    if (female) {
        if (endsWith(lower, {u"ова", u"ева", u"ёва", u"ина", u"ына"}))
            return s.chopped(1) + QStringView(u"ой");
        if (endsWith(lower, {u"ская", u"цкая"}))
            return s.chopped(2) + QStringView(u"ой");
        return s;
    }
    // For a man the order matters: «ский» and «ой» must come before the «й» rule, which would turn
    // «Невский» into «Невскию» instead of «Невскому».
    if (endsWith(lower, {u"ский", u"цкий"}))
        return s.chopped(2) + QStringView(u"ому");
    if (endsWith(lower, {u"ой"}))
        return s.chopped(2) + QStringView(u"ому");
    if (endsWith(lower, {u"ь", u"й"}))
        return s.chopped(1) + QStringView(u"ю");
    if (isConsonant(lower.back()))
        return s + QStringView(u"у");
    return s;
}

QString initialOf(QStringView part)
{
    const QStringView p = part.trimmed();
    return p.isEmpty() ? QString() : p.first(1).toString().toUpper() + QLatin1Char('.');
}

} // namespace

QString toWhom(QStringView surname, QStringView name, QStringView patronymic)
{
    const QString p = patronymic.trimmed().toString().toLower();
    const QString s = surname.trimmed().toString().toLower();
    // The patronymic decides first; the surname's ending counts only when the patronymic ends in
    // neither «на» nor «ич», as when it is empty or an initial.
    const bool female = p.endsWith(QStringView(u"на")) ||
        (!p.endsWith(QStringView(u"ич")) && (s.endsWith(u'а') || s.endsWith(QStringView(u"ая"))));
    QStringList parts {dative(surname, female)};
    for (const QStringView part : {name, patronymic}) {
        const QString initial = initialOf(part);
        if (!initial.isEmpty())
            parts.append(initial);
    }
    return parts.join(QLatin1Char(' '));
}

QString toWhom(const BuyerIndex& buyers, int row)
{
    if (row < 0 || row >= buyers.buyerCount())
        return QString();
    const BuyerEntry& b = buyers.row(row);
    // Takes the full name to start with the surname and splits the rest into name and patronymic;
    // qMin keeps the slice in range, and value() gives an empty string for a missing part.
    const QStringList rest = QStringView(b.fullName)
                                 .sliced(qMin(b.surname.size(), b.fullName.size()))
                                 .toString()
                                 .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return toWhom(b.surname, rest.value(0), rest.value(1));
}

std::optional<OutstandingSale> outstandingSale(const SearchIndex& search, const BuyerIndex& buyers, QStringView serial)
{
    const QString key = keyOf(serial);
    if (key.isEmpty())
        return std::nullopt;
    constexpr int kLimit = 200;
    const SearchIndex::Found found = search.find(serial.trimmed(), kLimit);
    QList<int> rowsSeen;
    for (const SearchIndex::Hit& h : found.hits) {
        if (h.item < 0 || h.purchase < 0 || rowsSeen.contains(h.row))
            continue;
        const SearchIndex::Line line = search.line(h);
        if (keyOf(line.serial) != key)
            continue;
        // Marked only after an exact match, so a hit on another item of the card does not hide
        // this one.
        rowsSeen.append(h.row);
        const SerialState state = stateOf(cardPurchases(search, h.row), serial);
        if (state.state == SerialState::State::Out || state.state == SerialState::State::InRepair)
            return OutstandingSale {h.row, state, line.serial, toWhom(buyers, h.row)};
    }
    return std::nullopt;
}

QString soldQuestion(const OutstandingSale& sale)
{
    // One arg() call fills all the places at once, so a percent sign in a serial number is not
    // taken for a place.
    return QString::fromUtf16(AfterSaleTexts::kSoldQuestion)
        .arg(sale.serial, sale.state.since.isValid() ? dayText(sale.state.since) : QString(),
             sale.buyer.endsWith(QLatin1Char('.')) ? sale.buyer : sale.buyer + QLatin1Char('.'));
}

QString returnedQuestion(QStringView serial, const SerialState& state, const QString& buyer)
{
    const bool exchanged = state.state == SerialState::State::Exchanged;
    return QString::fromUtf16(exchanged ? AfterSaleTexts::kExchangedQuestion : AfterSaleTexts::kReturnedQuestion)
        .arg(serial.toString(), state.since.isValid() ? dayText(state.since) : QString(), buyer, dayText(state.at));
}

} // namespace AfterSale
