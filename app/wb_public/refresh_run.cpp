/*
 * Polls a public card service for delivery times and stock, and keeps a database row for the run.
 * The task calls run_speed_refresh, which reads the work, inserts the run row and passes control
 * to Run. Run counts requests, gathers warnings and, once polling has begun, ends through finish,
 * which writes the row and builds the summary. Errors found before the row is inserted are
 * returned with nothing to finish. Progress events also fill the shared slot, so the task empties
 * it only after the run has returned.
 */
#include "app/wb_public/refresh_run.h"

#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/events/emit_event.h"
#include "app/wb_public/card_api.h"
#include "app/wb_public/texts.h"
#include "core/text/decimal_text.h"
#include "core/text/plural_ru.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::wb_public {
namespace {

constexpr std::uint32_t retention_runs = 10;
// The share of failures is judged only from this many requests on, so that a few early errors do
// not end a run.
constexpr std::uint32_t abort_after_requests = 20;

// Wraps the text so that the page receives an object with an "error" field, not a bare string.
struct FailurePayload {
  std::string error;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"SpeedRefreshFailure", {field<&FailurePayload::error>("error")}};
    return table;
  }
};

// Best effort: a payload that cannot be written as JSON is dropped and the result of the emit is
// ignored, so a lost event does not change how the run ends.
template <class Payload>
void emit(const SpeedRefreshParams& params, std::string_view name, const Payload& payload) {
  if (auto text = json::write(payload)) (void)app::emit_event(params.app, name, *text);
}

SpeedRefreshError db_error(const sqlite::Error& error) {
  return SpeedRefreshError{.kind = SpeedRefreshError::Kind::db, .detail = error.message};
}

// Wall-clock time for the stored start and completion. Durations come from the monotonic clock
// instead, so setting the system clock during a run does not distort them.
std::string local_now() {
  const time::Now now = time::active_clock().now();
  return time::format_rfc3339_local(now.utc, now.local_offset);
}

// The counters and warnings of one run while it polls.
class Run {
 public:
  Run(const SpeedRefreshParams& params, std::int64_t refresh_id, std::uint64_t total_steps,
      time::MonotonicInstant started)
      : params_(params), refresh_id_(refresh_id), total_steps_(total_steps), started_(started) {}

  // Polls everything, or until a cancel or too many failures; then finishes the row.
  std::expected<SpeedRefreshOutcome, SpeedRefreshError> poll(const CardClient& client,
                                                             std::span<const std::int64_t> skus,
                                                             std::span<const DestCatalogRow> catalogue) {
    // Every destination is asked about one chunk before the next chunk begins. 250 SKUs in chunks
    // of 100 start at 0, 100 and 200, and the last holds 50. A chunk size of 0 would never
    // advance.
    for (std::size_t first = 0; first < skus.size(); first += params_.chunk_size) {
      const auto chunk = skus.subspan(first, std::min(params_.chunk_size, skus.size() - first));
      for (const DestCatalogRow& destination : catalogue) {
        if (params_.cancel->is_set()) return cancelled();
        request(client, chunk, destination);
        // Strictly more than half must fail: at 20 requests, 10 failures go on (20 > 20 is false)
        // and 11 abort (22 > 20). The 64-bit factor keeps the doubling from overflowing.
        if (requests_sent_ >= abort_after_requests && 2 * std::uint64_t{requests_failed_} > requests_sent_) {
          return aborted();
        }
      }
      if (params_.cancel->is_set()) break;
    }
    return completed();
  }

  // The ending of a run whose card client could not be built: the row is finished as "failed"
  // (best effort) so that it does not show "running" for ever.
  void finish_unbuilt(const std::string& error) {
    (void)finish("failed", error);
  }

 private:
  // Performs one step: report, send, store or warn, then pause. It returns nothing, because a
  // failure is only counted here and the loop in poll decides whether to go on.
  void request(const CardClient& client, std::span<const std::int64_t> chunk, const DestCatalogRow& destination) {
    ++current_step_;
    // Sent before the request, so the page names the destination being waited for. The first such
    // event also puts the run's id into the slot.
    progress(SpeedRefreshStage::polling_destinations,
             fmt::format(fmt::runtime(texts::progress_request), current_step_, total_steps_, destination.city_name,
                         destination.region_name));
    ++requests_sent_;
    auto answer = fetch_public_cards(client, chunk, destination.dest_id);
    if (answer) {
      // Stored before the next request, so the answers received so far are kept however the run
      // ends.
      store(build_speed_snapshot_rows(*answer, refresh_id_, params_.seller_id, destination.dest_id),
            destination.dest_id);
    } else {
      ++requests_failed_;
      const CardApiError& error = answer.error();
      // A 400 gets a warning of its own without the error text, but it has already been counted as
      // a failure and weighs towards the abort like the others.
      warnings_.push_back(error.kind == CardApiError::Kind::status && error.status == 400
                              ? fmt::format(fmt::runtime(texts::warning_skipped_400), destination.dest_id)
                              : fmt::format(fmt::runtime(texts::warning_request_failed), destination.dest_id,
                                            error.text()));
    }
    time::active_clock().pause(std::chrono::milliseconds{params_.pause_ms});
  }

