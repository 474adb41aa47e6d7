#pragma once
// Every text of the reputation synchronisation: its log lines, warnings and refusals. The
// placeholders are fmt's.

#include <string_view>

#include "app/sync_contract/left_out.h"
#include "core/text/plural_ru.h"

namespace quillon::reputation::texts {

// The command and the run.
inline constexpr std::string_view sync_starting = "📬 Запуск синхронизации репутации…";
inline constexpr std::string_view no_database = "Ошибка синхронизации репутации: база данных не открыта";
inline constexpr std::string_view rating_loading = "⭐ Запрос рейтинга продавца…";
// The closing line: "✅ " when the run had no warnings, else "⚠️ ".
inline constexpr std::string_view run_finished = "{}Reputation sync завершён за {}с — {} ({}), {}";
inline constexpr std::string_view command_with_warnings = "📬 Reputation sync завершён с предупреждениями ({})";
inline constexpr std::string_view command_succeeded = "📬 Reputation sync завершён успешно";
inline constexpr std::string_view pass_with_warnings = "📬 Reputation sync завершён с {}";
inline constexpr std::string_view pass_succeeded = "📬 Reputation: {} создано (engine: {} suggested / {} manual)";
inline constexpr std::string_view critical_event = "reputation_critical_alerts_created";

// The passes' nouns; "критичная" stands for a notification.
inline constexpr text::RuNoun critical{"критичная", "критичных", "критичных"};
inline constexpr text::RuNoun unanswered_reviews{"неотвеченный отзыв", "неотвеченных отзыва", "неотвеченных отзывов"};
inline constexpr text::RuNoun answered_reviews{"отвеченный отзыв", "отвеченных отзыва", "отвеченных отзывов"};
inline constexpr text::RuNoun unanswered_questions{"неотвеченный вопрос", "неотвеченных вопроса",
                                                   "неотвеченных вопросов"};
inline constexpr text::RuNoun answered_questions{"отвеченный вопрос", "отвеченных вопроса", "отвеченных вопросов"};

// The four passes: before the download, its count, its failure.
inline constexpr std::string_view unanswered_reviews_loading = "📬 Загрузка неотвеченных отзывов…";
inline constexpr std::string_view unanswered_reviews_fetched = "📬 Получено {}";
inline constexpr std::string_view unanswered_reviews_failed = "📬 Не удалось загрузить неотвеченные отзывы: {}";
inline constexpr std::string_view answered_reviews_loading = "📬 Загрузка отвеченных отзывов за 30 дней…";
inline constexpr std::string_view answered_reviews_fetched = "📬 Получено {}";
inline constexpr std::string_view answered_reviews_failed = "📬 Не удалось загрузить отвеченные отзывы: {}";
inline constexpr std::string_view unanswered_questions_loading = "❓ Загрузка неотвеченных вопросов…";
inline constexpr std::string_view unanswered_questions_fetched = "❓ Получено {}";
inline constexpr std::string_view unanswered_questions_failed = "❓ Не удалось загрузить неотвеченные вопросы: {}";
inline constexpr std::string_view answered_questions_loading = "❓ Загрузка отвеченных вопросов за 30 дней…";
inline constexpr std::string_view answered_questions_fetched = "❓ Получено {}";
inline constexpr std::string_view answered_questions_failed = "❓ Не удалось загрузить отвеченные вопросы: {}";

// The fetches and store steps.
inline constexpr std::string_view paging_ceiling =
    "📬 {}: достигнут предел выдачи API ({} записей), более старые записи не загружены";
inline constexpr std::string_view raw_put_failed = "raw_store::put failed for {}: {}";
inline constexpr std::string_view upsert_failed = "upsert {} failed: {}";
// The records a store step leaves out, as the run counts them ("{} пропущено: 1").
inline constexpr std::string_view reviews_without_id = "отзывов без id";
inline constexpr std::string_view reviews_without_day = "отзывов без createdDate";
inline constexpr std::string_view questions_without_id = "вопросов без id";
inline constexpr std::string_view questions_without_day = "вопросов без createdDate";
// The records of a page that did not read, named one by one.
inline constexpr app::UnreadableRecords unreadable_reviews{"нечитаемых отзывов", "отзыв"};
inline constexpr app::UnreadableRecords unreadable_questions{"нечитаемых вопросов", "вопрос"};

// The rating step.
inline constexpr std::string_view rating_needs_service_token =
    "⭐ Рейтинг WB: для серверного значения нужен Сервисный токен. Используется локальный расчёт из отзывов.";
inline constexpr std::string_view rating_failed = "⭐ Не удалось получить рейтинг продавца: {}";
inline constexpr std::string_view rating_history_failed = "upsert wb_seller_rating_history failed: {}";

}  // namespace quillon::reputation::texts
