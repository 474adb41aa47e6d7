/*
 * Pages through the detailed finance report with one POST per page and pushes the converted rows
 * into a sink. The loop in stream_finance_report_v1 asks for a page at the current cursor, hands
 * its rows on and moves the cursor to the page's last rrdId, until a page is short or no data
 * comes back. The collecting functions run the same loop with a sink that keeps everything. Each
 * page reaches the sink before the next is requested, so after a later failure a streaming caller
 * already has the earlier rows, while a collecting caller gets only the error.
 */
#include "market/wb/finance/finance_report.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/writer.h"
#include "core/text/plural_ru.h"
#include "market/errors/debug_form.h"
#include "market/http/status_text.h"
#include "market/wb/answer_text.h"
#include "market/wb/finance/finance_page_reader.h"
#include "market/wb/hosts.h"
#include "market/wb/parse_logs.h"

namespace quillon::market {
namespace {

// Caps how much of an unreadable body the parse failure quotes. The message in read_page spells
// out the same 2000, so the two have to change together.
constexpr std::size_t quoted_page_chars = 2000;
constexpr std::string_view missing_cursor = "нет rrdId в последней строке полной страницы";

// The state of one download.
struct Download {
  // Resolved when the download is set up, so all its pages go to the same host.
  std::string url = host_address(HostRole::finance) + "/api/finance/v1/sales-reports/detailed";
  std::string from;
  std::string to;
  std::optional<std::string> period;
  std::int32_t limit = default_finance_page_limit;
  HeaderMap headers;
  // The only field that changes between pages: 0 for the first request, then the rrdId of the last
  // row of the full page before.
  std::int64_t cursor = 0;
};

// The period key is left out altogether when no period is set, instead of being sent empty.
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

// One answer whose page was checked whole: its text and what the check learnt.
struct CheckedAnswer {
  std::string text;
  CheckedFinancePage page;
};

// The page of an answer, or none at the end of the data.
std::expected<std::optional<CheckedAnswer>, MarketplaceError> read_page(AnswerText&& answer) {
  print(fmt::format("Статус: {}, длина ответа: {}", status_text(answer.status),
                    text::count_ru(answer.text.size(), {"байт", "байта", "байт"})));
  // Tested before the check, because an answer without data has no array to read and is a normal
  // end, not a parse failure.
  if (is_no_data(answer)) {
    print("HTTP 204 / пустой ответ — конец данных");
    return std::nullopt;
  }
  auto page = check_finance_page(answer.text);
  if (!page) {
    return std::unexpected(logged_parse_failure("⚠️ [sales-reports/detailed v1] Ошибка парсинга: ", page.error(),
                                                ". Первые 2000 символов: ", answer.text, quoted_page_chars));
  }
  print(fmt::format("Получено {} (v1)", text::count_ru(page->rows, {"строка", "строки", "строк"})));
  // Rows that do not read are reported but do not fail the page; they travel on in `left_out`.
  if (!page->left_out.empty()) {
    print(fmt::format("Пропущено {}, которые не читаются",
                      text::count_ru(page->left_out.size(), {"строка", "строки", "строк"})));
  }
  // The text goes along with the result of the check, since hand_on reads the rows from it a
  // second time.
  return CheckedAnswer{std::move(answer.text), std::move(*page)};
}

// The next page, or none at the end of the data.
std::expected<std::optional<CheckedAnswer>, MarketplaceError> fetch_page(const WildberriesAdapter& adapter,
                                                                         const Download& download) {
  print(fmt::format("Запрос: {} → {}, rrdId={}, period={}", download.from, download.to, download.cursor,
                    debug_optional(download.period)));
  return adapter.client(HostRole::finance)
      .send_and_read(http_request(HttpMethod::post, download.url, download.headers, page_body(download)),
                     reading_text(read_page));
}

// Hands a checked page's rows on, a batch at a time, after the rows it left out.
void hand_on(const CheckedAnswer& answer, FinanceRowSink& sink) {
  if (!answer.page.left_out.empty()) sink.leave_out(answer.page.left_out);
  // A page whose rows were all left out ends here, which keeps the sink's rule that a page it is
  // told of has at least one row.
  if (answer.page.rows == 0) return;
  sink.begin_page(answer.page.rows);
  read_checked_finance_page(answer.text, finance_batch_rows,
                            [&](std::span<const WBDetailReportItem> rows) { sink.take(rows); });
}

// Keeps every row of a download, and the rows it left out.
class CollectedRows final : public FinanceRowSink {
 public:
  void leave_out(std::span<const json::LeftOutElement> rows) override {
    rows_.left_out.insert(rows_.left_out.end(), rows.begin(), rows.end());
  }
  // Makes room for the whole page at once: 100000 rows arrive in 100 batches of 1000, which would
  // otherwise grow the list again and again.
  void begin_page(std::size_t rows) override { rows_.reserve(rows_.size() + rows); }
  void take(std::span<const WBDetailReportItem> rows) override { rows_.insert(rows_.end(), rows.begin(), rows.end()); }
  json::RecordList<WBDetailReportItem> take_rows() { return std::move(rows_); }

