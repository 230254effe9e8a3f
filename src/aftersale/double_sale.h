#pragma once

#include "serial_history.h"

#include <QString>
#include <QStringView>
#include <optional>

class BuyerIndex;
class SearchIndex;

// Whether a serial number is with a buyer now: sold, or given in exchange, and neither
// returned nor exchanged since, on any card of the shop. Read from the index alone.
namespace AfterSale {

struct OutstandingSale
{
    int row = -1;
    SerialState state;
    QString serial; // as the card holds it
    QString buyer; // «Петрову И. С.»
};

std::optional<OutstandingSale> outstandingSale(const SearchIndex& search, const BuyerIndex& buyers, QStringView serial);

// «Изделие SN-123 продано 15.06.2025 Петрову И. С. Всё равно записать?»
QString soldQuestion(const OutstandingSale& sale);
// «Изделие SN-123 продано 15.06.2025 Петрову И. С. и возвращено 03.07.2025. Всё равно записать?»,
// or «… и обменяно …» for an item exchanged.
QString returnedQuestion(QStringView serial, const SerialState& state, const QString& buyer);

// To whom, as the questions name a buyer: the surname in the dative and the initials,
// «Петрову И. С.», «Петровой А. В.», «Шевченко О.». A surname the rules do not know stays
// as it is.
QString toWhom(QStringView surname, QStringView name, QStringView patronymic);
// The same for a row of the buyer index.
QString toWhom(const BuyerIndex& buyers, int row);

} // namespace AfterSale
