


/*
 * Fetches the stock by size and office for each known SKU from the WB API and replaces the stored
 * snapshot with the result. The SKUs are asked one at a time with pauses between them, and the
 * answers gather in memory while a raw copy of each goes to the raw store. The table is written
 * once, after the last SKU, so a cancel or a refused token leaves the earlier snapshot in place. A
 * single SKU's failure or a failed raw copy becomes a warning and the run goes on. Log lines sent
 * to the app follow each step, and the report collects the counts and warnings.
 */
#include "app/analytics/rows/row_mappers.h"
#include "app/db/storage_errors.h"
#include "app/events/log_lines.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/office_stock_sync.h"
#include "app/sync_contract/loss_texts.h"
#include "app/token/token.h"
#include "app/token/token_access.h"
#include "app/wb_client.h"
#include "core/json/record.h"
#include "core/json/writer.h"
#include "core/text/plural_ru.h"
#include "core/text/truncate.h"
#include "core/time/clock.h"
#include "market/wb/stocks/stocks_sizes_fetch.h"
#include "vault/raw_store/raw_store.h"
#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <utility>

namespace quillon::logistics {

const json::RecordTable& OfficeStockSyncReport::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OfficeStockSyncReport", {
      field<&OfficeStockSyncReport::skus_total>("skus_total"),
      field<&OfficeStockSyncReport::skus_synced>("skus_synced"),
      field<&OfficeStockSyncReport::skus_failed>("skus_failed"),
      field<&OfficeStockSyncReport::rows_inserted>("rows_inserted"),
      field<&OfficeStockSyncReport::raw_files_ok>("raw_files_ok"),
      field<&OfficeStockSyncReport::raw_files_failed>("raw_files_failed"),
      field<&OfficeStockSyncReport::cancelled>("cancelled"),
      field<&OfficeStockSyncReport::duration_ms>("duration_ms"),
      field<&OfficeStockSyncReport::warnings>("warnings"),
  }};
  return table;
}

namespace {

// Keeps to the limit named in the log line below, 3 requests in 20 seconds: requests at 0, 7 and
// 14 seconds fit, and the fourth comes at 21.
constexpr int pause_seconds = 7;
constexpr std::uint32_t period_days = 14;
constexpr text::RuNoun row_noun{"строка", "строки", "строк"};
constexpr std::size_t name_length = 40;
constexpr std::string_view stock_type = "wb";
constexpr std::int64_t application_seller = 1;
constexpr std::string_view seller_portal = "https://seller.wildberries.ru";

using Answers = std::map<std::int64_t, market::StocksSizesData>;

// Sends `text` as an error line and gives it back as the run's error.
std::unexpected<std::string> fail(const webview::AppHandle& app, std::string text) {
  app::emit_log_error(app, text);
  return std::unexpected(std::move(text));
}

std::string permission_text() {
  return fmt::format("❌ Токен WB не имеет scope «Аналитика». Откройте {} → Настройки → Доступ к API и создайте токен "
                     "с категорией «Аналитика».",
                     seller_portal);
}

// Describes the request whose answer is stored. The stock type, the period and `include_office`
// repeat what `fetch` sends, so a change there must be made here too.
std::string raw_parameters(std::int64_t nm_id, const LogisticsPeriod& period) {
  json::Writer writer;
  writer.begin_object();
  writer.key("nm_id");
  writer.integer(nm_id);
  writer.key("period_start");
  writer.string(period.from);
  writer.key("period_end");
  writer.string(period.to);
  writer.key("stock_type");
  writer.string(stock_type);
  writer.key("include_office");
  writer.boolean(true);
  writer.end_object();
  return std::move(writer).finish().value();
}

// The office entries of an answer and their summed stock.
std::pair<std::size_t, std::int64_t> office_totals(const market::StocksSizesData& data) {
  // Offices can stand directly in the answer or under each size, and both are counted: two direct
  // ones and two sizes with three offices each give 8 entries. The totals serve the log line only.
  std::size_t entries = data.offices.size();
  std::int64_t units = 0;
  for (const auto& office : data.offices) units += office.metrics.stockCount;
  for (const auto& size : data.sizes) {
    entries += size.offices.size();
    for (const auto& office : size.offices) units += office.metrics.stockCount;
  }
  return {entries, units};
}

// One run's state and steps.
class OfficeStockRun {
 public:
  // Holds references to its arguments, which must outlive the run. The start is taken from the
  // monotonic clock, so a change of the system time does not distort the duration.
  OfficeStockRun(db::Database& database, const std::filesystem::path& vault_root, const time::CancelFlag& cancel,
                 const webview::AppHandle& app)
      : database_(database), vault_root_(vault_root), cancel_(cancel), app_(app),
        started_(time::active_clock().monotonic_now()) {}

