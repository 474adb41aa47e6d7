/*
 * Fetches the range's orders into memory, then stores them in a separate step. While the pages
 * come in, each order is filed under its day and turned into a geography row, so the write step
 * needs no further request. That step saves the raw copies first and then replaces the rows of the
 * whole range. A failed raw copy is only warned about: it neither stops the rows nor counts as a
 * loss.
 */
#include "app/sync/range/orders_geo.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/analytics/store/order_writers.h"
#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "app/sync/rows_without_key.h"
#include "app/sync/texts.h"
#include "app/sync_contract/raw_kinds.h"
#include "core/json/json.h"
#include "market/wb/orders_fetch.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

// Takes the orders out of `page`, which must not be read for their content afterwards. Orders
// outside the range are dropped, since a list of changes also brings orders placed on other days.
void keep_page(RangeOrders& kept, std::vector<market::WBOrdersItem>& page,
               const std::pair<std::string_view, std::string_view>& range) {
  for (market::WBOrdersItem& order : page) {
    const auto in_range = raw::order_geo_day(order, range);
    if (!in_range) continue;
    auto row = raw::map_orders_geo_row(order);
    // An srid seen before drops the order from the raw copy as well as from the rows, so the order
    // that two pages share is kept once.
    if (row && !kept.srids.insert(row->srid).second) continue;
    // An order that gives no row is still passed on, so that it can be counted as left out, and
    // its raw copy is kept below.
    kept.rows.add(std::move(row));
    // The key is copied before the order is moved away, so it does not depend on text the order
    // may own.
    std::string day(*in_range);
    kept.by_day[std::move(day)].push_back(std::move(order));
  }
}

OrdersGeoDownload fetch_range_orders(const RangeRun& run, const std::string& first, const std::string& last) {
  const std::uint8_t flag = run.single_day ? 1 : 0;
  RangeOrders kept;
  std::string from = first;
  for (;;) {
    auto page = market::fetch_orders_v1(run.adapter, run.token, from, flag);
    if (!page) return std::unexpected(std::move(page.error()));
    // A flag-0 answer is capped at about 80,000 orders, so a shorter page is no sign of the end:
    // the next page starts from the last order's change time, and an empty one ends the list.
    std::optional<std::string> next;
    // Read before keep_page moves the orders out. With flag 1 `next` stays empty, so a one-day run
    // ends after one page.
    if (flag == 0 && !page->empty()) next = page->back().lastChangeDate;
    keep_page(kept, *page, {first, last});
    kept.left_out.insert(kept.left_out.end(), page->left_out.begin(), page->left_out.end());
    // A change time that does not move on would ask for the same page again.
    if (!next || *next <= from) return kept;
    // The check above compares texts: "2024-05-01T08:00:00" is greater than the bare starting day
    // "2024-05-01", so a change on the first day still moves the list on.
    from = std::move(*next);
  }
}

// One raw copy per day with orders, under that day; a list that cannot be written gets none.
void keep_raw_copies(RangeRun& run, const RangeOrders& orders) {
  std::size_t days = 0;
  std::size_t items = 0;
  std::optional<std::string> failure;
  const auto held = run.database().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const auto& [day, list] : orders.by_day) {
      const auto body = json::write(list);
      const auto parsed = time::parse_day(day);
      if (!body || !parsed) continue;
      if (auto put = app::put_raw_answer(connection, run.state.vault_root, app::wb_orders,
                                         app::wb_orders.params(*parsed), *body);
          !put) {
        // The other days are still tried; one warning follows the loop, with the text of the last
        // failure.
        failure = put.error().message();
        continue;
      }
      ++days;
      items += list.size();
    }
    return {};
  });
  // The callback itself returns no error, so one found here comes from with_connection and
  // replaces a day's failure text.
  if (!held) failure = held.error().message;
  if (failure) app::emit_log_warning(run.app, texts::format(texts::geo_put_failed, *failure));
  if (days == 0) return;
  if (run.single_day) {
    app::emit_log_info(run.app, texts::format(texts::geo_raw_saved, items));
  } else {
    app::emit_log_info(run.app, texts::format(texts::geo_raw_saved_days, text::count_ru(days, texts::days), items));
  }
}

}  // namespace

OrdersGeoDownload download_orders_geo(const RangeRun& run) {
  const std::string first = time::format_day(run.range.first);
  app::emit_log_info(run.app, texts::format(run.single_day ? texts::geo_loading : texts::geo_loading_changed, first));
  return fetch_range_orders(run, first, time::format_day(run.range.last));
}

void write_orders_geo(RangeRun& run, const OrdersGeoDownload& download) {
  if (!download) {
    app::emit_log_warning(run.app, texts::format(texts::geo_unavailable, market::display_text(download.error())));
    run.losses.lose(texts::set_geography, run.range, download.error());
    return;
  }
  run.losses.note_answered(texts::set_geography);
  keep_raw_copies(run, *download);
  run.losses.left_out().add(texts::unreadable_orders, download->left_out);
  count_left_out(run.app, download->rows.left_out_without_key, texts::geo_without_key);
  const std::string first = time::format_day(run.range.first);
  const std::string last = time::format_day(run.range.last);
  // The call gets the whole range, not just the days with orders, and is made for an empty list
  // too.
  if (auto written = analytics::replace_orders_geo_range(run.database(), first, last, download->rows.rows); written) {
    app::emit_log_success(run.app, texts::format(texts::geo_written, text::count_ru(*written, texts::orders)));
  } else {
    app::emit_log_warning(run.app, texts::format(texts::geo_write_failed, written.error().message));
    run.losses.lose(texts::set_geography, run.range, written.error().message);
  }
}

}  // namespace quillon::sync
