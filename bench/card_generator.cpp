/*
 * Draws random buyers and purchases from tables of Russian names and goods, and writes them out as
 * card files. Every random choice goes through below(), which takes one step of the generator's
 * 64-bit state, so a value depends on the seed and on the draws made before it. Adding, removing
 * or moving a draw therefore changes what is drawn later, and timings taken on the earlier cards
 * no longer compare. writeCards() runs one generator over the whole set, drawing a buyer and then
 * the purchases for each file.
 */
#include "card_generator.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Both forms sit in one entry so that a single draw picks the surname and the buyer's sex only
// chooses the form.
struct Surname
{
    const char16_t* male;
    const char16_t* female;
};

constexpr std::array<Surname, 24> kSurnames {{
    {u"Иванов", u"Иванова"},     {u"Петров", u"Петрова"},     {u"Сидоров", u"Сидорова"},   {u"Смирнов", u"Смирнова"},
    {u"Кузнецов", u"Кузнецова"}, {u"Попов", u"Попова"},       {u"Васильев", u"Васильева"}, {u"Соколов", u"Соколова"},
    {u"Михайлов", u"Михайлова"}, {u"Новиков", u"Новикова"},   {u"Фёдоров", u"Фёдорова"},   {u"Морозов", u"Морозова"},
    {u"Волков", u"Волкова"},     {u"Алексеев", u"Алексеева"}, {u"Лебедев", u"Лебедева"},   {u"Семёнов", u"Семёнова"},
    {u"Егоров", u"Егорова"},     {u"Павлов", u"Павлова"},     {u"Козлов", u"Козлова"},     {u"Степанов", u"Степанова"},
    {u"Николаев", u"Николаева"}, {u"Орлов", u"Орлова"},       {u"Андреев", u"Андреева"},   {u"Макаров", u"Макарова"},
}};

constexpr std::array<const char16_t*, 16> kMaleNames {
    u"Александр", u"Алексей", u"Андрей", u"Борис",   u"Василий", u"Владимир", u"Дмитрий", u"Евгений",
    u"Иван",      u"Игорь",   u"Михаил", u"Николай", u"Олег",    u"Павел",    u"Сергей",  u"Юрий"};
constexpr std::array<const char16_t*, 16> kFemaleNames {
    u"Анна",    u"Валентина", u"Галина", u"Екатерина", u"Елена", u"Ирина",   u"Людмила", u"Мария",
    u"Наталья", u"Нина",      u"Ольга",  u"Светлана",  u"Софья", u"Татьяна", u"Юлия",    u"Вера"};
struct Patronymic
{
    const char16_t* male;
    const char16_t* female;
};
constexpr std::array<Patronymic, 12> kPatronymics {{
    {u"Александрович", u"Александровна"},
    {u"Алексеевич", u"Алексеевна"},
    {u"Андреевич", u"Андреевна"},
    {u"Борисович", u"Борисовна"},
    {u"Владимирович", u"Владимировна"},
    {u"Дмитриевич", u"Дмитриевна"},
    {u"Иванович", u"Ивановна"},
    {u"Михайлович", u"Михайловна"},
    {u"Николаевич", u"Николаевна"},
    {u"Петрович", u"Петровна"},
    {u"Сергеевич", u"Сергеевна"},
    {u"Юрьевич", u"Юрьевна"},
}};

// Both bounds are included in the range of sums, and maxSum must not be below minSum.
struct Goods
{
    const char16_t* name;
    int minSum;
    int maxSum;
};
constexpr std::array<Goods, 10> kGoods {{
    {u"Телевизор", 4000, 30000},
    {u"Холодильник", 8000, 40000},
    {u"Стиральная машина", 7000, 25000},
    {u"Утюг", 400, 2500},
    {u"Пылесос", 1500, 9000},
    {u"Микроволновая печь", 2000, 8000},
    {u"Магнитола", 900, 6000},
    {u"Телефон", 300, 5000},
    {u"Электрочайник", 300, 1500},
    {u"Видеомагнитофон", 2500, 9000},
}};
// Names for the second and third items of a purchase; the first item carries the name of the
// goods.
constexpr std::array<const char16_t*, 6> kItems {u"Пульт", u"Блок питания", u"Кронштейн",
                                                 u"Шнур",  u"Фильтр",       u"Гарантийный талон"};

QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

CardGenerator::CardGenerator(std::uint64_t seed)
    : m_state(seed)
{
}

