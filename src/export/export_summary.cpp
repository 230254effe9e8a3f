/*
 * Composes the closing message of an export: the counts, the time the cards were read if it is
 * known, and the skipped cards grouped by reason. The helper that converts the UTF-16 constants
 * shares its name with the public function, which hides it inside the namespace, hence the calls
 * as ::text.
 */
#include "export_summary.h"

#include "card_folder.h"
#include "export_texts.h"

#include <QStringList>
#include <algorithm>

namespace {

QString text(const char16_t* t)
{
    return QString::fromUtf16(t);
}

QString reasonText(CardScan::SkippedCard::Reason reason)
{
    switch (reason) {
    case CardScan::SkippedCard::Reason::NoAccess:
        return text(ExportTexts::kNoAccess);
    case CardScan::SkippedCard::Reason::TooLarge:
        return text(ExportTexts::kTooLarge);
    // Leaves the switch for the return below, so a value outside the list would also get a text.
    case CardScan::SkippedCard::Reason::Unreadable:
        break;
    }
    return text(ExportTexts::kUnreadable);
}

} // namespace

namespace ExportSummary {

QString text(const PurchaseExport::Counts& counts, const CardReading& reading)
{
    QString out = ::text(ExportTexts::kDone).arg(counts.purchases).arg(counts.items);
    if (reading.readAt.isValid())
        out += QLatin1Char('\n') + ::text(ExportTexts::kReadAt).arg(reading.readAt.toString(u"dd.MM.yyyy HH:mm:ss"));
    if (reading.skipped.empty())
        return out;
    // By reason, in the order the reasons first come up.
    using Reason = CardScan::SkippedCard::Reason;
    std::vector<std::pair<Reason, QStringList>> groups;
    for (const CardScan::SkippedCard& card : reading.skipped) {
        auto group =
            std::find_if(groups.begin(), groups.end(), [&card](const auto& g) { return g.first == card.reason; });
        // insert returns the new group's position, so the append below works for a found and a new
        // group alike, even if the vector has moved its elements.
        if (group == groups.end())
            group = groups.insert(groups.end(), {card.reason, {}});
        group->second.append(CardFolder::shownName(card.fileName));
    }
    QStringList parts;
    for (const auto& [reason, names] : groups) {
        // mid gives the whole list when it is shorter than kNamesShown; the number left out is
        // added only when names were cut.
        QString part = reasonText(reason) + QStringLiteral(": ") + names.mid(0, kNamesShown).join(QStringLiteral(", "));
        if (names.size() > kNamesShown)
            part += ::text(ExportTexts::kAndMore).arg(names.size() - kNamesShown);
        parts.append(part);
    }
    // The count covers all skipped cards, not just those named. The names go in with the last arg
    // call, so a "%1" in a file name is not taken for a placeholder.
    out += QLatin1Char('\n') +
        ::text(ExportTexts::kSkipped).arg(reading.skipped.size()).arg(parts.join(QStringLiteral("; ")));
    return out;
}

} // namespace ExportSummary
