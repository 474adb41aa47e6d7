/*
 * Brings supplies from the marketplace into the local supplies table, either as a paged list over
 * a window of days or as the details of one supply. The list run collects all pages in memory,
 * keeping a raw copy of each non-empty page on the way, and writes the table once at the end. Both
 * paths hold a CabinetWriteGuard throughout and send failed requests through refusal_text first,
 * so that a refused token gets its own text.
 */
#include "app/sync/supplies.h"

#include <array>
#include <chrono>
#include <vector>

#include "app/db/database.h"
#include "app/db/supplies.h"
#include "app/events/log_lines.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/state/cabinet_write_guard.h"
#include "app/sync/texts.h"
#include "app/sync_contract/left_out.h"
#include "app/sync_contract/raw_kinds.h"
#include "app/token/token.h"
#include "app/token/token_access.h"
#include "app/wb_client.h"
#include "core/console.h"
#include "core/text/truncate.h"
#include "core/time/clock.h"
#include "market/errors/marketplace_error.h"
#include "market/records/supplies/supply.h"
#include "market/records/supplies/supply_details.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

constexpr std::int64_t default_days_back = 90;
// Serves as the request's limit, the step of the offset and the measure of a full page; the three
// must stay equal, or pages would overlap, leave gaps or end the loop early.
constexpr std::int32_t page_limit = 1000;
// With pages of 1000 the last offset asked is 9000, so one run reads at most ten pages.
constexpr std::int32_t offset_limit = 10'000;
// Goes into both the request filter and the raw copy's params. The log line in sync_fbw_supplies
// spells out the same two numbers in its text, so change them together.
constexpr std::array<std::int32_t, 2> accepted_or_shipped{5, 6};
// Configuration values of the help texts.
constexpr std::string_view seller_portal_address = "https://seller.wildberries.ru";
constexpr std::string_view developer_company_page = "https://dev.wildberries.ru/company";

std::string scope_help_text() {
  return texts::format(
      "❌ Токен Wildberries не имеет разрешения на API «Поставки FBW».\n"
      "\n"
      "Что делать:\n"
      "1. Откройте {} → Настройки → Доступ к API\n"
      "2. Создайте новый токен (или отредактируйте текущий)\n"
      "3. В списке категорий отметьте «Поставки»\n"
      "4. Сохраните токен, скопируйте его и обновите на странице «Синхронизация» в этом приложении\n"
      "5. Повторите синхронизацию поставок\n"
      "\n"
      "Это делается один раз. Остальные API (аналитика/статистика/реклама) будут продолжать работать без изменений.",
      seller_portal_address);
}

std::string payment_text() {
  return texts::format("❌ WB API требует платёж. Проверьте баланс сервисов в личном кабинете Wildberries ({}).",
                       developer_company_page);
}

// Day texts as the filter sends them. till is UTC today, and from can be later than till when the
// caller gave a negative number of days.
struct Window {
  std::string from;
  std::string till;
};

// Counts back from UTC today: on 2024-05-14 the default of 90 days gives 2024-02-14 to 2024-05-14,
// and 0 gives today alone. A value that leads to no usable day is answered with the refusal text
// naming it.
std::expected<Window, std::string> window_of(std::optional<std::int64_t> days_back) {
  const std::int64_t days = days_back.value_or(default_days_back);
  const time::CalendarDay today = time::day_of(time::active_clock().now().utc);
  const auto refused = [&] { return std::unexpected(texts::format("Неверное значение daysBack: {}", days)); };
  std::optional<time::CalendarDay> from;
  if (days >= 0) {
    from = time::days_before(today, static_cast<std::uint64_t>(days));
  } else if (days > -3'000'000) {  // a window that starts in the future, within the calendar
    // For -3 the window starts three days from now. The bound tested before keeps the negation and
    // the sum from overflowing; it cuts off nothing the year test would have let through, as three
    // million days are over 8200 years.
    from = today + std::chrono::days{-days};
    // Day texts have four-digit years, so a later year is refused rather than formatted.
    if (std::chrono::year_month_day{*from}.year() > std::chrono::year{9999}) from.reset();
  }
  if (!from) return refused();
  return Window{time::format_day(*from), time::format_day(today)};
}

// The run's failure for a failed page, with its error line where the rule gives one.
std::string page_failure(const webview::AppHandle& app, app::TokenAccess& access,
                         const market::MarketplaceError& error) {
  // Asked before the payment test, so a refusal the rule recognises keeps its own text even if the
  // error also mentions 402.
  if (auto refused = app::refusal_text(access, error, scope_help_text())) {
    app::emit_log_error(app, *refused);
    return std::move(*refused);
  }
  const std::string text = market::display_text(error);
  // The payment case is recognised by the displayed text, so a change in how display_text words an
  // error can change which branch is taken.
  if (text.find("402") != std::string::npos || text.find("payment required") != std::string::npos) {
    std::string payment = payment_text();
    app::emit_log_error(app, payment);
    return payment;
  }
  // No error line is logged for this case; the failure travels in the returned text alone.
  return "Ошибка WB API /supplies: " + text;
}

