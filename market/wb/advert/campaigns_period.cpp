/*
 * Collects campaign statistics for a period by first fetching the campaign list and then asking
 * for the same ids chunk by chunk, oldest days first. A failed chunk is reported and skipped, so
 * the result may have gaps between its chunks. Cancellation is looked at between requests, and
 * what was gathered before it is still returned.
 */
#include "market/wb/advert/campaigns_period.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "core/console.h"
#include "core/text/plural_ru.h"
#include "market/wb/advert/advert_counts_fetch.h"
#include "market/wb/advert/fullstats_fetch.h"
#include "market/wb/finance/cancellable_sleep.h"

namespace quillon::market {
namespace {

using std::chrono::days;

constexpr std::int64_t chunk_days = 31;
constexpr std::uint64_t pause_seconds = 5;

// One campaign holds many days, so this sum, not the number of campaigns, tells how much daily
// data arrived.
std::size_t day_rows(const std::vector<CampaignStat>& stats) {
  std::size_t rows = 0;
  for (const CampaignStat& stat : stats) rows += stat.days.size();
  return rows;
}

}  // namespace

std::vector<CampaignStatsChunk> fetch_campaigns_period(const WildberriesAdapter& adapter, std::string_view token,
                                                       const time::CancelFlag* cancel, time::CalendarDay first,
                                                       time::CalendarDay last, std::vector<FailedSpan>* failed,
                                                       CampaignListLeftOut* list_left_out) {
  // Does nothing when the caller did not ask for the lost spans, so the failure paths need no null
  // check of their own.
  const auto lose = [&](time::CalendarDay from, time::CalendarDay to, const MarketplaceError& error) {
    if (failed != nullptr) failed->push_back({from, to, error});
  };
  console::out_line(fmt::format("📢 [campaigns_period] Загрузка рекламной статистики {} → {}", time::format_day(first),
                                time::format_day(last)));
  const auto counts = fetch_advert_counts(adapter, token);
  if (!counts) {
    console::out_line(fmt::format("   ⚠️  Не удалось получить список кампаний: {}", display_text(counts.error())));
    lose(first, last, counts.error());
    return {};
  }
  console::out_line(fmt::format("   ✅ Список кампаний: {} всего", counts->all));
  // Filled before the check for an empty id list, so the caller learns of dropped entries even
  // when no campaign is left to query.
  if (list_left_out != nullptr) *list_left_out = campaign_list_left_out(*counts);
  const std::vector<std::int64_t> ids = running_campaign_ids(*counts);
  if (ids.empty()) {
    console::out_line("   ℹ️  Нет активных кампаний для загрузки статистики");
    return {};
  }
  const std::int64_t span = (last - first).count();
  // Rounds the day count up to whole chunks. Both ends are included, so 31 days give a span of 30
  // and (30 + 31) / 31 = 1, while 32 days give 62 / 31 = 2.
  const std::int64_t planned = (span + chunk_days) / chunk_days;
  console::out_line(fmt::format("   📊 Запрос статистики для {} ({} → {} по {} {})",
                                text::count_ru(ids.size(), {"кампании", "кампаний", "кампаний"}),
                                text::count_ru(span + 1, {"день", "дня", "дней"}),
                                text::count_ru(planned, {"чанк", "чанка", "чанков"}), chunk_days,
                                text::plural_ru(chunk_days, "дню", "дня", "дней")));

  std::vector<CampaignStatsChunk> chunks;
  std::uint64_t begun = 0;
  for (time::CalendarDay chunk_from = first; chunk_from <= last;) {
    // Spans not reached because of a cancellation are not added to `failed`; the caller has to
    // consult its own flag to know the period is incomplete.
    if (is_cancelled(cancel)) {
      console::out_line(fmt::format("   ⏹  [campaigns_period] Отмена: прерываем после {}",
                                    text::count_ru(begun, {"чанка", "чанков", "чанков"})));
      break;
    }
    // Both ends belong to the chunk, hence the minus one: a chunk from 1 March ends on 31 March,
    // and the last one is cut at `last`.
    const time::CalendarDay chunk_to = std::min(chunk_from + days{chunk_days - 1}, last);
    ++begun;
    if (begun >= 2) {
      cancellable_sleep(cancel, pause_seconds);
      // The sleep can end early on cancellation, so the flag is checked again before a request is
      // sent.
      if (is_cancelled(cancel)) break;
    }
    const std::string from_text = time::format_day(chunk_from);
    const std::string to_text = time::format_day(chunk_to);
    auto stats = fetch_campaign_fullstats(adapter, token, ids, from_text, to_text);
    if (stats) {
      console::out_line(fmt::format("   ✅ Чанк {}/{}: {} → {} → {}, {}", begun, planned, from_text, to_text,
                                    text::count_ru(stats->size(), {"кампания", "кампании", "кампаний"}),
                                    text::count_ru(day_rows(*stats), {"дневная запись", "дневные записи", "дневных записей"})));
      chunks.push_back({std::move(*stats), chunk_from, chunk_to});
    } else {
      console::out_line(fmt::format("   ⚠️  Чанк {}/{} ({} → {}) — ошибка: {}", begun, planned, from_text, to_text,
                                    display_text(stats.error())));
      lose(chunk_from, chunk_to, stats.error());
      // Only this chunk is recorded as lost; the later ones are neither requested nor added to
      // `failed`.
      if (is_token_refused(stats.error())) break;
    }
    // Reached after a failure too, so the loop moves on and a failed chunk is not tried again
    // here.
    chunk_from = chunk_to + days{1};
  }

  std::size_t records = 0;
  std::size_t rows = 0;
  for (const CampaignStatsChunk& chunk : chunks) {
    // A campaign present in two chunks counts twice, since this adds up records and not distinct
    // campaigns.
    records += chunk.stats.size();
    rows += day_rows(chunk.stats);
  }
  console::out_line(fmt::format("📢 [campaigns_period] Итого: {}, {} кампаний, {}",
                                text::count_ru(chunks.size(), {"чанк", "чанка", "чанков"}),
                                text::count_ru(records, {"запись", "записи", "записей"}),
                                text::count_ru(rows, {"дневная строка", "дневные строки", "дневных строк"})));
  return chunks;
}

}  // namespace quillon::market
