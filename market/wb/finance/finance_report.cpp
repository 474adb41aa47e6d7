#include "market/wb/finance/finance_report.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/writer.h"
#include "market/errors/debug_form.h"
#include "market/http/status_text.h"
#include "market/records/finance/detail_report_item_v1.h"
#include "market/records/finance/v1_conversion.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"
#include "market/wb/parse_logs.h"

namespace quillon::market {
namespace {

constexpr std::size_t quoted_page_chars = 2000;
constexpr std::string_view missing_cursor = "нет rrdId в последней строке полной страницы";

// The state of one download.
struct Download {
  std::string url = host_address(HostRole::finance) + "/api/finance/v1/sales-reports/detailed";
  std::string from;
  std::string to;
  std::optional<std::string> period;
  std::int32_t limit = default_finance_page_limit;
  HeaderMap headers;
  std::int64_t cursor = 0;
};

std::string page_body(const Download& download) {
  json::Writer writer;
  writer.begin_object();
  writer.key("dateFrom");
  writer.string(download.from);
  writer.key("dateTo");
  writer.string(download.to);
  writer.key("limit");
  writer.integer(std::int64_t{download.limit});
  if (download.period) {
    writer.key("period");
    writer.string(*download.period);
  }
  writer.key("rrdId");
  writer.integer(download.cursor);
  writer.end_object();
  return std::move(writer).finish().value();
}

void print(std::string_view text) { console::out_line(fmt::format("📊 [sales-reports/detailed v1] {}", text)); }

// The next page, or none at the end of the data. The answer's text is released when it returns.
std::expected<std::optional<FinancePage>, MarketplaceError> fetch_page(const WildberriesAdapter& adapter,
                                                                       const Download& download) {
  print(fmt::format("Запрос: {} → {}, rrdId={}, period={}", download.from, download.to, download.cursor,
                    debug_optional(download.period)));
  auto answer = send_for_text(adapter.client(HostRole::finance), HttpMethod::post, download.url, download.headers,
                              page_body(download));
  if (!answer) return std::unexpected(std::move(answer.error()));
  print(fmt::format("Статус: {}, длина ответа: {} байт", status_text(answer->status), answer->text.size()));
  if (is_no_data(*answer)) {
    print("HTTP 204 / пустой ответ — конец данных");
    return std::nullopt;
  }
  auto page = read_finance_page(answer->text);
  if (!page) {
    return std::unexpected(logged_parse_failure("⚠️ [sales-reports/detailed v1] Ошибка парсинга: ", page.error(),
                                                ". Первые 2000 символов: ", answer->text, quoted_page_chars));
  }
  print(fmt::format("Получено {} строк (v1)", page->rows.size()));
  return std::move(*page);
}

}  // namespace

std::expected<FinancePage, json::ReadError> read_finance_page(std::string_view body) {
  auto rows = read_wb_detail_report_item_v1_list(body);
  if (!rows) return std::unexpected(std::move(rows.error()));
  FinancePage page;
  if (!rows->empty()) page.last_rrd_id = rows->back().rrdId;
  page.rows = v1_page_to_detail_report_items(std::move(*rows));
  return page;
}

std::expected<std::vector<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1(
    const WildberriesAdapter& adapter, std::string_view token, const FinanceReportV1Params& params) {
  Download download{
      .from = time::format_day(time::day_of(params.date_from)),
      .to = time::format_day(time::day_of(params.date_to)),
      .period = params.period,
      .limit = params.limit.value_or(default_finance_page_limit),
      .headers = default_headers(token),
  };
  std::vector<WBDetailReportItem> collected;
  for (;;) {
    auto page = fetch_page(adapter, download);
    if (!page) return std::unexpected(std::move(page.error()));
    if (!*page) break;
    FinancePage& got = **page;
    // An empty page ends the data whatever the limit, so that the download never loops.
    const std::size_t count = got.rows.size();
    const bool full = count > 0 && count >= static_cast<std::size_t>(std::max(download.limit, 0));
    if (!full) {
      std::ranges::move(got.rows, std::back_inserter(collected));
      break;
    }
    // A full page without a cursor would ask for the report from its start again, for ever.
    if (!got.last_rrd_id) {
      console::out_line(fmt::format("⚠️ [sales-reports/detailed v1] {} — загрузка прервана", missing_cursor));
      return std::unexpected(MarketplaceError::ApiContract{std::string{missing_cursor}});
    }
    download.cursor = *got.last_rrd_id;
    std::ranges::move(got.rows, std::back_inserter(collected));
  }
  print(fmt::format("Итого: {} строк за период {} — {}", collected.size(), download.from, download.to));
  return collected;
}

std::expected<std::vector<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1_page(
    const WildberriesAdapter& adapter, std::string_view token, time::CalendarDay first, time::CalendarDay last,
    ReportPeriod period) {
  using namespace std::chrono_literals;
  const FinanceReportV1Params params{
      .period = std::string{report_period_text(period)},
      .limit = default_finance_page_limit,
      .date_from = time::UtcInstant{first},
      .date_to = time::UtcInstant{last} + 23h + 59min + 59s,
  };
  return fetch_finance_report_v1(adapter, token, params);
}

}  // namespace quillon::market
