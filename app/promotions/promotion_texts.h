/*
 * Holds the fixed wording of promotion advice, progress events, log lines and command messages,
 * with no logic of its own. The placeholders have no index, so arguments fill them by position:
 * two swapped numbers still format, but the sentence is then wrong. Adding, removing or reordering
 * a "{}" means changing the arguments wherever that text is formatted. The views point at string
 * literals and stay valid for the whole program.
 */
#pragma once
// The promotion feature's own Russian texts, byte for byte; "{}" marks a number or name.

#include <string_view>

#include "app/sync_contract/left_out.h"

namespace quillon::promotions::texts {

// The plus sign is part of the text, so the amount must not be negative: -5 would read "+-5 ₽/шт".
inline constexpr std::string_view profitable_a =
    "Маржа сохраняется (+{} ₽/шт), товар A-класса. РЕКОМЕНДУЕМ УЧАСТВОВАТЬ — boost от promotion плюсом к ranking.";
inline constexpr std::string_view profitable = "Маржа сохраняется (+{} ₽/шт). РЕКОМЕНДУЕМ УЧАСТВОВАТЬ.";
// Takes the amount per piece first, then the margin in percent; 12 and 3 give "+12 ₽/шт, маржа
// 3%".
inline constexpr std::string_view breakeven =
    "На грани (+{} ₽/шт, маржа {}%). Если уверены в объёмах — участвуйте, иначе откажитесь.";
// Unlike the profitable texts, this has no sign of its own, so a loss shows a minus only if the
// argument brings it.
inline constexpr std::string_view loss_a =
    "Акция убыточна ({} ₽/шт), но товар хорошо продаётся (A-класс). Отказ может снизить ранжирование. "
    "РАССМОТРИТЕ — возможно, потеря в ранжировании дороже.";
inline constexpr std::string_view loss_c =
    "Акция убыточна ({} ₽/шт). Товар плохо продаётся (C-класс) — отказ не повлияет на оборот. РЕКОМЕНДУЕМ ОТКАЗАТЬСЯ.";
inline constexpr std::string_view loss = "Акция убыточна ({} ₽/шт). РЕКОМЕНДУЕМ ОТКАЗАТЬСЯ.";
// Has no placeholder, because without a cost price there is no amount per piece to show.
inline constexpr std::string_view undefined =
    "Не задана себестоимость — точный расчёт невозможен. Откройте Настройки → Атрибуты.";

// The synchronisation's progress events.
inline constexpr std::string_view progress_start = "Запрашиваю список акций на {} вперёд…";
// Total, then regular, then auto. The two kinds are counted by exact type, so they need not add up
// to the total.
inline constexpr std::string_view progress_found = "Найдено {} ({} regular + {} auto)";
inline constexpr std::string_view progress_empty = "Список пуст — нечего обрабатывать";
inline constexpr std::string_view progress_details = "Загружаю детальную информацию по акциям…";
// Batch number, number of batches, then the IDs in this batch: 250 promotions in batches of 100
// end with "запрос 3/3 (50 ID)".
inline constexpr std::string_view progress_batch = "Детали акций: запрос {}/{} ({} ID)";
inline constexpr std::string_view progress_promotion = "Акция {}/{}: {} — анализ SKU…";
// The time is in seconds here but in milliseconds in log_done, so one elapsed value cannot serve
// both unconverted.
inline constexpr std::string_view progress_done = "Готово. Проанализировано {} SKU за {}с";

// The synchronisation's log lines.
inline constexpr std::string_view log_start = "📅 WB Promotions: запрашиваю акции на {} вперёд...";
inline constexpr std::string_view log_found = "📅 WB Promotions: найдено {} ({} regular + {} auto)";
inline constexpr std::string_view log_empty = "📅 WB Promotions: список пуст, дальше работать не с чем";
inline constexpr std::string_view log_details = "📅 WB Promotions: загрузка детальной информации (batch)...";
inline constexpr std::string_view log_promotion = "📅 WB Promotions: акция {} ({}): {} SKU";
inline constexpr std::string_view log_done =
    "📅 WB Promotions: готово. Проанализировано {} SKU, raw blobs {} ok / {} fail, время {} мс";

// The records the run leaves out, as its last warning counts them ("{} пропущено: 1").
inline constexpr std::string_view promotions_without_id = "акций без id";
inline constexpr std::string_view promotions_without_dates = "акций без дат";
inline constexpr std::string_view details_without_id = "описаний акций без id";
inline constexpr std::string_view products_without_id = "товаров акций без id";
// The records of an answer that did not read, named one by one.
inline constexpr app::UnreadableRecords unreadable_promotions{"нечитаемых акций", "акция"};
inline constexpr app::UnreadableRecords unreadable_details{"нечитаемых описаний акций", "описание акции"};
inline constexpr app::UnreadableRecords unreadable_products{"нечитаемых товаров акций", "товар акции"};

// The command's lines.
inline constexpr std::string_view command_start = "📅 Запуск синхронизации акций WB...";
inline constexpr std::string_view command_success = "📅 Акции синхронизированы: {}, {} SKU проанализировано";
inline constexpr std::string_view command_warnings =
    "📅 Акции синхронизированы с предупреждениями ({} шт.). Подробности — в журнале.";
inline constexpr std::string_view command_warning_line = "   ⚠ {}";

}  // namespace quillon::promotions::texts