  std::expected<OfficeStockSyncReport, std::string> run();

 private:
  // False when the cancel flag was found set during the pause.
  bool pause_before(std::size_t position, std::size_t total);
  // The run's error when a refusal of the token ends it: more SKUs would fail the same way.
  std::optional<std::string> fetch(std::int64_t nm_id, const std::string& token,
                                   const market::WildberriesAdapter& adapter, app::TokenAccess& access);
  void keep_raw_copy(std::int64_t nm_id, const market::StocksSizesData& data);
  std::expected<OfficeStockSyncReport, std::string> write_rows();
  OfficeStockSyncReport cancelled_after(std::size_t handled);
  OfficeStockSyncReport finished();
  std::uint64_t elapsed_ms() const;

  db::Database& database_;
  const std::filesystem::path& vault_root_;
  const time::CancelFlag& cancel_;
  const webview::AppHandle& app_;
  time::MonotonicInstant started_;
  LogisticsPeriod period_;
  analytics::SkuNames names_;
  // Holds only the SKUs that answered, and its size becomes `skus_synced`.
  Answers answers_;
  app::LeftOutRecords left_out_;  // the sizes and offices that did not read
  OfficeStockSyncReport report_;
};

std::uint64_t OfficeStockRun::elapsed_ms() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time::active_clock().monotonic_now() - started_).count());
}

// Closes the report for a completed or cancelled run and returns a copy of it. Whatever the report
// should show, such as `rows_inserted` or `cancelled`, must be set before this call.
OfficeStockSyncReport OfficeStockRun::finished() {
  // The exchange empties `left_out_`, so its lines are told once. Each line is logged before it is
  // moved into the warnings.
  for (std::string& line : std::exchange(left_out_, {}).lines()) {
    app::emit_log_warning(app_, line);
    report_.warnings.push_back(std::move(line));
  }
  report_.skus_synced = answers_.size();
  report_.duration_ms = elapsed_ms();
  return report_;
}

std::expected<OfficeStockSyncReport, std::string> OfficeStockRun::run() {
  app::emit_log_info(app_, "🏪 Logistics V2: синхронизация остатков по складам начата");
  auto token = app::require_wb_token();
  if (!token) return fail(app_, std::move(token.error()));
  // The adapter gets the cancel flag as well, besides the checks made in the loop.
  auto adapter = create_wb_adapter(&cancel_);
  if (!adapter) return fail(app_, "Ошибка создания WB adapter: " + adapter.error());
  auto names = db::with_error_text(analytics::list_known_sku_names(database_), "Ошибка чтения known_skus: ");
  if (!names) return fail(app_, std::move(names.error()));
  names_ = std::move(*names);
  std::vector<std::int64_t> skus;
  for (const auto& [nm_id, name] : names_) skus.push_back(nm_id);
  // Asking in ascending order makes the sequence, and the positions shown in the log, independent
  // of how the name map is ordered.
  std::ranges::sort(skus);
  // An empty list ends the run as an error, before any request is made.
  if (skus.empty()) return fail(app_, "В БД нет известных SKU — сначала запустите основную синхронизацию (Sync вчера).");

  const std::size_t total = skus.size();
  report_.skus_total = total;
  // Whole minutes, counting one pause per SKU: 20 SKUs give 140 / 60, shown as 2. Short lists show
  // 0.
  app::emit_log_info(app_, fmt::format("📦 Найдено {} SKU в known_skus. Ожидаемое время: ~{} мин ({} сек × {} SKU из-за "
                                       "WB rate-limit ~3 req/20 сек)",
                                       total, total * pause_seconds / 60, pause_seconds, total));
  // Fixed once for the whole run, so a run that crosses midnight still asks for one period and
  // writes under one date.
  auto period = logistics_period(period_days, "period");
  if (!period) return fail(app_, std::move(period.error()));
  period_ = std::move(*period);
  app::emit_log_info(app_, fmt::format("📅 Период метрик: {} → {} (окно {})", period_.from, period_.to,
                                       text::count_ru(period_days, {"день", "дня", "дней"})));

  // One access object serves all the requests of the run, and `fetch` consults it when a request
  // fails.
  app::TokenAccess access{*adapter, *token};
  for (std::size_t i = 0; i < total; ++i) {
    // The flag is checked before the pause and during it; `i` is then the number of SKUs already
    // dealt with, whether they answered or failed.
    if (cancel_.is_set() || !pause_before(i, total)) return cancelled_after(i);
    const std::int64_t nm_id = skus[i];
    const auto name = names_.find(nm_id);
    app::emit_log_info(app_, fmt::format("🔍 [{}/{}] SKU {} «{}» — запрос /stocks-report/products/sizes…", i + 1, total,
                                         nm_id,
                                         name != names_.end() ? text::truncate_with_ellipsis(name->second, name_length)
                                                              : std::string("?")));
    // A text here means the token was refused. The answers gathered so far are dropped with the
    // run, and the table is not touched.
    if (auto refused = fetch(nm_id, *token, *adapter, access)) return fail(app_, std::move(*refused));
  }
  return write_rows();
}

