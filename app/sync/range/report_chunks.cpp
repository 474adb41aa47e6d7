/*
 * Runs three cost reports through one loop driven by the `reports` table, whose entries hold the
 * chunk length, the pause, the texts and a fetch function made from fetch_summed. Each chunk's
 * lines are summed, turned into metric rows and written before the next request, so a later
 * failure or cancel does not hold back what came earlier. The run's losses decide whether a report
 * may start or go on, and the cancel flag is shared with the pauses.
 */
#include "app/sync/range/report_chunks.h"

#include <chrono>
#include <string>
#include <utility>

#include "app/analytics/store/normalized_metrics.h"
#include "app/events/log_lines.h"
#include "app/sync/texts.h"
#include "core/time/clock.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/advert/ad_spend_fetch.h"
#include "market/wb/report_tasks.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;
using namespace std::chrono_literals;

struct ChunkRows {
  // Lines read, before summing: three lines of one day and product count as 3 here but share one
  // sum.
  std::size_t lines = 0;
  std::vector<market::NormalizedMetricRow> rows;
  std::vector<json::LeftOutElement> left_out;  // the lines that did not read
};

using FetchChunk = std::expected<ChunkRows, market::MarketplaceError> (*)(const RangeRun&, const std::string& first,
                                                                         const std::string& last);

// One report of the chunk loop. The spend report counts money: its chunk and closing lines show
// sums instead of row counts.
struct ChunkReport {
  std::string_view set;  // what a failed chunk loses
  // Both ends count: 8 means the first day and the seven after it.
  std::int64_t chunk_days;
  std::chrono::seconds pause;
  bool counts_money;
  std::string_view opening;
  std::string_view cancelled;
  std::string_view failed;
  std::string_view write_failed;
  std::string_view chunk_line;
  std::string_view closing;
  FetchChunk fetch;
  app::UnreadableRecords unreadable;
};

template <class Line>
ChunkRows summed(json::RecordList<Line>& lines, std::vector<market::NormalizedMetricRow> (*rows_of)(const std::vector<Line>&)) {
  // The initialisers run in the order written, so the lines are counted and summed before their
  // left-out list is moved away.
  return ChunkRows{.lines = lines.size(), .rows = rows_of(lines), .left_out = std::move(lines.left_out)};
}

// The fetch and row functions are template arguments because FetchChunk is a plain function
// pointer and can carry no state; each instantiation is a function of its own that fits the table.
template <class Line, auto fetch_lines, auto rows_of>
std::expected<ChunkRows, market::MarketplaceError> fetch_summed(const RangeRun& run, const std::string& first,
                                                                const std::string& last) {
  auto lines = fetch_lines(run.adapter, run.token, first, last);
  if (!lines) return std::unexpected(std::move(lines.error()));
  return summed<Line>(*lines, rows_of);
}

// Entries are filled by position, and most of the texts share one type, so two swapped texts would
// still compile. The order of the entries is the order in which the reports run.
const ChunkReport reports[] = {
    {texts::set_storage, 8, 5s, false, texts::storage_opening, texts::storage_cancelled, texts::storage_failed,
     texts::storage_write_failed, texts::storage_chunk, texts::storage_closing,
     &fetch_summed<market::WBPaidStorageItem, &market::fetch_paid_storage_report, &storage_rows>,
     texts::unreadable_storage},
    {texts::set_acceptance, 31, 5s, false, texts::acceptance_opening, texts::acceptance_cancelled, texts::acceptance_failed,
     texts::acceptance_write_failed, texts::acceptance_chunk, texts::acceptance_closing,
     &fetch_summed<market::WBAcceptanceItem, &market::fetch_acceptance_report, &acceptance_rows>,
     texts::unreadable_acceptance},
    {texts::set_ad_spend, 31, 2s, true, texts::spend_opening, texts::spend_cancelled, texts::spend_failed, texts::spend_write_failed,
     texts::spend_chunk, texts::spend_closing, &fetch_summed<market::WBAdSpendItem, &market::fetch_ad_spend, &spend_rows>,
     texts::unreadable_spend},
};

double sum_of(const std::vector<market::NormalizedMetricRow>& rows) {
  double sum = 0;
  for (const auto& row : rows) sum += row.value;
  return sum;
}