  // A failed insert leaves requests_failed_ alone, since the service did answer. It adds a warning
  // and nothing to the snapshot count, so storage errors do not lead to an abort.
  void store(const std::vector<NewSpeedSnapshot>& rows, std::int64_t dest_id) {
    if (rows.empty()) return;
    auto inserted = insert_speed_snapshots(*params_.db, rows);
    if (inserted) {
      snapshots_inserted_ += *inserted;
    } else {
      warnings_.push_back(
          fmt::format(fmt::runtime(texts::warning_snapshots_failed), dest_id, inserted.error().message));
    }
  }

  std::expected<SpeedRefreshOutcome, SpeedRefreshError> completed() {
    current_step_ = total_steps_;
    progress(SpeedRefreshStage::persisting, std::string{texts::progress_persisting});
    // Pruning comes before finish so that its warning can still be stored with the row. A failed
    // prune does not change the status.
    if (auto pruned = prune_speed_refreshes(*params_.db, params_.seller_id, retention_runs); !pruned) {
      warnings_.push_back(fmt::format(fmt::runtime(texts::warning_prune_failed), pruned.error().message));
    }
    auto outcome = finish("completed", std::nullopt);
    // An unfinished row gets no "done" progress; the returned error makes the task emit the
    // failure event instead.
    if (!outcome) return outcome;
    // The duration is turned into seconds with one decimal: 12340 ms become 12.34 and are shown to
    // one place.
    progress(SpeedRefreshStage::done,
             fmt::format(fmt::runtime(texts::progress_done),
                         text::count_ru(requests_sent_, {"запрос", "запроса", "запросов"}), snapshots_inserted_,
                         text::decimal_comma(static_cast<double>(outcome->summary.duration_ms) / 1000.0, 1)));
    return outcome;
  }

  // The warning is added first because finish stores the list as it stands. Older runs are not
  // pruned on this path.
  std::expected<SpeedRefreshOutcome, SpeedRefreshError> cancelled() {
    warnings_.emplace_back(texts::warning_cancelled);
    auto outcome = finish("cancelled", std::nullopt);
    if (outcome) progress(SpeedRefreshStage::done, std::string{texts::progress_cancelled});
    return outcome;
  }

  // Returns an outcome although the status is "failed", so the task emits the completion event. A
  // listener has to read the summary's status to tell this from a full run.
  std::expected<SpeedRefreshOutcome, SpeedRefreshError> aborted() {
    warnings_.push_back(fmt::format(fmt::runtime(texts::warning_aborted), requests_failed_, requests_sent_));
    return finish("failed", std::string{texts::error_too_many_failures});
  }

