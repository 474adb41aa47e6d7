/*
 * Holds the wording of compliance runs as compile-time constants, so the code that formats them
 * carries no text of its own. A step combines a loading line, a fetched line, a failure line and a
 * counted noun. The store steps add reasons for left-out records, warnings and notification
 * templates. Placeholders are filled by position, so changing their number or order means changing
 * the arguments at the place of use as well. fmt ignores surplus arguments, so a placeholder that
 * is removed by mistake goes unnoticed.
 */
#pragma once
// Every text of the compliance feature: its log lines, warnings, refusals and notifications. The
// placeholders are fmt's.

#include <string_view>

#include "app/sync_contract/left_out.h"
#include "core/text/plural_ru.h"

namespace quillon::compliance::texts {

// The command and the run.
inline constexpr std::string_view sync_starting = "⚖️ Запуск синхронизации compliance…";
// The closing line: "✅ " when the run had no warnings, else "⚠️ ".
inline constexpr std::string_view run_finished = "{}Compliance sync завершён за {}с — {}, {}";
inline constexpr std::string_view command_with_warnings = "⚖️ Compliance sync завершён с предупреждениями ({})";
inline constexpr std::string_view command_succeeded = "⚖️ Compliance sync завершён успешно";
inline constexpr std::string_view pass_with_warnings = "⚖️ Compliance sync завершён с {}";
inline constexpr std::string_view pass_warning = "   ⚠ {}";
inline constexpr std::string_view pass_succeeded = "⚖️ Compliance: {} за {}с, {} создано";
// An event name rather than a displayed text: whatever listens for the alert has to subscribe with
// exactly this string.
inline constexpr std::string_view critical_event = "compliance_critical_alerts_created";

// The steps' nouns.
inline constexpr text::RuNoun records{"запись", "записи", "записей"};
// The three forms follow Russian counting: 1 штраф, 2 штрафа, 5 штрафов. The last digit alone does
// not decide, since 21 takes the first form but 11 the third.
inline constexpr text::RuNoun penalties{"штраф", "штрафа", "штрафов"};
inline constexpr text::RuNoun measurements{"замер", "замера", "замеров"};
inline constexpr text::RuNoun deductions{"удержание", "удержания", "удержаний"};

// The five steps: before the download, its count, its failure.
inline constexpr std::string_view penalties_loading = "⚖️ Загрузка штрафов за габариты…";
// The template has no noun of its own, so the placeholder takes number and noun together, as in
// "Получено 5 штрафов".
inline constexpr std::string_view penalties_fetched = "⚖️ Получено {}";
inline constexpr std::string_view penalties_failed = "⚖️ Не удалось загрузить штрафы: {}";
inline constexpr std::string_view measurements_loading = "📏 Загрузка замеров склада…";
inline constexpr std::string_view measurements_fetched = "📏 Получено {}";
inline constexpr std::string_view measurements_failed = "📏 Не удалось загрузить замеры: {}";
inline constexpr std::string_view deductions_loading = "🔄 Загрузка удержаний за подмены…";
inline constexpr std::string_view deductions_fetched = "🔄 Получено {}";
inline constexpr std::string_view deductions_failed = "🔄 Не удалось загрузить удержания: {}";
inline constexpr std::string_view labeling_loading = "🏷️ Загрузка штрафов за маркировку…";
// Labelling and anti-fraud are both counted with the general noun `records`, so in their fetched
// lines only the emoji tells the two steps apart.
inline constexpr std::string_view labeling_fetched = "🏷️ Получено {}";
inline constexpr std::string_view labeling_failed = "🏷️ Не удалось загрузить маркировку: {}";
inline constexpr std::string_view antifraud_loading = "🚨 Загрузка антифрод-инцидентов…";
inline constexpr std::string_view antifraud_fetched = "🚨 Получено {}";
inline constexpr std::string_view antifraud_failed = "🚨 Не удалось загрузить антифрод: {}";

// The records a store step leaves out, as the run counts them ("{} пропущено: 1").
inline constexpr std::string_view penalties_without_id = "штрафов за габариты без dimId";
inline constexpr std::string_view penalties_without_day = "штрафов за габариты без dtBonus";
inline constexpr std::string_view measurements_without_id = "замеров склада без dimId";
inline constexpr std::string_view measurements_without_day = "замеров склада без dt";
inline constexpr std::string_view deductions_without_id = "удержаний без nmId";
inline constexpr std::string_view deductions_without_day = "удержаний без dtBonus";
// The field is spelled `nmID` here and for anti-fraud but `nmId` for deductions, so these texts
// cannot be merged into one constant.
inline constexpr std::string_view labeling_without_id = "штрафов за маркировку без nmID";
inline constexpr std::string_view labeling_without_day = "штрафов за маркировку без date";
inline constexpr std::string_view antifraud_without_id = "самовыкупов без nmID";
inline constexpr std::string_view antifraud_without_day = "самовыкупов без dateFrom";
// The records of an answer that did not read, named one by one.
inline constexpr app::UnreadableRecords unreadable_penalties{"нечитаемых штрафов за габариты", "штраф за габариты"};
// The first text is a genitive plural that fits a count, the second a nominative singular that
// names one record; a new entry needs both forms.
inline constexpr app::UnreadableRecords unreadable_measurements{"нечитаемых замеров склада", "замер склада"};
inline constexpr app::UnreadableRecords unreadable_deductions{"нечитаемых удержаний", "удержание за товар"};
inline constexpr app::UnreadableRecords unreadable_labeling{"нечитаемых штрафов за маркировку", "штраф за маркировку товара"};
inline constexpr app::UnreadableRecords unreadable_antifraud{"нечитаемых самовыкупов", "самовыкуп товара"};

// The store steps' warnings.
inline constexpr std::string_view raw_serialise_failed = "raw_put serialise failed for {}: {}";
// The two raw warnings differ in effect. After this one the rows still carry the raw reference,
// whereas after a failed serialisation they have none.
inline constexpr std::string_view raw_put_failed = "raw_store::put failed for {}: {}";
inline constexpr std::string_view upsert_failed = "upsert {} failed: {}";

// The notifications.
inline constexpr std::string_view penalty_title = "Штраф {} ₽ — занижение габаритов";
// Takes three values, with the subject in the middle, while the variant without a subject takes
// two. The choice between them therefore also decides the argument list.
inline constexpr std::string_view penalty_body_with_subject = "Артикул {} ({}) — разница {}%";
inline constexpr std::string_view penalty_body = "Артикул {} — разница {}%";
// There is no "?" in these routes, so everything after "#" is the fragment: for key 42 it is
// "penalties&dim_id=42". The page has to split section and key itself, because neither arrives as
// a query parameter.
inline constexpr std::string_view penalty_route = "/monitoring#penalties&dim_id={}";
inline constexpr std::string_view deduction_title = "Удержание {} ₽ — {}";
inline constexpr std::string_view deduction_default_type = "подмена/вложение";
inline constexpr std::string_view deduction_body = "Артикул {} — {}";
inline constexpr std::string_view deduction_route = "/monitoring#deductions&nm_id={}";
inline constexpr std::string_view labeling_title = "Штраф {} ₽ — отсутствие маркировки";
inline constexpr std::string_view labeling_body_with_income = "Артикул {} — поставка #{}";
inline constexpr std::string_view labeling_body = "Артикул {}";
inline constexpr std::string_view labeling_route = "/monitoring#labeling&nm_id={}";
// Takes the amount before the two ends of the week, whereas the ordinary title takes only the two
// ends.
inline constexpr std::string_view antifraud_critical_title = "АНТИФРОД: удержание ~{} ₽ за неделю {}…{}";
inline constexpr std::string_view antifraud_title = "Антифрод: подозрительные заказы за {}…{}";
// The last placeholder is just the ending joined to "заказ": empty for 1, "а" for 2, "ов" for 5.
// Passing a whole noun there would double the word.
inline constexpr std::string_view antifraud_body = "Подозрительная сумма заказов: {} ₽ ({} заказ{})";
inline constexpr std::string_view antifraud_route = "/monitoring#antifraud&week={}";

// The reading commands' failures.
inline constexpr std::string_view read_failed = "{} failed: {}";

}  // namespace quillon::compliance::texts
