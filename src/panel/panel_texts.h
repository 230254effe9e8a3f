#pragma once

// Captions of the buyer list panel.
namespace PanelTexts {
inline constexpr char16_t kTotal[] = u"Всего покупателей:";
inline constexpr char16_t kTotalDesigned[] = u"0";
inline constexpr char16_t kHomePhone[] = u"Тел. дом:";
inline constexpr char16_t kWorkPhone[] = u"Тел. раб:";
inline constexpr char16_t kFile[] = u"Файл:";
inline constexpr char16_t kReload[] = u"Обновить";
} // namespace PanelTexts