void run_report(RangeRun& run, const ChunkReport& report) {
  if (!run.losses.may_ask(report.set)) return;
  const auto chunks = plan_chunks(run.range, report.chunk_days);
  // The difference leaves out one end: 1 May to 20 May is 19 days apart but covers 20.
  const auto day_count = (run.range.last - run.range.first).count() + 1;
  app::emit_log_package(run.app, texts::format(report.opening, text::count_ru(day_count, texts::days),
                                                text::count_ru(chunks.size(), texts::chunks),
                                                text::count_ru(report.chunk_days, texts::days_dative)));
  std::size_t total_rows = 0;
  double total_sum = 0;
  for (std::size_t index = 0; index < chunks.size(); ++index) {
    // Leaves the loop instead of the function, so the closing line still reports the chunks that
    // came in before the cancel.
    if (run.cancelled()) {
      app::emit_log_warning(run.app, report.cancelled);
      break;
    }
    const std::string first = time::format_day(chunks[index].first);
    const std::string last = time::format_day(chunks[index].last);
    auto chunk = report.fetch(run, first, last);
    if (!chunk) {
      app::emit_log_warning(run.app, texts::format(report.failed, first, last, market::display_text(chunk.error())));
      run.losses.lose(report.set, chunks[index], chunk.error());
      // Every further request would be refused as well.
      if (!run.losses.may_ask(report.set)) return;
    } else {
      // Counted before the write: a chunk that came back but could not be stored still shows that
      // the run fetched something, while its loss is recorded below.
      ++run.chunks_fetched;
      run.losses.note_answered(report.set);
      run.losses.left_out().add(report.unreadable, chunk->left_out);
      total_rows += chunk->rows.size();
      const double chunk_sum = sum_of(chunk->rows);
      total_sum += chunk_sum;
      if (auto written = analytics::insert_normalized_metric(run.database(), chunk->rows); !written) {
        app::emit_log_warning(run.app, texts::format(report.write_failed, first, last, written.error().message));
        run.losses.lose(report.set, chunks[index], written.error().message);
      }
      app::emit_log_info(run.app,
                         report.counts_money
                             ? texts::format(report.chunk_line, first, last, text::count_ru(chunk->lines, texts::records),
                                             chunk_sum)
                             : texts::format(report.chunk_line, first, last, text::count_ru(chunk->lines, texts::rows),
                                             text::count_ru(chunk->rows.size(), texts::records)));
    }
    // Also waits after a failed chunk, but not after the last one. The result of the pause can be
    // dropped because the top of the loop reads the cancel flag again.
    if (index + 1 < chunks.size()) (void)time::active_clock().pause(report.pause, *run.state.sync_cancel);
  }
  // Spend is summed per day alone, so its number of rows is worded as days.
  app::emit_log_success(run.app, report.counts_money
                                      ? texts::format(report.closing, total_sum, text::count_ru(total_rows, texts::days))
                                      : texts::format(report.closing, text::count_ru(total_rows, texts::records)));
}

}  // namespace

// Chunks follow each other without gap or overlap, and the last one is cut at the end of the
// range: 1 May to 20 May by 8 gives 1–8, 9–16 and 17–20. `chunk_days` must be at least 1, as with
// 0 `first` would never advance. A range whose last day is before its first gives no chunks.
std::vector<app::DaySpan> plan_chunks(app::DaySpan range, std::int64_t chunk_days) {
  std::vector<app::DaySpan> chunks;
  for (time::CalendarDay first = range.first; first <= range.last;) {
    const time::CalendarDay last = std::min(range.last, first + std::chrono::days{chunk_days - 1});
    chunks.push_back({first, last});
    first = last + std::chrono::days{1};
  }
  return chunks;
}

analytics::AmountByDayAndSku storage_sums(const std::vector<market::WBPaidStorageItem>& lines) {
  analytics::AmountByDayAndSku sums;
  for (const auto& line : lines) {
    // A missing product becomes 0 and so fails the same test as an invalid one.
    const std::int64_t nm_id = line.nmId.value_or(0);
    const std::string day = line.date.value_or("");
    if (nm_id < 1 || day.empty()) continue;
    // Lines of the same day and product add up: 0.5 × 12 and 0.5 × 8 give 10. A line missing its
    // price or volume adds 0 but still creates the entry.
    sums[{day, nm_id}] += line.warehousePrice.value_or(0) * line.volume.value_or(0);
  }
  return sums;
}

analytics::AmountByDayAndSku acceptance_sums(const std::vector<market::WBAcceptanceItem>& lines) {
  analytics::AmountByDayAndSku sums;
  for (const auto& line : lines) {
    const std::int64_t nm_id = line.nmID.value_or(0);
    if (nm_id < 1 || !line.shkCreateDate || line.shkCreateDate->empty()) continue;
    // The first ten characters are the day: "2024-05-03T10:15:00" is summed under "2024-05-03".
    sums[{line.shkCreateDate->substr(0, 10), nm_id}] += line.total.value_or(0);
  }
  return sums;
}

std::vector<market::NormalizedMetricRow> storage_rows(const std::vector<market::WBPaidStorageItem>& lines) {
  return analytics::storage_rows_for_chunk(storage_sums(lines));
}

std::vector<market::NormalizedMetricRow> acceptance_rows(const std::vector<market::WBAcceptanceItem>& lines) {
  return analytics::acceptance_rows_for_chunk(acceptance_sums(lines));
}

std::vector<market::NormalizedMetricRow> spend_rows(const std::vector<market::WBAdSpendItem>& lines) {
  analytics::AmountByDay sums;
  for (const auto& line : lines) {
    // A text shorter than ten characters cannot hold a full day, so its sum is left out.
    if (!line.updTime || line.updTime->size() < 10) continue;
    sums[line.updTime->substr(0, 10)] += line.updSum.value_or(0);
  }
  return analytics::ad_spend_rows_for_chunk(sums);
}

void sync_report_chunks(RangeRun& run) {
  for (const ChunkReport& report : reports) {
    // Checked before each report because a refusal ends only the report that met it; a token
    // lacking just one category does not stop the others.
    if (run.losses.token_refused()) return;
    run_report(run, report);
  }
}

}  // namespace quillon::sync
