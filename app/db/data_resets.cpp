#include "app/db/data_resets.h"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "app/db/run_statement.h"
#include "app/db/schema/row_counts_tables.h"
#include "app/db/schema/table_columns.h"
#include "app/db/seeds/ledger_seeds.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"

namespace quillon::db {

namespace {

// The tables a synchronisation fills, in the order they are emptied (the report's lines before the
// orders, whose deletion would otherwise clear the kept district of each of their charges).
constexpr std::array<std::string_view, 11> marketplace_tables = {
    "normalized_metrics", "orders",   "financial_reports", "orders_geo", "campaign_stats", "stocks_products",
    "stocks_sizes_offices", "analytics", "supplies", "known_skus",        "sync_log",
};

// The user's own data of a cabinet, children before parents.
constexpr std::array<std::string_view, 11> cabinet_user_tables = {
    "event_skus",        "event_campaigns",    "chart_events",   "dds_fund_allocations",
    "dds_transactions",  "dds_mapping_rules",  "dds_counterparties", "dds_categories",
    "dds_accounts",      "plan_values",        "product_attributes",
};

// The cabinet's tables of later migrations, children before parents. The queued answers go too, so
// that none of the old cabinet is ever sent with the next one's token.
constexpr std::array<std::string_view, 17> cabinet_migrated_tables = {
    "wb_promotion_uploads", "wb_promotion_products",     "wb_promotions",
    "wb_penalties",         "wb_warehouse_measurements", "wb_deductions",
    "wb_goods_labeling",    "wb_antifraud_orders",       "notifications",
    "wb_reviews",           "wb_questions",              "wb_seller_rating_history",
    "response_queue",       "response_audit",            "localization_index_history",
    "wb_warehouse_speed_snapshot", "wb_warehouse_speed_refresh",
};

// The sums kept of the metric rows (schema/metric_sums_tables.h) and the report's kept sales
// (schema/report_sales_tables.h), emptied with them; a file reopened after the import of an earlier
// version's archive has none until the next open.
constexpr std::array<std::string_view, 6> kept_sums_tables = {
    "metric_day_sums",     "metric_month_sums", "weighted_day_sums",
    "weighted_month_sums", "report_sales_days", "report_sales_owed_days"};

std::expected<void, sqlite::Error> empty_table(sqlite::Connection& connection, std::string_view table) {
  return schema::empty_counted_table(connection, table);
}

std::expected<void, sqlite::Error> empty_present_tables(sqlite::Connection& connection,
                                                        std::span<const std::string_view> tables) {
  for (std::string_view table : tables) {
    auto present = schema::has_table(connection, table);
    if (!present) return std::unexpected(present.error());
    if (!*present) continue;
    if (auto emptied = empty_table(connection, table); !emptied) return emptied;
  }
  return {};
}

std::expected<void, sqlite::Error> empty_cabinet_tables(sqlite::Connection& connection) {
  for (const auto& tables : {std::span<const std::string_view>(marketplace_tables),
                             std::span<const std::string_view>(cabinet_user_tables)}) {
    for (std::string_view table : tables) {
      if (auto emptied = empty_table(connection, table); !emptied) return emptied;
    }
  }
  if (auto emptied = empty_present_tables(connection, kept_sums_tables); !emptied) return emptied;
  return empty_present_tables(connection, cabinet_migrated_tables);
}

std::expected<std::int64_t, sqlite::Error> delete_all(Database& database, std::string_view sql) {
  return database.with_connection([&](sqlite::Connection& connection) { return connection.execute(sql); });
}

// A dated sync-log row as the span deletion reads it, to put back its parts outside the span.
struct LoggedRun {
  std::string started_at;
  std::optional<std::string> finished_at;
  std::string status;
  std::string message;
  std::string date_from;
  std::string date_to;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"LoggedRun",
                                         {
                                             field<&LoggedRun::started_at>("started_at"),
                                             field<&LoggedRun::finished_at>("finished_at", optional),
                                             field<&LoggedRun::status>("status"),
                                             field<&LoggedRun::message>("message"),
                                             field<&LoggedRun::date_from>("date_from"),
                                             field<&LoggedRun::date_to>("date_to"),
                                         }};
    return table;
  }
};

// The tables a span deletion reaches, each with the expression of its row's day, in the order they
// are deleted. A finance row's `rr_dt` may carry a time: the whole last day goes.
struct DatedTable {
  std::string_view table;
  std::string_view day;
};
constexpr std::array<DatedTable, 8> dated_tables = {{
    {"normalized_metrics", "date"},
    {"orders", "date"},
    {"financial_reports", "substr(rr_dt, 1, 10)"},
    {"campaign_stats", "date"},
    {"stocks_products", "date"},
    {"stocks_sizes_offices", "date"},
    {"analytics", "date"},
    {"plan_values", "date"},
}};

constexpr std::string_view overlap_condition =
    "date_from IS NOT NULL AND date_to IS NOT NULL AND date_from <= ?2 AND date_to >= ?1";

