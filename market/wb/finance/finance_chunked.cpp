/*
 * Downloads a long finance interval as a series of short requests and gathers one entry per
 * request that succeeded. The interval is first split into daily and weekly windows; one
 * ChunkedRun then walks them in date order, cuts each into chunks and turns to single days when a
 * chunk fails. The run object carries the chunk counter and the collected entries from window to
 * window, so the pause also falls between the last chunk of one window and the first of the next.
 * A false from an inner step travels up through run_window and stops the outer loop, and the
 * entries kept so far are still returned.
 */
#include "market/wb/finance/finance_chunked.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "core/console.h"
#include "core/text/plural_ru.h"
#include "core/time/clock.h"
#include "market/errors/debug_form.h"
#include "market/wb/finance/cancellable_sleep.h"
#include "market/wb/finance/finance_periods.h"
#include "market/wb/finance/finance_report.h"

namespace quillon::market {
namespace {

using std::chrono::days;

// The report's limit of one request a minute.
constexpr std::uint64_t pause_seconds = 60;

std::string day_text(time::CalendarDay day) { return time::format_day(day); }

std::string windows_text(const std::vector<FinanceWindow>& windows) {
  std::vector<std::string> names;
  for (const FinanceWindow& window : windows) {
    names.push_back(fmt::format("{}..{} {}", day_text(window.from), day_text(window.to),
                                report_period_name(window_period(window))));
  }
  return debug_quoted_list(names);
}

// Serves one call of fetch_finance_report_chunked. It keeps the adapter, the token and `taken` as
// references or views and the flag and skipped list as bare pointers, so all of them must outlive
// the run.
class ChunkedRun {
 public:
  // Raising `chunk_days` to at least 1 keeps the span computed in run_window at zero or more; with
  // a negative span the loop over the days would not move forward.
  ChunkedRun(const WildberriesAdapter& adapter, std::string_view token, std::int64_t chunk_days,
             const time::CancelFlag* cancel, std::vector<FailedSpan>* skipped, const FinanceEntryTaken& taken)
      : adapter_(adapter),
        token_(token),
        chunk_days_(std::max<std::int64_t>(chunk_days, 1)),
        cancel_(cancel),
        skipped_(skipped),
        taken_(taken) {}

  // False once the run was cancelled or its token refused.
  bool run_window(const FinanceWindow& window) {
    const ReportPeriod period = window_period(window);
    for (time::CalendarDay first = window.from; first <= window.to;) {
      // Tested before chunk_number_ grows, so the message counts only chunks that were already
      // worked through.
      if (is_cancelled(cancel_)) {
        console::out_line(fmt::format("   ⏹  [finance_chunked] Отмена: прерываем после {}",
                                      text::count_ru(chunk_number_, {"чанка", "чанков", "чанков"})));
        return false;
      }
      // Days to add to `first`, both ends being included. With chunk_days_ 7 and a window of 10
      // days, the first chunk adds min(6, 9) = 6 and covers 7 days, the second adds min(6, 2) = 2
      // and covers the remaining 3.
      const auto span = std::min<std::int64_t>(chunk_days_ - 1, (window.to - first).count());
      const time::CalendarDay last = first + days{static_cast<days::rep>(span)};
      ++chunk_number_;
      // The counter runs over all windows, so only the very first chunk of the run starts without
      // a pause.
      if (chunk_number_ >= 2) {
        console::out_line("   ⏳ [finance_chunked] Пауза 60 сек (rate limit reportDetailByPeriod 1/мин)...");
        cancellable_sleep(cancel_, pause_seconds);
        // The sleep does not tell why it returned, so the flag is read again; otherwise a
        // cancelled run would still send one more request.
        if (is_cancelled(cancel_)) {
          console::out_line("   ⏹  [finance_chunked] Отмена во время паузы — прерываем");
          return false;
        }
      }
      // False means cancelled or refused. A chunk that merely failed comes back true once its days
      // were tried one by one.
      if (!run_chunk(first, last, period)) return false;
      first = last + days{1};
    }
    return true;
  }

  // Empties the run, so it is called once, after the last window.
  std::vector<FinanceChunkEntry> take_entries() { return std::move(entries_); }

 private:
  // Rows are kept, a refused token stops the run, and any other error leads to the day-by-day
  // retry. The error of the chunk itself goes to the console only; the skipped list gets just the
  // days that fail again.
  bool run_chunk(time::CalendarDay first, time::CalendarDay last, ReportPeriod period) {
    auto rows = fetch_finance_report_v1_page(adapter_, token_, first, last, period);
    if (rows) {
      console::out_line(fmt::format("   ✅ [finance_chunked] Чанк {} ({}): {} → {} → {}", chunk_number_,
                                    report_period_name(period), day_text(first), day_text(last),
                                    text::count_ru(rows->size(), {"строка", "строки", "строк"})));
      keep({std::move(*rows), first, last});
      return true;
    }
    // Tested before the fallback, which would send the same token once for each day of the chunk.
    if (is_token_refused(rows.error())) return refused(first, last, std::move(rows.error()));
    console::out_line(fmt::format("   ⚠️  [finance_chunked] Чанк {} ({} → {}, {}) упал: {}. Пробуем по 1 дню (daily)...",
                                  chunk_number_, day_text(first), day_text(last), report_period_name(period),
                                  display_text(rows.error())));
    return run_day_fallback(first, last);
  }