bool OfficeStockRun::pause_before(std::size_t position, std::size_t total) {
  // Nothing was asked before the first SKU, so three SKUs cost two pauses, 14 seconds in all.
  if (position == 0) return true;
  app::emit_log_info(app_, fmt::format("⏳ Пауза {} сек (WB rate-limit) перед SKU {}/{}", pause_seconds, position + 1,
                                       total));
  // The pause is cut into one-second steps with a look at the flag before each, so a cancel need
  // not wait for the full pause to end.
  for (int second = 0; second < pause_seconds; ++second) {
    if (cancel_.is_set()) return false;
    time::active_clock().pause(std::chrono::seconds(1));
  }
  return true;
}

std::optional<std::string> OfficeStockRun::fetch(std::int64_t nm_id, const std::string& token,
                                                 const market::WildberriesAdapter& adapter, app::TokenAccess& access) {
  auto answer = market::fetch_stocks_sizes(adapter, token, nm_id, period_.from, period_.to, stock_type, true);
  if (!answer) {
    // The refusal is tested first because it ends the run; any other error counts against this SKU
    // alone and the loop goes on.
    if (auto refused = app::refusal_text(access, answer.error(), permission_text())) return refused;
    const std::string text = market::display_text(answer.error());
    ++report_.skus_failed;
    app::emit_log_warning(app_, fmt::format("⚠️ SKU {}: ошибка WB API (продолжаем): {}", nm_id, text));
    report_.warnings.push_back(fmt::format("SKU {}: ошибка WB API — {}", nm_id, text));
    return std::nullopt;
  }
  const auto [entries, units] = office_totals(answer->data);
  app::emit_log_success(app_,
                        fmt::format("   ✅ SKU {}: получено {}, всего ~{} шт в остатке", nm_id,
                                    text::count_ru(entries, {"office-запись", "office-записи", "office-записей"}), units));
  // Adds up the unreadable sizes and offices over all SKUs; they are told together when the report
  // is closed.
  const market::SizesLeftOut left_out = market::sizes_left_out(answer->data);
  left_out_.add(app::sync_texts::unreadable_sizes, left_out.sizes);
  left_out_.add(app::sync_texts::unreadable_offices, left_out.offices);
  // The copy must be written before the next line, which moves the data away.
  keep_raw_copy(nm_id, answer->data);
  answers_.insert_or_assign(nm_id, std::move(answer->data));
  return std::nullopt;
}

void OfficeStockRun::keep_raw_copy(std::int64_t nm_id, const market::StocksSizesData& data) {
  // The body and the parameters are prepared before the connection is taken, which shortens the
  // time it is held. It is taken anew for each SKU and is not held during the pauses.
  const std::string body = market::write_stocks_sizes_data(data);
  const std::string parameters = raw_parameters(nm_id, period_);
  // A refused lock counts as a refused copy, with the lock's text.
  std::optional<std::string> refusal;
  auto held = database_.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto stored = vault::raw_store::put(connection, vault_root_, "wb_stocks_offices", "v2", parameters,
                                        application_seller, body, "application/json");
    // The error of the store is carried out through `refusal` while the callback itself reports
    // success, so an error in `held` can only come from taking or using the connection.
    if (!stored) refusal = stored.error().message();
    return {};
  });
  if (!held) refusal = held.error().message;
  if (!refusal) {
    ++report_.raw_files_ok;
    return;
  }
  // The SKU's answer is still kept and its rows are still written; only the raw copy is missing,
  // and that alone turns the closing line into a warning.
  ++report_.raw_files_failed;
  app::emit_log_warning(app_, fmt::format("   ⚠️ SKU {}: raw_store::put fail (продолжаем) — {}", nm_id, *refusal));
  report_.warnings.push_back(fmt::format("SKU {}: raw_store::put fail (продолжаем) — {}", nm_id, *refusal));
}