// The two counters concern the raw copies only. supplies gathers the records of every fetched
// page, including pages whose raw copy failed.
struct Paging {
  std::uint32_t pages_saved = 0;
  std::uint32_t pages_failed = 0;
  json::RecordList<market::WBSupply> supplies;
};

// Asks for one page. The filter body is the same for all pages, and only the offset in the address
// moves. Failures of sending and of parsing come back as one error type, which page_failure then
// words.
std::expected<json::RecordList<market::WBSupply>, market::MarketplaceError> fetch_page(const market::BaseAdapter& client,
                                                                                      const std::string& token,
                                                                                      const std::string& body,
                                                                                      std::int32_t offset) {
  const std::string url = market::host_address(market::HostRole::supplies) +
                          texts::format("/api/v1/supplies?limit={}&offset={}", page_limit, offset);
  auto answer = market::send_for_text(client, market::HttpMethod::post, url, market::default_headers(token), body);
  if (!answer) {
    // This kind of error is passed on as a read error with the same client text, so page_failure
    // words it as a failed answer.
    if (answer.error().as<market::MarketplaceError::HttpClientBuildError>()) {
      console::err_line("❌ [supplies] Ошибка чтения ответа: " + market::client_error_text(answer.error()));
      return std::unexpected(market::MarketplaceError::ResponseReadError{market::client_error_text(answer.error())});
    }
    return std::unexpected(std::move(answer.error()));
  }
  auto page = market::read_wb_supplies(answer->text);
  if (!page) {
    const market::MarketplaceError failure = market::parse_failure(page.error());
    // Cuts the body to 500 characters so that a page of up to 1000 supplies does not flood the
    // console.
    console::err_line(texts::format("❌ [supplies] Ошибка парсинга: {} / body: {}", market::display_text(failure),
                                    text::truncate_chars(answer->text, 500)));
    return std::unexpected(failure);
  }
  return std::move(*page);
}

// Keeps a raw copy of one page and counts how that went. It returns nothing, because a failed copy
// must not stop the run: the page's supplies are still stored in the table.
void keep_page(const webview::AppHandle& app, app::AppState& state, const Window& window, std::int32_t offset,
               const std::vector<market::WBSupply>& page, Paging& paging) {
  // The offset is part of the params, which tells the pages of one window apart.
  const std::string params = app::wb_supplies.params(window.from, window.till, accepted_or_shipped, offset, page_limit);
  // Written anew from the parsed records, so the copy is not the answer's text byte for byte.
  const std::string body = market::write_wb_supplies(page);
  std::optional<std::string> failure;
  const auto held =
      state.db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
        const auto put = app::put_raw_answer(connection, state.vault_root, app::wb_supplies, params, body);
        // The put's error is carried out through failure, since the lambda can return only a
        // sqlite::Error. It still returns success here, so held alone does not tell whether the
        // copy was kept.
        if (!put) failure = put.error().message();
        return {};
      });
  if (!held) failure = held.error().message;
  if (failure) {
    ++paging.pages_failed;
    app::emit_log_warning(app,
                          texts::format("⚠️  raw_store::put fail wb_supplies offset={}: {}", offset, *failure));
  } else {
    ++paging.pages_saved;
  }
}

}  // namespace