  // Row and summary are built from the same counters and the same duration, so they agree. If the
  // row cannot be written, the caller gets a storage error in place of the summary.
  std::expected<SpeedRefreshOutcome, SpeedRefreshError> finish(std::string_view status,
                                                              std::optional<std::string> error_message) {
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        time::active_clock().monotonic_now() - started_);
    // Warnings that cannot be written as JSON are left out, and the row is finished without them.
    auto warnings_json = json::write(warnings_);
    const SpeedRefreshEnding ending{
        .status = status,
        .completed_at = local_now(),
        .requests_sent = static_cast<std::int32_t>(requests_sent_),
        .requests_failed = static_cast<std::int32_t>(requests_failed_),
        .duration_ms = duration.count(),
        .error_message = std::move(error_message),
        .warnings_json = warnings_json ? std::optional<std::string>(std::move(*warnings_json)) : std::nullopt,
    };
    if (auto finished = finish_speed_refresh(*params_.db, refresh_id_, ending); !finished) {
      return std::unexpected(db_error(finished.error()));
    }
    return SpeedRefreshOutcome{
        .summary = {.refresh_id = refresh_id_,
                    .status = std::string{status},
                    .duration_ms = duration.count(),
                    .requests_sent = requests_sent_,
                    .requests_failed = requests_failed_,
                    .snapshots_inserted = snapshots_inserted_},
        .warnings = warnings_,
    };
  }

  // Reports the counters as they stand at the call, so callers change them first.
  void progress(SpeedRefreshStage stage, std::string message) {
    emit_speed_refresh_progress(params_, SpeedRefreshProgress{
                                             .refresh_id = refresh_id_,
                                             .current_step = current_step_,
                                             .total_steps = total_steps_,
                                             .stage = stage,
                                             .message = std::move(message),
                                             .requests_sent = requests_sent_,
                                             .requests_failed = requests_failed_,
                                         });
  }

  // Held by reference, so the params must outlive the Run; it is a local of run_speed_refresh,
  // whose caller owns them.
  const SpeedRefreshParams& params_;
  std::int64_t refresh_id_;
  std::uint64_t total_steps_;
  // Taken before the SKUs are read, so the duration includes the loading.
  time::MonotonicInstant started_;
  // Counts steps begun. While a request's progress is being emitted it is one ahead of
  // requests_sent_, which rises just before the sending.
  std::uint64_t current_step_ = 0;
  std::uint32_t requests_sent_ = 0;
  std::uint32_t requests_failed_ = 0;
  std::uint64_t snapshots_inserted_ = 0;
  // Grows through the whole run; finish writes it to the row and copies it into the outcome.
  std::vector<std::string> warnings_;
};

}  // namespace

// The names stand in the order of the enumerators, so a new stage needs its name at the same
// position.
std::span<const std::string_view> enum_names(SpeedRefreshStage) {
  static constexpr std::array<std::string_view, 4> names = {"loading_skus", "polling_destinations", "persisting",
                                                            "done"};
  return names;
}

const json::RecordTable& SpeedRefreshProgress::json_table() {
  using namespace json::fields;
  using P = SpeedRefreshProgress;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const json::RecordTable table{"SpeedRefreshProgress", {
      field<&P::refresh_id>("refresh_id"),
      field<&P::current_step>("current_step"),
      field<&P::total_steps>("total_steps"),
      field<&P::stage>("stage"),
      field<&P::message>("message"),
      field<&P::requests_sent>("requests_sent"),
      field<&P::requests_failed>("requests_failed"),
  }};
  return table;
}

const json::RecordTable& SpeedRefreshSummary::json_table() {
  using namespace json::fields;
  using S = SpeedRefreshSummary;
  static const json::RecordTable table{"SpeedRefreshSummary", {
      field<&S::refresh_id>("refresh_id"),
      field<&S::status>("status"),
      field<&S::duration_ms>("duration_ms"),
      field<&S::requests_sent>("requests_sent"),
      field<&S::requests_failed>("requests_failed"),
      field<&S::snapshots_inserted>("snapshots_inserted"),
  }};
  return table;
}

std::string SpeedRefreshError::text() const {
  switch (kind) {
    case Kind::no_skus:
      return std::string{texts::error_no_skus};
    case Kind::db:
      return fmt::format(fmt::runtime(texts::error_db), detail);
    case Kind::http_client:
      return fmt::format(fmt::runtime(texts::error_http_client), detail);
  }
  // Reached only by a value outside the enumerators, since each of the three kinds returns above.
  return detail;
}

std::expected<SpeedRefreshOutcome, SpeedRefreshError> run_speed_refresh(const SpeedRefreshParams& params) {
  const time::MonotonicInstant started = time::active_clock().monotonic_now();
  const std::string started_at = local_now();
  // With id 0 this event leaves the slot's claim untouched. The total of 1 serves until the real
  // number of steps is known.
  emit_speed_refresh_progress(params, SpeedRefreshProgress{.refresh_id = 0,
                                                           .current_step = 0,
                                                           .total_steps = 1,
                                                           .stage = SpeedRefreshStage::loading_skus,
                                                           .message = std::string{texts::progress_loading}});

  auto skus = list_seller_skus_for_polling(*params.db, params.seller_id);
  if (!skus) return std::unexpected(db_error(skus.error()));
  if (skus->empty()) return std::unexpected(SpeedRefreshError{.kind = SpeedRefreshError::Kind::no_skus});
  auto catalogue = list_dest_catalog(*params.db);
  if (!catalogue) return std::unexpected(db_error(catalogue.error()));
  // Inserted only after both reads have succeeded, so a run stopped by them leaves no row behind.
  auto refresh_id =
      insert_speed_refresh(*params.db, params.seller_id, started_at, static_cast<std::int32_t>(skus->size()),
                           static_cast<std::int32_t>(catalogue->size()));
  if (!refresh_id) return std::unexpected(db_error(refresh_id.error()));

  // The same rounding as in count_work, so with unchanged tables this total equals the estimate
  // given at the start: 101 SKUs make 2 chunks.
  const std::uint64_t chunks = (skus->size() + params.chunk_size - 1) / params.chunk_size;
  // Built before the client, so that a client that cannot be made still has a Run to finish the
  // row just inserted.
  Run run(params, *refresh_id, catalogue->size() * chunks, started);
  auto client = build_card_client();
  if (!client) {
    const SpeedRefreshError error{.kind = SpeedRefreshError::Kind::http_client, .detail = client.error()};
    run.finish_unbuilt(error.text());
    return std::unexpected(error);
  }
  return run.poll(*client, *skus, *catalogue);
}

