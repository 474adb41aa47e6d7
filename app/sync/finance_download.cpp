/*
 * Joins the two cancel flags into one, builds a marketplace client around it and runs the chunked
 * finance download with both.
 */
#include "app/sync/finance_download.h"

#include "app/wb_client.h"

namespace quillon::sync {
namespace {

constexpr std::int64_t chunk_days = 31;

}  // namespace

std::expected<std::vector<market::FinanceChunkEntry>, std::string> download_finance_chunked(
    std::string token, std::shared_ptr<const time::CancelFlag> cancel, std::shared_ptr<const time::CancelFlag> stop,
    time::CalendarDay date_from, time::CalendarDay date_to, std::vector<market::FailedSpan>* skipped,
    const market::FinanceEntryTaken& taken) {
  const time::CancelFlag halt{{std::move(cancel), std::move(stop)}};
  // The client is given the address of `halt`, so `halt` is declared first: locals are destroyed
  // in reverse order.
  auto adapter = create_wb_adapter(&halt);
  if (!adapter) return std::unexpected("Не удалось создать adapter для финансов: " + adapter.error());
  return market::fetch_finance_report_chunked(*adapter, token, date_from, date_to, chunk_days, &halt, skipped, taken);
}

}  // namespace quillon::sync