 private:
  json::RecordList<WBDetailReportItem> rows_;
};

// The days `first` .. `last` whole, with the period's text and full-size pages.
FinanceReportV1Params finance_days_params(time::CalendarDay first, time::CalendarDay last, ReportPeriod period) {
  using namespace std::chrono_literals;
  // The stream turns both instants back into calendar dates, so the time added to `last` stays
  // within that day and never reaches the request.
  return {
      .period = std::string{report_period_text(period)},
      .limit = default_finance_page_limit,
      .date_from = time::UtcInstant{first},
      .date_to = time::UtcInstant{last} + 23h + 59min + 59s,
  };
}

}  // namespace

std::expected<std::size_t, MarketplaceError> stream_finance_report_v1(const WildberriesAdapter& adapter,
                                                                      std::string_view token,
                                                                      const FinanceReportV1Params& params,
                                                                      FinanceRowSink& sink) {
  Download download{
      .from = time::format_day(time::day_of(params.date_from)),
      .to = time::format_day(time::day_of(params.date_to)),
      .period = params.period,
      .limit = params.limit.value_or(default_finance_page_limit),
      .headers = default_headers(token),
  };
  std::size_t handed_on = 0;
  for (;;) {
    auto answer = fetch_page(adapter, download);
    if (!answer) return std::unexpected(std::move(answer.error()));
    // The answer has two layers: the outer one holds a failure, the inner one is empty at the end
    // of the data.
    if (!*answer) break;
    // Left-out rows count towards the page size. With a limit of 100000, a page of 99990 read and
    // 10 left-out rows is full; counting only the read ones would end the download early. A limit
    // of zero or less makes every page that holds a row count as full.
    const CheckedFinancePage& page = (*answer)->page;
    // An empty page ends the data whatever the limit, so that the download never loops.
    const bool full = page.elements() > 0 && page.elements() >= static_cast<std::size_t>(std::max(download.limit, 0));
    // A full page without a cursor would ask for the report from its start again, for ever.
    if (full && !page.last_rrd_id) {
      // Returns before hand_on, so the sink gets none of this page's rows, though it has those of
      // the earlier pages.
      console::out_line(fmt::format("⚠️ [sales-reports/detailed v1] {} — загрузка прервана", missing_cursor));
      return std::unexpected(MarketplaceError::ApiContract{std::string{missing_cursor}});
    }
    hand_on(**answer, sink);
    // Counts only the rows that read, so the total can be lower than the number of rows in the
    // pages.
    handed_on += page.rows;
    if (!full) break;
    // Holds a value here: a page that is not full has left the loop, and a full one without an
    // rrdId has returned.
    download.cursor = *page.last_rrd_id;
  }
  print(fmt::format("Итого: {} за период {} — {}", text::count_ru(handed_on, {"строка", "строки", "строк"}), download.from, download.to));
  return handed_on;
}

std::expected<json::RecordList<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1(
    const WildberriesAdapter& adapter, std::string_view token, const FinanceReportV1Params& params) {
  CollectedRows collected;
  auto streamed = stream_finance_report_v1(adapter, token, params, collected);
  // The pages collected so far are dropped with `collected`. A failed chunk thus leaves no rows
  // behind, and the chunked download can ask for its days again without getting rows twice.
  if (!streamed) return std::unexpected(std::move(streamed.error()));
  return collected.take_rows();
}

std::expected<json::RecordList<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1_page(
    const WildberriesAdapter& adapter, std::string_view token, time::CalendarDay first, time::CalendarDay last,
    ReportPeriod period) {
  return fetch_finance_report_v1(adapter, token, finance_days_params(first, last, period));
}

std::expected<std::size_t, MarketplaceError> stream_finance_report_v1_page(const WildberriesAdapter& adapter,
                                                                           std::string_view token,
                                                                           time::CalendarDay first,
                                                                           time::CalendarDay last, ReportPeriod period,
                                                                           FinanceRowSink& sink) {
  // Rows taken before a failure stay with the sink, so asking for the same days again can hand it
  // the same rows a second time.
  return stream_finance_report_v1(adapter, token, finance_days_params(first, last, period), sink);
}

}  // namespace quillon::market