std::expected<std::uint64_t, std::string> sync_fbw_supplies(const webview::AppHandle& app, app::AppState& state,
                                                            std::optional<std::int64_t> days_back) {
  // Held to the end of the run, across all page requests and the final upsert.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  app::emit_log_info(app, "🚚 Синхронизация поставок FBW...");
  const auto token = app::require_wb_token();
  if (!token) return std::unexpected(token.error());
  // The window is checked before the client is built or anything is asked.
  const auto window = window_of(days_back);
  if (!window) return std::unexpected(window.error());
  const auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(adapter.error());
  const market::SuppliesFilter filter{
      .dates = {{.from = window->from, .till = window->till, .type = "factDate"}},
      .statusIDs = {accepted_or_shipped.begin(), accepted_or_shipped.end()}};
  app::emit_log_info(app, texts::format("Фильтр: с {} по {} (factDate), статусы 5 (Принято) и 6 (Отгружено)",
                                        window->from, window->till));
  const std::string body = market::write_supplies_filter(filter);
  const market::BaseAdapter& client = adapter->client(market::HostRole::supplies);
  Paging paging;
  // Built once from the run's own adapter and token and used when a page fails, to judge whether
  // the token was refused.
  app::TokenAccess access{*adapter, *token};
  for (std::int32_t offset = 0;;) {
    auto page = fetch_page(client, *token, body, offset);
    // A failed page ends the whole run before the upsert, so supplies from earlier pages do not
    // reach the table, though their raw copies stay.
    if (!page) return std::unexpected(page_failure(app, access, page.error()));
    app::emit_log_info(app, texts::format("Страница offset={}: {}", offset, text::count_ru(page->size(), texts::supplies)));
    if (!page->empty()) keep_page(app, state, *window, offset, *page, paging);
    // Must be worked out before the next line moves the page away. A page of 400 is the last one;
    // a page of 1000 leads to another request, so exactly 1000 supplies cost a second, empty page,
    // which gets no raw copy.
    const bool full = page->element_count() >= static_cast<std::size_t>(page_limit);
    paging.supplies.append(std::move(*page));
    if (!full) break;
    offset += page_limit;
    // Reached after ten full pages, when offset becomes 10000. The run does not fail here: what
    // was gathered is still stored.
    if (offset >= offset_limit) {
      app::emit_log_info(
          app, "⚠️ Достигнут лимит 10 000 поставок, прерываем пагинацию");
      break;
    }
  }
  // The sum is 0 when no page held a supply, and then there is nothing to report about raw copies.
  if (paging.pages_saved + paging.pages_failed > 0) {
    app::emit_log_info(app, texts::format("📦 raw_store wb_supplies: {} сохранено, {}",
                                          text::count_ru(paging.pages_saved, texts::pages),
                                          text::count_ru(paging.pages_failed, texts::errors)));
  }
  app::LeftOutRecords left_out;
  left_out.add(texts::unreadable_supplies, paging.supplies.left_out);
  for (const std::string& line : left_out.lines()) app::emit_log_warning(app, line);
  std::vector<db::SupplyRow> rows;
  for (const auto& supply : paging.supplies) {
    // A supply that maps to no row is passed over, so the final count can be lower than the page
    // sizes logged above.
    if (auto row = raw::map_supply_row(supply)) rows.push_back(std::move(*row));
  }
  const auto written = db::upsert_supplies(*state.db, rows);
  if (!written) return std::unexpected("Ошибка upsert поставок: " + written.error().message);
  app::emit_log_success(app, texts::format("✅ Синхронизировано {}", text::count_ru(*written, texts::supplies)));
  return static_cast<std::uint64_t>(*written);
}

std::expected<std::uint64_t, std::string> sync_supplies(std::optional<std::int64_t> days_back, app::AppState& state,
                                                        const webview::AppHandle& app) {
  // Same run with the arguments in another order; it adds no checks of its own.
  return sync_fbw_supplies(app, state, days_back);
}

// Refreshes one supply by its id. It logs nothing to the application itself: every failure is told
// through the returned text.
std::expected<void, std::string> sync_supply_details(std::int64_t wb_supply_id, app::AppState& state) {
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  const auto token = app::lookup_wb_token();
  if (!token) return std::unexpected(app::describe_wb_token_missing(token.error(), "Токен Wildberries не найден"));
  const auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(adapter.error());
  const std::string url = market::host_address(market::HostRole::supplies) +
                          texts::format("/api/v1/supplies/{}?isPreorderID=false", wb_supply_id);
  const auto answer = market::send_for_text(adapter->client(market::HostRole::supplies), market::HttpMethod::get, url,
                                            market::default_headers(*token));
  // Folds a failed request and an unreadable answer into one result, so the refusal test and the
  // general text below are written once for both.
  const auto details = [&]() -> std::expected<market::WBSupplyDetails, market::MarketplaceError> {
    if (!answer) return std::unexpected(answer.error());
    auto read = market::read_wb_supply_details(answer->text);
    if (!read) return std::unexpected(market::parse_failure(read.error()));
    return std::move(*read);
  }();
  if (!details) {
    app::TokenAccess access{*adapter, *token};
    if (auto refused =
            app::refusal_text(access, details.error(), "Токен WB не имеет scope «Поставки» — обновите токен.")) {
      return std::unexpected(std::move(*refused));
    }
    return std::unexpected("Ошибка WB API: " + market::display_text(details.error()));
  }
  // The id comes from the caller, not from the answer, and the request says it is no preorder id,
  // so the preorder id stays empty. Absent names, notes and creation date become "" and an absent
  // quantity becomes 0, while the other dates and ids are handed over as they came.
  const db::SupplyRow row{.wb_supply_id = wb_supply_id,
                          .wb_preorder_id = std::nullopt,
                          .status_id = details->statusID,
                          .box_type_id = details->boxTypeID,
                          .create_date = details->createDate.value_or(""),
                          .supply_date = details->supplyDate,
                          .fact_date = details->factDate,
                          .updated_date = details->updatedDate,
                          .warehouse_id = details->warehouseID,
                          .warehouse_name = details->warehouseName.value_or(""),
                          .actual_warehouse_id = details->actualWarehouseID,
                          .actual_warehouse_name = details->actualWarehouseName.value_or(""),
                          .acceptance_cost = details->acceptanceCost,
                          .total_quantity = details->quantity.value_or(0),
                          .notes = details->rejectReason.value_or("")};
  // Uses the same upsert as the list run, with a list of one row.
  if (auto written = db::upsert_supplies(*state.db, std::vector<db::SupplyRow>{row}); !written) {
    return std::unexpected("Ошибка upsert: " + written.error().message);
  }
  return {};
}

}  // namespace quillon::sync