  // Asks for Daily whatever the period of the window, so a weekly window can end up with
  // single-day daily entries. Returns true even if every day failed, and the run then goes on to
  // the next chunk.
  bool run_day_fallback(time::CalendarDay first, time::CalendarDay last) {
    std::uint64_t days_begun = 0;
    for (time::CalendarDay day = first; day <= last; day += days{1}) {
      if (is_cancelled(cancel_)) {
        console::out_line("      ⏹  [finance_chunked] Отмена внутри per-day fallback");
        return false;
      }
      // A chunk of n days waits n - 1 times here: 7 days make six pauses of 60 steps each.
      if (++days_begun >= 2) {
        cancellable_sleep(cancel_, pause_seconds);
        if (is_cancelled(cancel_)) return false;
      }
      auto rows = fetch_finance_report_v1_page(adapter_, token_, day, day, ReportPeriod::Daily);
      if (!rows) {
        if (is_token_refused(rows.error())) return refused(day, day, std::move(rows.error()));
        console::out_line(fmt::format("      ❌ [finance_chunked] День {} пропущен: {}", day_text(day),
                                      display_text(rows.error())));
        skip(day, day, std::move(rows.error()));
        continue;
      }
      console::out_line(
          fmt::format("      ↳ [finance_chunked] День {}: {}", day_text(day), text::count_ru(rows->size(), {"строка", "строки", "строк"})));
      keep({std::move(*rows), day, day});
    }
    return true;
  }

  // The entry is stored first and `taken_` sees the stored one. The reference holds only during
  // the call, since a later push_back may move the entries elsewhere.
  void keep(FinanceChunkEntry entry) {
    entries_.push_back(std::move(entry));
    if (taken_) taken_(entries_.back());
  }

  void skip(time::CalendarDay first, time::CalendarDay last, MarketplaceError error) {
    if (skipped_ != nullptr) skipped_->push_back({first, last, std::move(error)});
  }

  // The result is false in every case, so that callers can return it directly as their own signal
  // to stop.
  bool refused(time::CalendarDay first, time::CalendarDay last, MarketplaceError error) {
    console::out_line(fmt::format("   ⛔ [finance_chunked] Токен отклонён ({} → {}): {}. Прерываем", day_text(first),
                                  day_text(last), display_text(error)));
    // Moves `error` away, so it has to follow the message that reads it.
    skip(first, last, std::move(error));
    return false;
  }

  const WildberriesAdapter& adapter_;
  std::string_view token_;
  std::int64_t chunk_days_;
  const time::CancelFlag* cancel_;
  std::vector<FailedSpan>* skipped_;
  const FinanceEntryTaken& taken_;
  std::uint64_t chunk_number_ = 0;  // chunks begun over the whole run
  std::vector<FinanceChunkEntry> entries_;
};

// Uses the clock's local offset, so near midnight the running week is chosen by the local date and
// not the UTC one.
time::CalendarDay local_today() {
  const time::Now now = time::active_clock().now();
  return time::day_of(now.utc, now.local_offset);
}

}  // namespace

std::vector<FinanceChunkEntry> fetch_finance_report_chunked(const WildberriesAdapter& adapter, std::string_view token,
                                                            time::CalendarDay date_from, time::CalendarDay date_to,
                                                            std::int64_t chunk_days, const time::CancelFlag* cancel,
                                                            std::vector<FailedSpan>* skipped,
                                                            const FinanceEntryTaken& taken) {
  // Today is read once, so a download that runs past midnight keeps the windows it began with.
  const std::vector<FinanceWindow> windows = split_finance_period(date_from, date_to, local_today());
  if (windows.empty()) {
    console::out_line(
        fmt::format("💰 [finance_chunked] Пустой интервал {} → {}", day_text(date_from), day_text(date_to)));
    return {};
  }
  console::out_line(fmt::format("💰 [finance_chunked] Интервал {} → {} ({}) разделён на {} part(ов): {}",
                                day_text(date_from), day_text(date_to),
                                text::count_ru((date_to - date_from).count() + 1, {"день", "дня", "дней"}),
                                windows.size(), windows_text(windows)));
  ChunkedRun run{adapter, token, chunk_days, cancel, skipped, taken};
  for (const FinanceWindow& window : windows) {
    // Leaves the loop only; what was collected before is still counted and returned below.
    if (!run.run_window(window)) break;
  }
  std::vector<FinanceChunkEntry> entries = run.take_entries();
  std::size_t rows = 0;
  for (const FinanceChunkEntry& entry : entries) rows += entry.rows.size();
  console::out_line(fmt::format("💰 [finance_chunked] Итого {} ({}) за интервал {} → {}", text::count_ru(rows, {"строка", "строки", "строк"}),
                                text::count_ru(entries.size(), {"чанк", "чанка", "чанков"}), day_text(date_from),
                                day_text(date_to)));
  return entries;
}

}  // namespace quillon::market