std::expected<void, sqlite::Error> delete_dated_rows(sqlite::Connection& connection, std::string_view date_from,
                                                     std::string_view date_to) {
  for (const auto& [table, day] : dated_tables) {
    if (auto deleted = run_statement(connection, fmt::format("DELETE FROM {0} WHERE {1} >= ?1 AND {1} <= ?2", table, day),
                                     {date_from, date_to});
        !deleted) {
      return deleted;
    }
  }
  return {};
}

std::expected<void, sqlite::Error> log_remainder(sqlite::Connection& connection, const LoggedRun& run,
                                                 time::CalendarDay first, time::CalendarDay last) {
  return run_statement(connection,
                       "INSERT INTO sync_log (started_at, finished_at, status, message, date_from, date_to) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {run.started_at, run.finished_at, run.status, run.message, time::format_day(first),
                        time::format_day(last)});
}

// Replaces each logged run that overlaps the span by its parts before and after it (the left one
// first); a run whose own dates are not days is dropped. A single day's run that noted what its
// passes owe or had stays where it is, in the order that settles them, and only stops covering its
// day: the span's rows go, what the passes still owe does not, and the next run of the day runs
// them.
std::expected<void, sqlite::Error> cut_span_out_of_log(sqlite::Connection& connection, time::CalendarDay span_from,
                                                       time::CalendarDay span_to, std::string_view date_from,
                                                       std::string_view date_to) {
  if (auto kept = run_statement(connection,
                                fmt::format("UPDATE sync_log SET date_to = NULL WHERE {} AND passes <> '' "
                                            "AND date_from = date_to",
                                            overlap_condition),
                                {date_from, date_to});
      !kept) {
    return kept;
  }
  auto runs = connection.query_rows(
      fmt::format("SELECT started_at, finished_at, status, message, date_from, date_to FROM sync_log WHERE {}",
                  overlap_condition),
      {date_from, date_to}, sqlite::read_record<LoggedRun>);
  if (!runs) return std::unexpected(runs.error());
  if (auto deleted = run_statement(connection, fmt::format("DELETE FROM sync_log WHERE {}", overlap_condition),
                                   {date_from, date_to});
      !deleted) {
    return deleted;
  }
  for (const LoggedRun& run : *runs) {
    const auto run_from = time::parse_day(run.date_from);
    const auto run_to = time::parse_day(run.date_to);
    if (!run_from || !run_to) continue;
    if (*run_from < span_from) {
      if (auto kept = log_remainder(connection, run, *run_from, span_from - std::chrono::days{1}); !kept) return kept;
    }
    if (*run_to > span_to) {
      if (auto kept = log_remainder(connection, run, span_to + std::chrono::days{1}, *run_to); !kept) return kept;
    }
  }
  return {};
}

std::string bad_date(std::string_view text) { return fmt::format("Неверная дата: {} (ожидается ГГГГ-ММ-ДД)", text); }

}  // namespace

std::expected<std::int64_t, sqlite::Error> clear_plan_values(Database& database) {
  return delete_all(database, "DELETE FROM plan_values");
}

std::expected<std::int64_t, sqlite::Error> clear_product_attributes(sqlite::Connection& connection) {
  return connection.execute("DELETE FROM product_attributes");
}

std::expected<void, sqlite::Error> wipe_cabinet_tables(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto emptied = empty_cabinet_tables(connection); !emptied) return emptied;
    // The ledger starts again as in a new vault: no operation can be kept or imported without an
    // account.
    if (auto accounts = seeds::seed_accounts(connection); !accounts) return accounts;
    if (auto categories = seeds::seed_categories(connection); !categories) return categories;
    return transaction->commit();
  });
}

std::expected<std::int64_t, sqlite::Error> clear_dds_data(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) { return clear_dds_data(connection); });
}

std::expected<std::int64_t, sqlite::Error> clear_dds_data(sqlite::Connection& connection) {
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(transaction.error());
  if (auto allocations = run_statement(connection, "DELETE FROM dds_fund_allocations"); !allocations) {
    return std::unexpected(allocations.error());
  }
  auto deleted = connection.execute("DELETE FROM dds_transactions");
  if (!deleted) return deleted;
  if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
  return deleted;
}

std::expected<void, std::string> delete_data_between(Database& database, std::string_view date_from,
                                                     std::string_view date_to, const SpanStep& after_rows) {
  // The dates are checked before anything is deleted: a span that is not two days would delete the
  // overlapping log rows and could put none of their parts back.
  const auto span_from = time::parse_day(date_from);
  if (!span_from) return std::unexpected(bad_date(date_from));
  const auto span_to = time::parse_day(date_to);
  if (!span_to) return std::unexpected(bad_date(date_to));
  // A reversed span matches no dated row but overlaps log rows, whose cut pieces would then overlap.
  if (*span_from > *span_to) return std::unexpected(std::string("Дата начала не может быть позже даты окончания"));
  auto deleted = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto rows = delete_dated_rows(connection, date_from, date_to); !rows) return rows;
    if (after_rows) {
      if (auto followed = after_rows(connection, date_from, date_to); !followed) return followed;
    }
    if (auto log = cut_span_out_of_log(connection, *span_from, *span_to, date_from, date_to); !log) return log;
    return transaction->commit();
  });
  if (!deleted) return std::unexpected(std::move(deleted.error().message));
  return {};
}

}  // namespace quillon::db
