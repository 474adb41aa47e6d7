#pragma once
// The texts that the token's reading shares with the runs, byte for byte as the merchant knows them:
// the names of the data sets a run asks for (each reached through one category of the token,
// token_categories.h), the token's categories with the mend of each one missing, and the end of a
// run whose token was refused. The runs' other texts are in app/sync/texts.h. "{}" are fmt
// placeholders.

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace quillon::app::sync_texts {

// One of the texts below with its placeholders filled.
template <class... Args>
std::string format(std::string_view text, Args&&... args) {
  return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
}

// The data sets a run asks for.
inline constexpr std::string_view set_finance = "финансовый отчёт";
inline constexpr std::string_view set_orders = "заказы";
inline constexpr std::string_view set_funnel = "аналитика";
inline constexpr std::string_view set_stocks = "остатки";
inline constexpr std::string_view set_sizes = "остатки по размерам";
inline constexpr std::string_view set_campaign_stats = "рекламная статистика";
inline constexpr std::string_view set_ad_spend = "рекламные расходы";
inline constexpr std::string_view set_storage = "платное хранение";
inline constexpr std::string_view set_acceptance = "платная приёмка";
inline constexpr std::string_view set_geography = "география заказов";
inline constexpr std::string_view set_compliance = "штрафы и удержания";
inline constexpr std::string_view set_reputation = "отзывы и вопросы";
inline constexpr std::string_view set_pnl = "P&L";

// A token the marketplace refused as a whole ends the run.
inline constexpr std::string_view token_refused =
    "Wildberries отклонил токен — подключите кабинет заново на странице «Синхронизация»: {}";

// The token's categories, and what each one missing leaves out, with its mend.
inline constexpr std::string_view category_promotion = "Продвижение";
inline constexpr std::string_view category_finance = "Финансы";
inline constexpr std::string_view category_analytics = "Аналитика";
inline constexpr std::string_view category_statistics = "Статистика";
inline constexpr std::string_view category_feedbacks = "Вопросы и отзывы";
inline constexpr std::string_view promotion_missing =
    "Токен не даёт доступа к категории «Продвижение»: рекламная статистика не загружается. Создайте токен с этой "
    "категорией и подключите его заново.";
inline constexpr std::string_view finance_missing =
    "Токен не даёт доступа к категории «Финансы»: финансовый отчёт не загружается. Создайте токен с этой категорией "
    "и подключите его заново.";
inline constexpr std::string_view analytics_missing =
    "Токен не даёт доступа к категории «Аналитика»: аналитика и остатки не загружаются. Создайте токен с этой "
    "категорией и подключите его заново.";
inline constexpr std::string_view statistics_missing =
    "Токен не даёт доступа к категории «Статистика»: география заказов не загружается. Создайте токен с этой "
    "категорией и подключите его заново.";
inline constexpr std::string_view feedbacks_missing =
    "Токен не даёт доступа к категории «Вопросы и отзывы»: отзывы и вопросы не загружаются. Создайте токен с этой "
    "категорией и подключите его заново.";

}  // namespace quillon::app::sync_texts
