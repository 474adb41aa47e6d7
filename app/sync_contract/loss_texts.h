#pragma once
// How a run's losses name a lost data set (token_texts.h names the sets) with its days and, in the
// line that logs it, its first cause, and how it counts the records it left out. "{}" are fmt
// placeholders.

#include <string_view>

#include "app/sync_contract/left_out.h"
#include "app/token/token_texts.h"

namespace quillon::app::sync_texts {

inline constexpr std::string_view lost_set = "{} за {}";
inline constexpr std::string_view lost_set_cause = "{} за {}: {}";
// Records left out of their tables (left_out.h): what they are and why, then how many; for records
// that did not read, the first few of them named as well, and how many more there were.
inline constexpr std::string_view left_out_records = "{} пропущено: {}";
inline constexpr std::string_view unreadable_records = "{} пропущено: {} ({})";
inline constexpr std::string_view more_left_out = "; и ещё {}";

// The records of the runs' data sets that did not read, as the warning lines name them.
inline constexpr UnreadableRecords unreadable_finance{"нечитаемых строк финансового отчёта", "строка отчёта"};
inline constexpr UnreadableRecords unreadable_orders{"нечитаемых заказов", "заказ"};
inline constexpr UnreadableRecords unreadable_funnel{"нечитаемых товаров аналитики", "товар"};
inline constexpr UnreadableRecords unreadable_stocks{"нечитаемых товаров остатков", "товар"};
inline constexpr UnreadableRecords unreadable_sizes{"нечитаемых размеров в остатках по складам", "размер"};
inline constexpr UnreadableRecords unreadable_offices{"нечитаемых складов в остатках по складам", "склад"};
inline constexpr UnreadableRecords unreadable_storage{"нечитаемых строк платного хранения", "строка хранения товара"};
inline constexpr UnreadableRecords unreadable_acceptance{"нечитаемых строк платной приёмки", "строка приёмки товара"};
inline constexpr UnreadableRecords unreadable_spend{"нечитаемых записей рекламных расходов", "запись расходов кампании"};
inline constexpr UnreadableRecords unreadable_campaign_groups{"нечитаемых групп кампаний", "группа кампаний типа"};
inline constexpr UnreadableRecords unreadable_campaigns{"нечитаемых кампаний в списке кампаний", "кампания"};
inline constexpr UnreadableRecords unreadable_campaign_stats{"нечитаемых кампаний рекламной статистики", "кампания"};
inline constexpr UnreadableRecords unreadable_supplies{"нечитаемых поставок", "поставка"};

}  // namespace quillon::app::sync_texts