void warehouse_speed_refresh_task(const SpeedRefreshParams& params) {
  auto outcome = run_speed_refresh(params);
  // Emptied before the final event, so that a page starting a new refresh on that event does not
  // find this run in the slot. Progress emitted after this point would put the old id back.
  params.slot->replace(std::nullopt);
  if (outcome) {
    emit(params, completed_event, outcome->summary);
  } else {
    emit(params, failed_event, FailurePayload{.error = outcome.error().text()});
  }
}

std::expected<std::vector<std::int64_t>, sqlite::Error> list_seller_skus_for_polling(db::Database& database,
                                                                                     std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // DISTINCT keeps an id stored several times from being asked for twice. No order is requested,
    // so the make-up of the chunks may differ between runs.
    return connection.query_rows("SELECT DISTINCT nm_id FROM known_skus WHERE seller_id = ?1 AND nm_id > 0",
                                 {seller_id}, [](const sqlite::Row& row) { return row.get<std::int64_t>(0); });
  });
}

std::vector<NewSpeedSnapshot> build_speed_snapshot_rows(const PublicCardResponse& answer, std::int64_t refresh_id,
                                                        std::int64_t seller_id, std::int64_t dest_id) {
  std::vector<NewSpeedSnapshot> rows;
  for (const PublicCardProduct& product : answer.products) {
    // Begins empty for each product, so one warehouse can give a row to several products but only
    // one row to each.
    std::set<std::int64_t> warehouses_seen;
    const auto add = [&](std::int64_t wh, std::uint32_t time1, std::uint32_t time2, std::uint32_t dist,
                         std::int64_t priority, std::uint32_t qty, bool top) {
      rows.push_back(NewSpeedSnapshot{.refresh_id = refresh_id,
                                      .seller_id = seller_id,
                                      .nm_id = product.id,
                                      .dest_id = dest_id,
                                      .wh_id = wh,
                                      .time1_days = time1,
                                      .time2_hours = time2,
                                      .dist_km = dist,
                                      .priority = priority,
                                      .qty = qty,
                                      .is_top_choice = top});
    };
    for (const PublicCardSize& size : product.sizes) {
      for (const PublicCardStock& stock : size.stocks) {
        // For stocks in warehouses 5, 0, 5 and 7 this leaves rows for the first 5 and for 7. Zero
        // is tested first and so never enters the set.
        if (stock.wh == 0 || !warehouses_seen.insert(stock.wh).second) continue;
        // The service's priority is copied as the stored 64-bit value (bit for bit).
        add(stock.wh, stock.time1, stock.time2, stock.dist, static_cast<std::int64_t>(stock.priority), stock.qty,
            stock.wh == product.wh);
      }
    }
    // With stocks in 5 and 7 and an own warehouse of 9, this adds a third row. Its times, distance
    // and quantity come from the product, its priority is 0 and it is marked as the top choice.
    if (product.wh != 0 && warehouses_seen.insert(product.wh).second) {
      add(product.wh, product.time1, product.time2, product.dist, 0,
          static_cast<std::uint32_t>(product.totalQuantity), true);
    }
  }
  return rows;
}

void emit_speed_refresh_progress(const SpeedRefreshParams& params, const SpeedRefreshProgress& progress) {
  // Id 0 means that there is no run row yet, and writing it would turn an empty slot into a
  // claimed one.
  if (progress.refresh_id != 0) {
    params.slot->with([&](std::optional<std::int64_t>& slot) {
      // An id already in the slot stays, so after the first write later progress of the run
      // changes nothing here.
      if (!slot || *slot == 0) slot = progress.refresh_id;
    });
  }
  // Emitted after the hold on the slot has ended, so a listener that looks at the slot finds it
  // already filled.
  emit(params, progress_event, progress);
}

}  // namespace quillon::wb_public