std::expected<OfficeStockSyncReport, std::string> OfficeStockRun::write_rows() {
  // Without this check a run in which every SKU failed would replace the stored snapshot with
  // nothing. One answered SKU is enough to go on.
  if (answers_.empty()) {
    app::emit_log_warning(app_, "⛔ Ни один SKU не получен — предыдущий снапшот stocks_sizes_offices остался в силе.");
    return finished();
  }
  app::emit_log_info(app_, "🔄 Flatten sizes/offices в строки `stocks_sizes_offices`…");
  std::vector<analytics::StockSizeOfficeRow> rows;
  // SKUs that failed are not in `answers_`, so they bring no rows. The end of the period is used
  // as the date of each row and of the replacement.
  for (const auto& record : market::flatten_sizes_offices(answers_, {})) {
    rows.push_back(to_stock_office_row(record, names_, period_.to));
  }
  app::emit_log_info(app_, fmt::format("💾 Запись {} в stocks_sizes_offices (атомарный DELETE+INSERT)…",
                                       text::count_ru(rows.size(), row_noun)));
  auto written = db::with_error_text(analytics::replace_stocks_sizes_offices(database_, period_.to, rows),
                                     "Ошибка записи stocks_sizes_offices: ");
  // The raw copies stored earlier in the run remain even when this write fails.
  if (!written) return fail(app_, std::move(written.error()));
  report_.rows_inserted = *written;
  // Called after `rows_inserted` is set, since the closing line and the answer both read this
  // copy.
  OfficeStockSyncReport report = finished();
  // A run that lost a SKU or a raw copy does not close with a tick.
  const bool whole = report.skus_failed == 0 && report.raw_files_failed == 0;
  // Seconds are cut, not rounded: 1999 ms is shown as 1.
  const std::string finished_line =
      fmt::format("{} Sync остатков завершён: {} по {} SKU за {} сек. raw_blobs: {} ok / {} failed.", whole ? "✅" : "⚠️",
                  text::count_ru(report.rows_inserted, row_noun), report.skus_synced, report.duration_ms / 1000,
                  report.raw_files_ok, report.raw_files_failed);
  if (whole) {
    app::emit_log_success(app_, finished_line);
  } else {
    app::emit_log_warning(app_, finished_line);
  }
  if (report.skus_failed > 0) {
    app::emit_log_warning(app_, fmt::format("⚠️ {} SKU с ошибками — см. предыдущие warning'и или поле warnings в "
                                            "report'е.",
                                            report.skus_failed));
  }
  return report;
}

OfficeStockSyncReport OfficeStockRun::cancelled_after(std::size_t handled) {
  // `handled` includes failed SKUs while `skus_synced` does not: a cancel after five SKUs with one
  // failure logs 5 here and 4 in the closing line.
  const std::size_t total = report_.skus_total;
  app::emit_log_warning(app_, fmt::format("⛔ Прервано пользователем после {}/{} SKU", handled, total));
  report_.warnings.push_back(fmt::format("Прервано пользователем после {}/{} SKU.", handled, total));
  report_.cancelled = true;
  // The flag and the warning above are already in `report_`, so they reach the copy. The answers
  // in memory are never written, and the run returns a report, not an error.
  OfficeStockSyncReport report = finished();
  app::emit_log_warning(app_, fmt::format("⛔ Sync прерван. Синхронизировано {} из {} SKU за {} сек. Предыдущий снапшот "
                                          "stocks_sizes_offices остался в силе.",
                                          report.skus_synced, total, report.duration_ms / 1000));
  return report;
}

}  // namespace

analytics::StockSizeOfficeRow to_stock_office_row(const market::FlatSizeOfficeRecord& record,
                                                  const analytics::SkuNames& names, std::string_view date) {
  analytics::StockSizeOfficeRow row = analytics::map_size_office_row(record, date);
  // A SKU without a known name keeps the product name that the mapper gave the row.
  if (const auto name = names.find(record.nm_id); name != names.end()) row.product_name = name->second;
  return row;
}

std::expected<OfficeStockSyncReport, std::string> run_office_stock_sync(db::Database& database,
                                                                        const std::filesystem::path& vault_root,
                                                                        const time::CancelFlag& cancel,
                                                                        const webview::AppHandle& app) {
  // The run object lives for this one call, so no counts or answers pass from one sync to the
  // next.
  return OfficeStockRun(database, vault_root, cancel, app).run();
}

}  // namespace quillon::logistics