// splitmix64: small, fast and the same everywhere.
std::uint64_t CardGenerator::next()
{
    // Only this counter is stored; the mixing below works on a copy. The step is odd and the
    // addition wraps at 64 bits, so the state passes through all 2^64 values before it repeats,
    // and a seed of 0 works too.
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1 by remainder, so below(4) is 0, 1, 2 or 3. n must be positive: 0 would divide
// by zero.
int CardGenerator::below(int n)
{
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

// Text, not a number, so leading zeros stay and the length is exactly count.
QString CardGenerator::digits(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + below(10));
    return out;
}

QString CardGenerator::letters(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'A' + below(26));
    return out;
}

// Serial numbers as makers print them: letters, digits and dashes in a few shapes
// ("SN-482113", "KDL40-W605B", "AB12-3456-77", "7731904562").
QString CardGenerator::serial()
{
    switch (below(4)) {
    case 0:
        return letters(2) + QLatin1Char('-') + digits(6);
    case 1:
        return letters(3) + digits(2) + QLatin1Char('-') + letters(1) + digits(3) + letters(1);
    case 2:
        return letters(2) + digits(2) + QLatin1Char('-') + digits(4) + QLatin1Char('-') + digits(2);
    default:
        return digits(10);
    }
}

CardFields CardGenerator::nextCard()
{
    CardFields c;
    const bool male = below(2) == 0;
    const Surname& s = kSurnames[static_cast<size_t>(below(kSurnames.size()))];
    const Patronymic& p = kPatronymics[static_cast<size_t>(below(kPatronymics.size()))];
    c.surname = str(male ? s.male : s.female);
    c.name = str(male ? kMaleNames[static_cast<size_t>(below(kMaleNames.size()))]
                      : kFemaleNames[static_cast<size_t>(below(kFemaleNames.size()))]);
    // One buyer in twenty has no patronymic.
    c.patronymic = below(20) == 0 ? QString() : str(male ? p.male : p.female);
    // The phone boxes take digits only.
    c.homePhone = digits(7);
    // A third of the buyers have no work phone; for them the seven digit draws are not made
    // either.
    c.workPhone = below(3) == 0 ? QString() : digits(7);
    // Stopping at 28 keeps the date valid in every month, February included.
    c.birthDay = QString::number(1 + below(28));
    // Months count from 0, so December is 11.
    c.birthMonth = below(12);
    c.birthYear = QString::number(1930 + below(60));
    return c;
}

Purchase CardGenerator::nextPurchase()
{
    Purchase t;
    const Goods& g = kGoods[static_cast<size_t>(below(kGoods.size()))];
    t.day = QString::number(1 + below(28));
    t.month = below(12);
    t.year = QString::number(2000 + below(7));
    t.goods = str(g.name);
    // The + 1 makes the top sum reachable: for 400 to 2500, below(2101) gives 0 to 2100.
    t.sum = QString::number(g.minSum + below(g.maxSum - g.minSum + 1));
    const int items = below(4);
    for (int i = 0; i < items; ++i) {
        // Item lines go in pairs, a name and then its serial number, so three items make six
        // lines. Code that halves the line count relies on this.
        t.addItemLine(i == 0 ? t.goods : str(kItems[static_cast<size_t>(below(kItems.size()))]));
        t.addItemLine(serial());
    }
    return t;
}

std::vector<Purchase> CardGenerator::nextPurchases(int maxPurchases)
{
    // The + 1 lets maxPurchases itself come up, and 0 gives an empty list. -1 would end in
    // below(0).
    std::vector<Purchase> out(static_cast<size_t>(below(maxPurchases + 1)));
    for (Purchase& t : out)
        t = nextPurchase();
    return out;
}

bool writeCards(const QString& bazaDir, int count, std::uint64_t seed)
{
    // One generator serves all the files, so with the same seed a set of 100 cards equals the
    // first 100 of a set of 1000.
    CardGenerator gen(seed);
    for (int i = 1; i <= count; ++i) {
        const CardFields card = gen.nextCard();
        const QByteArray bytes = CardFile::encodeCard(card, gen.nextPurchases());
        const QByteArray path = QFile::encodeName(bazaDir + QLatin1Char('/') + CardFile::fileNameFor(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        // A short write counts as a failure, as does -1.
        const bool ok = written == bytes.size();
        // close() stands first in the condition so that the descriptor is closed even after a
        // failed write. The files written so far stay on disk.
        if (::close(fd) != 0 || !ok)
            return false;
    }
    return true;
}
