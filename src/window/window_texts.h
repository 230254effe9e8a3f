#pragma once

#include "ui_texts.h"

#include <array>

// The user texts of the main window, written once here.
namespace WindowTexts {

// The program's title, in the caption and as the menu item that shows the buyer list.
inline constexpr const auto& kTitle = UiTexts::kAppTitle;

// Headings.
inline constexpr char16_t kCardHeading[] = u"Учётная карточка";
inline constexpr char16_t kNewPurchaseHeading[] = u"Новая покупка";
inline constexpr char16_t kRecordedPurchaseHeading[] = u"Совершённая покупка";

// Card labels BzDLbl(0..6).
inline constexpr std::array<const char16_t*, 7> kCardLabels {
    u"Фамилия:", u"Имя:", u"Отчество:", u"Дата рожд:", u"Тел. дом.:", u"Тел. раб.:", u"Список покупок:",
};

// Purchase panel labels PokupkaLbl(0..8).
inline constexpr std::array<const char16_t*, 9> kPurchaseLabels {
    u"Фамилия:", u"Тел. дом.:", u"Тел. рабочий:", u"Дата покупки:",   u"Наим. товара:",
    u"Сумма:",   u"Изделие:",   u"Сер. номер:",   u"Список изделий:",
};

// Both month lists, index 0 to 11.
inline constexpr std::array<const char16_t*, 12> kMonths {
    u"Января", u"Февраля", u"Марта",    u"Апреля",  u"Мая",    u"Июня",
    u"Июля",   u"Августа", u"Сентября", u"Октября", u"Ноября", u"Декабря",
};

inline constexpr char16_t kInitialBirthYear[] = u"19";
inline constexpr char16_t kOk[] = u"OK";
inline constexpr char16_t kBackToolTip[] = u"Вернуть данные о новой покупке";

// Menus, each with its underlined letter after the "&"; the buyer list's item is the
// program's title.
inline constexpr char16_t kMenuFile[] = u"&Файл";
inline constexpr char16_t kNewBuyer[] = u"&Новый покупатель";
inline constexpr char16_t kSave[] = u"&Сохранить";
inline constexpr char16_t kBuyerList[] = u"&Таллирол";
inline constexpr char16_t kExit[] = u"В&ыход";
inline constexpr char16_t kMenuEdit[] = u"&Правка";
inline constexpr char16_t kNewPurchase[] = u"&Новая покупка";
inline constexpr char16_t kPurchaseForBuyer[] = u"Покупка для &этого покупателя";
inline constexpr char16_t kMenuHelp[] = u"&Справка";
inline constexpr char16_t kHelp[] = u"&Вызов справки";
inline constexpr char16_t kAbout[] = u"&О программе";
inline constexpr char16_t kItemMenu[] = u"DEL1";
inline constexpr char16_t kRemoveItem[] = u"Удалить изделие";
inline constexpr char16_t kPurchaseMenu[] = u"DEL2";
inline constexpr char16_t kRemovePurchase[] = u"Удалить покупку";

// Files beside the program.
inline constexpr char16_t kCatalogueName[] = u"Tovary.ini";
// The help page, opened by the desktop and never read by the program.
inline constexpr char16_t kHelpName[] = u"Help.htm";

} // namespace WindowTexts

// Opening and saving a buyer card.
namespace CardTexts {
inline constexpr char16_t kNoSurname[] = u"Введите фамилию покупателя.";
// In the status bar after a save, before the buyer's whole name.
inline constexpr char16_t kSaved[] = u"Карточка сохранена: ";
inline constexpr char16_t kNoName[] = u"Введите имя покупателя.";
inline constexpr char16_t kNoBirthDay[] = u"Введите день рождения покупателя.";
inline constexpr char16_t kNoBirthYear[] = u"Введите год рождения покупателя";
inline constexpr char16_t kChangedElsewhere[] =
    u"Карточка покупателя изменена в другом месте и не сохранена. Откройте её заново и повторите изменения.";
inline constexpr char16_t kBusyElsewhere[] =
    u"Карточка покупателя сейчас сохраняется в другом месте. Повторите сохранение.";
} // namespace CardTexts

// Before typed work is lost, on opening another card or closing the program.
namespace TypedWorkTexts {
inline constexpr char16_t kAskSaveCard[] = u"Сохранить изменения в карточке ";
inline constexpr char16_t kAskSaveCardEnd[] = u"?";
inline constexpr char16_t kAskSaveNewCard[] = u"Сохранить изменения в новой карточке?";
inline constexpr char16_t kAskRecordPurchase[] = u"Покупка не записана. Записать?";
} // namespace TypedWorkTexts

// The purchase panel: checks, recording, deleting, the item editor.
namespace PurchaseTexts {
inline constexpr char16_t kNoSurname[] = u"Введите фамилию покупателя.";
inline constexpr char16_t kNoDay[] = u"Введите день покупки.";
inline constexpr char16_t kNoYear[] = u"Введите год покупки.";
inline constexpr char16_t kNoGoods[] = u"Введите наименование товара.";
inline constexpr char16_t kNoSum[] = u"Введите сумму товара.";
inline constexpr char16_t kSumNotNumber[] = u"Введите сумму числом, например 1500 или 1500,50.";
inline constexpr char16_t kBuyerPrefix[] = u"Покупатель ";
inline constexpr char16_t kBuyerNotFound[] = u" не найден.\r\nЗаполните учётную карточку и сохраните её.";
inline constexpr char16_t kAskRemovePurchase[] = u"Удалить товар ";
inline constexpr char16_t kAskRemoveItem[] = u"Удалить изделие ";
inline constexpr char16_t kAskEnd[] = u"?";
inline constexpr char16_t kNumeroSign[] = u" №";
// The buyer's card is being written at another till; the purchase is kept on the panel.
inline constexpr char16_t kCardBusy[] = u"Карточка покупателя сейчас сохраняется в другом месте. Нажмите OK ещё раз.";
// What a box refused when text was pasted, dropped or typed through an input method.
inline constexpr char16_t kNotStorable[] = u"Этот знак нельзя сохранить в файле покупателя. Он не вставлен.";

// The item editor.
inline constexpr char16_t kItemEditorTitle[] = u"Редактировать";
inline constexpr char16_t kItemEditorName[] = u"Изделие:";
inline constexpr char16_t kItemEditorSerial[] = u"Серийный номер:";
inline constexpr char16_t kItemEditorOk[] = u"OK";
inline constexpr char16_t kItemEditorCancel[] = u"Отмена";
} // namespace PurchaseTexts

// The buyers that may be the one asked for, offered before a second card is made.
namespace SimilarTexts {
inline constexpr char16_t kHeading[] = u"Найдены похожие покупатели:";
inline constexpr char16_t kTake[] = u"Выбрать";
inline constexpr char16_t kNewCard[] = u"Новая карточка";
inline constexpr char16_t kHomePhone[] = u", тел. дом. ";
inline constexpr char16_t kWorkPhone[] = u", тел. раб. ";
} // namespace SimilarTexts
