/*
 * Runs one promotions sync for a seller over the next 180 days: fetch the calendar, fetch details
 * in batches, store the promotion rows, then fetch, analyse and store the products of each regular
 * promotion. One Run object carries the counters, warnings and details between these steps, which
 * depend on that order. Raw answers are stored along the way. A failed calendar request or a
 * database that put_raw can no longer reach ends the run with an error; other failed requests and
 * writes become warnings and the work goes on.
 */
#include "app/promotions/promotion_sync.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <span>

#include <fmt/format.h>

#include "app/events/emit_event.h"
#include "app/events/log_lines.h"
#include "app/promotions/product_analysis.h"
#include "app/promotions/promo_lookups.h"
#include "app/promotions/promotion_store.h"
#include "app/promotions/promotion_texts.h"
#include "app/sync_contract/left_out.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/decimal_text.h"
#include "core/text/plural_ru.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"
#include "market/wb/promotions_fetch.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::promotions {

using namespace json::fields;

// The strings are the JSON keys and are independent of the member names, so a renamed member keeps
// the payload as long as its string stays. The static table is built on the first call.
const json::RecordTable& PromotionsSyncResult::json_table() {
  static const json::RecordTable table{"PromotionsSyncResult", {
      field<&PromotionsSyncResult::promotions_total>("promotions_total"),
      field<&PromotionsSyncResult::promotions_regular>("promotions_regular"),
      field<&PromotionsSyncResult::promotions_auto>("promotions_auto"),
      field<&PromotionsSyncResult::products_analyzed>("products_analyzed"),
      field<&PromotionsSyncResult::products_undefined_cost_price>("products_undefined_cost_price"),
      field<&PromotionsSyncResult::raw_blobs_written>("raw_blobs_written"),
      field<&PromotionsSyncResult::raw_blobs_failed>("raw_blobs_failed"),
      field<&PromotionsSyncResult::auto_skipped_nomenclatures>("auto_skipped_nomenclatures"),
      field<&PromotionsSyncResult::elapsed_ms>("elapsed_ms"),
      field<&PromotionsSyncResult::warnings>("warnings"),
  }};
  return table;
}

const json::RecordTable& PromotionSyncProgress::json_table() {
  static const json::RecordTable table{"PromotionSyncProgress", {
      field<&PromotionSyncProgress::stage>("stage"),
      field<&PromotionSyncProgress::current_idx>("current_idx"),
      field<&PromotionSyncProgress::total>("total"),
      field<&PromotionSyncProgress::current_promo_name>("current_promo_name", optional),
      field<&PromotionSyncProgress::message>("message"),
  }};
  return table;
}

// Progress is best effort: if the payload cannot be written no event goes out, and the result of
// emit_event is dropped, so neither failure stops the sync.
void emit_promotion_sync_progress(const webview::AppHandle& app, std::string_view stage, std::uint64_t current_idx,
                                  std::uint64_t total, std::optional<std::string> current_promo_name,
                                  std::string message) {
  const PromotionSyncProgress progress{.stage = std::string{stage},
                                       .current_idx = current_idx,
                                       .total = total,
                                       .current_promo_name = std::move(current_promo_name),
                                       .message = std::move(message)};
  if (auto payload = json::write(progress)) (void)app::emit_event(app, "promotion_sync_progress", *payload);
}

namespace {

constexpr text::RuNoun window_noun{"день", "дня", "дней"};
constexpr text::RuNoun promotions_noun{"акция", "акции", "акций"};

using namespace std::chrono_literals;

// Used for the texts alone; window_length sets the real range. The two must change together: 180
// days of 86,400 seconds make 15,552,000.
constexpr int window_days = 180;
constexpr std::chrono::seconds window_length{15'552'000};
constexpr std::size_t details_batch_size = 100;
// Waited before each details and products request. With 250 promotions the three details batches
// spend 2.1 seconds pausing, and each regular promotion adds 1.4 seconds for its two product
// lists.
constexpr auto request_pause = 700ms;

// The texts arrive as run-time values, so fmt cannot check them while compiling. A placeholder
// that does not fit the arguments throws fmt::format_error when the call runs.
template <class... Args>
std::string format_text(std::string_view text, const Args&... args) {
  return fmt::format(fmt::runtime(text), args...);
}

// A poisoned database lock ends the run: nothing more can be stored.
struct DatabaseGone {
  std::string text;
};

// State of a single sync. It keeps references and a token view to the caller's arguments, which
// must outlive it, and go() moves the result out, so an object serves one call.
class Run {
 public:
  Run(const webview::AppHandle& app, db::Database& database, const std::filesystem::path& vault_root,
      const market::WildberriesAdapter& adapter, std::string_view token, std::int64_t seller_id)
      : app_(app), database_(database), vault_root_(vault_root), adapter_(adapter), token_(token),
        seller_id_(seller_id), started_(time::active_clock().monotonic_now()) {}

  std::expected<PromotionsSyncResult, std::string> go();

 private:
  // The raw copy's key, none when storing failed (a warning) or the database is gone.
  std::optional<std::string> put_raw(std::string_view endpoint, const std::string& params, const std::string& body,
                                     std::string_view warning_start);
  void load_details(const std::vector<market::WBPromotion>& promotions);
  void sync_promotion_products(const market::WBPromotion& promotion, std::size_t number, std::size_t count,
                               const PromoCostInputs& settings);
  // The closing of a run that reached its end: the records left out as its last warning, the time.
  void finish();
  void finish_elapsed();
  void warn(std::string text) { result_.warnings.push_back(std::move(text)); }
  void progress(std::string_view stage, std::uint64_t idx, std::uint64_t total, std::string message,
                std::optional<std::string> name = std::nullopt) {
    emit_promotion_sync_progress(app_, stage, idx, total, std::move(name), std::move(message));
  }

  const webview::AppHandle& app_;
  db::Database& database_;
  const std::filesystem::path& vault_root_;
  const market::WildberriesAdapter& adapter_;
  std::string_view token_;
  std::int64_t seller_id_;
  // Monotonic, so a change of the system clock cannot distort elapsed_ms.
  time::MonotonicInstant started_;
  PromotionsSyncResult result_;
  // Keyed by promotion id. A promotion whose batch failed has no entry and is built from the
  // calendar alone.
  std::map<std::int64_t, market::WBPromotionDetails> details_;
  // Set by put_raw alone; the loops test it and go() turns it into the returned error.
  std::optional<DatabaseGone> database_gone_;
  app::LeftOutRecords left_out_;  // named in the last warning
};

// The result has two layers: the outer error comes from with_connection and ends the run, the
// inner one comes from the vault and costs only this raw copy. After an outer error later calls
// return at once.
std::optional<std::string> Run::put_raw(std::string_view endpoint, const std::string& params, const std::string& body,
                                        std::string_view warning_start) {
  if (database_gone_) return std::nullopt;
  auto put = database_.with_connection(
      [&](sqlite::Connection& connection)
          -> std::expected<std::expected<vault::RawIndexEntry, vault::VaultError>, sqlite::Error> {
        return vault::raw_store::put(connection, vault_root_, endpoint, "v1", params, seller_id_, body,
                                     "application/json");
      });
  if (!put) {
    database_gone_ = DatabaseGone{put.error().message};
    return std::nullopt;
  }
  if (!*put) {
    ++result_.raw_blobs_failed;
    warn(std::string{warning_start} + put->error().message());
    return std::nullopt;
  }
  ++result_.raw_blobs_written;
  return (*put)->sha256;
}

void Run::finish() {
  // Must follow the last left_out_.add, or later omissions would be missing from the warnings.
  for (std::string& line : left_out_.lines()) warn(std::move(line));
  finish_elapsed();
}

void Run::finish_elapsed() {
  result_.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time::active_clock().monotonic_now() - started_).count());
}

// The ids of the promotions in list order, each once: the details request refuses a repeated id,
// and the list answer may repeat one.
std::vector<std::int64_t> distinct_ids(const std::vector<market::WBPromotion>& promotions) {
  std::vector<std::int64_t> ids;
  std::set<std::int64_t> seen;
  for (const market::WBPromotion& promotion : promotions) {
    // insert() reports false for an id already seen: 7, 3, 7 gives 7, 3. Reading *promotion.id
    // relies on with_ids having run.
    if (seen.insert(*promotion.id).second) ids.push_back(*promotion.id);
  }
  return ids;
}

// The entries that carry their id, which every later step keys on; the others are counted.
std::vector<market::WBPromotion> with_ids(const std::vector<market::WBPromotion>& listed, app::LeftOutRecords& left_out) {
  // Filled with copies rather than moves, because go() still stores the whole calendar answer,
  // entries without an id included, as the raw copy.
  std::vector<market::WBPromotion> promotions;
  promotions.reserve(listed.size());
  for (const market::WBPromotion& promotion : listed) {
    if (promotion.id) {
      promotions.push_back(promotion);
    } else {
      left_out.add(texts::promotions_without_id, 1);
    }
  }
  return promotions;
}

// Fills details_ batch by batch. A failed batch leaves its promotions without details and the next
// batch is still tried; a lost database stops the loop.
void Run::load_details(const std::vector<market::WBPromotion>& promotions) {
  const std::vector<std::int64_t> all_ids = distinct_ids(promotions);
  // Rounds up: 250 ids give (250 + 99) / 100 = 3 batches, 200 give 2 and none give 0. The last of
  // the three covers positions 200 to 249.
  const std::size_t batches = (all_ids.size() + details_batch_size - 1) / details_batch_size;
  for (std::size_t batch = 0; batch < batches && !database_gone_; ++batch) {
    const std::size_t first = batch * details_batch_size;
    const std::size_t last = std::min(first + details_batch_size, all_ids.size());
    const std::vector<std::int64_t> ids(all_ids.begin() + static_cast<std::ptrdiff_t>(first),
                                        all_ids.begin() + static_cast<std::ptrdiff_t>(last));
    time::active_clock().pause(request_pause);
    progress("details", batch + 1, batches, format_text(texts::progress_batch, batch + 1, batches, ids.size()));
    auto details = market::get_promotion_details(adapter_, token_, ids);
    if (!details) {
      warn(fmt::format("get_promotion_details(batch of {}) failed: {}", ids.size(),
                       market::display_text(details.error())));
      continue;
    }
    // Sorted for the stored parameters only, so the same set of ids gives the same text whatever
    // the calendar's order: 7 and 3 give {"ids":[3,7]}.
    std::vector<std::int64_t> sorted = ids;
    std::ranges::sort(sorted);
    // Has to come before the loop below, which moves the records out of the answer.
    put_raw("wb_promotion_details", fmt::format("{{\"ids\":[{}]}}", fmt::join(sorted, ",")),
            market::write_wb_promotion_details(*details), "raw_store::put wb_promotion_details failed: ");
    left_out_.add(texts::unreadable_details, details->left_out);
    for (market::WBPromotionDetails& record : *details) {
      if (!record.id) {
        left_out_.add(texts::details_without_id, 1);
        continue;
      }
      const std::int64_t id = *record.id;
      details_.insert_or_assign(id, std::move(record));
    }
  }
}

// Gathers the products listed with in_action true and then false, analyses them together and
// stores the rows. The number is 1-based and serves the progress display.
void Run::sync_promotion_products(const market::WBPromotion& promotion, std::size_t number, std::size_t count,
                                  const PromoCostInputs& settings) {
  progress("nomenclatures", number, count, format_text(texts::progress_promotion, number, count, promotion.name),
           promotion.name);
  // The two lists are stored as separate raw copies, so each product remembers the key of the one
  // it came from.
  struct Listed {
    market::WBPromotionNomenclature product;
    std::optional<std::string> raw_ref;
  };
  std::vector<Listed> listed;
  for (const bool in_action : {true, false}) {
    time::active_clock().pause(request_pause);
    auto products = market::get_promotion_nomenclatures(adapter_, token_, *promotion.id, in_action);
    if (!products) {
      warn(fmt::format("nomenclatures(promo={}, in_action={}) failed: {}", *promotion.id, in_action,
                       market::display_text(products.error())));
      // The other list is still used, so a promotion may be analysed from one list alone.
      continue;
    }
    const std::optional<std::string> raw_ref =
        put_raw("wb_promotion_nomenclatures", fmt::format("{{\"promo_id\":{},\"in_action\":{}}}", *promotion.id, in_action),
                market::write_wb_promotion_nomenclatures(*products),
                fmt::format("raw_store::put wb_promotion_nomenclatures(promo={}, in_action={}) failed: ", *promotion.id,
                            in_action));
    // Leaves before any product row is stored, those of the first list included, since go() will
    // end with the error.
    if (database_gone_) return;
    left_out_.add(texts::unreadable_products, products->left_out);
    for (market::WBPromotionNomenclature& product : *products) {
      if (product.id) {
        listed.push_back({std::move(product), raw_ref});
      } else {
        left_out_.add(texts::products_without_id, 1);
      }
    }
  }
  // Rows from an earlier sync stay in the table; nothing here deletes them.
  if (listed.empty()) return;
  app::emit_log_info(app_, format_text(texts::log_promotion, *promotion.id, promotion.name, listed.size()));
  std::vector<PromoSkuListing> listings;
  listings.reserve(listed.size());
  for (const Listed& entry : listed) {
    const market::WBPromotionNomenclature& product = entry.product;
    // in_action comes from the product itself, not from the flag of the request that listed it.
    listings.push_back({.sku = {.currency_code = product.currencyCode,
                                .nm_id = *product.id,
                                .current_price = product.price,
                                .plan_price = product.planPrice,
                                .current_discount_pct = product.discount,
                                .plan_discount_pct = product.planDiscount,
                                .in_action = product.inAction},
                        .raw_ref_sha = entry.raw_ref});
  }
  const std::vector<WbPromotionProductRow> rows =
      analyse_promotion_products(database_, settings, *promotion.id, listings, seller_id_);
  // Counted before the write, so these are products analysed, not products stored. A row without a
  // cost price raises both counters: ten rows, three of them without one, add 10 and 3.
  for (const WbPromotionProductRow& row : rows) {
    if (!row.cost_price) ++result_.products_undefined_cost_price;
    ++result_.products_analyzed;
  }
  if (auto stored = upsert_promotion_product(database_, rows); !stored) {
    warn(fmt::format("upsert_wb_promotion_products(promo={}) failed: {}", *promotion.id, stored.error().message));
  }
}

std::expected<PromotionsSyncResult, std::string> Run::go() {
  // Read once, so that both ends of the window derive from the same instant.
  const time::UtcInstant now = time::active_clock().now().utc;
  const std::string start = time::format_pattern(now, time::utc_seconds_form);
  const std::string end = time::format_pattern(now + window_length, time::utc_seconds_form);
  progress("promotions_list", 0, 0, format_text(texts::progress_start, text::count_ru(window_days, window_noun)));
  app::emit_log_info(app_, format_text(texts::log_start, text::count_ru(window_days, window_noun)));

  auto listed = market::get_calendar_promotions(adapter_, token_, start, end);
  // Without the calendar there is nothing to work on, so this failure alone among the market
  // requests ends the run.
  if (!listed) return std::unexpected("get_calendar_promotions failed: " + market::display_text(listed.error()));
  left_out_.add(texts::unreadable_promotions, listed->left_out);
  const std::vector<market::WBPromotion> promotions = with_ids(*listed, left_out_);
  result_.promotions_total = promotions.size();
  // Types other than these two count in the total only: 7 regular, 4 auto and 1 other give 12, 7
  // and 4.
  result_.promotions_regular = std::ranges::count(promotions, std::string_view{"regular"}, &market::WBPromotion::type);
  result_.promotions_auto = std::ranges::count(promotions, std::string_view{"auto"}, &market::WBPromotion::type);
  progress("promotions_list", 0, result_.promotions_regular,
           format_text(texts::progress_found, text::count_ru(result_.promotions_total, promotions_noun),
                       result_.promotions_regular,
                       result_.promotions_auto));
  app::emit_log_info(app_, format_text(texts::log_found, text::count_ru(result_.promotions_total, promotions_noun),
                                       result_.promotions_regular,
                                  result_.promotions_auto));
  put_raw("wb_promotions", fmt::format("{{\"start\":\"{}\",\"end\":\"{}\",\"all_promo\":true}}", start, end),
          market::write_wb_promotions(*listed), "raw_store::put wb_promotions failed: ");
  if (database_gone_) return std::unexpected(database_gone_->text);

  // finish() still runs here, so entries dropped for lack of an id are reported even if none
  // remain.
  if (promotions.empty()) {
    progress("done", 0, 0, std::string{texts::progress_empty});
    app::emit_log_info(app_, texts::log_empty);
    finish();
    return std::move(result_);
  }

  progress("details", 0, result_.promotions_regular, std::string{texts::progress_details});
  app::emit_log_info(app_, texts::log_details);
  load_details(promotions);
  if (database_gone_) return std::unexpected(database_gone_->text);

  std::vector<WbPromotionRow> rows;
  rows.reserve(promotions.size());
  // Points into promotions, which must stay unchanged until the product loop has ended.
  std::vector<const market::WBPromotion*> kept;
  for (const market::WBPromotion& promotion : promotions) {
    const auto found = details_.find(*promotion.id);
    WbPromotionRow row = build_promotion_row(
        promotion, found == details_.end() ? std::nullopt : std::optional{found->second}, std::nullopt, seller_id_);
    // An entry lacking either date gets no row, and since it is not in kept either, its products
    // are never requested.
    if (row.start_date.empty() || row.end_date.empty()) {
      left_out_.add(texts::promotions_without_dates, 1);
      continue;
    }
    rows.push_back(std::move(row));
    kept.push_back(&promotion);
  }
  if (auto stored = upsert_promotion(database_, rows); !stored) {
    warn(fmt::format("upsert_wb_promotions failed: {}", stored.error().message));
  }

  // Loaded once, so the promotions of a run are all analysed with the same settings.
  const PromoCostInputs settings = load_promo_cost_settings(database_);
  std::vector<const market::WBPromotion*> regular;
  for (const market::WBPromotion* promotion : kept) {
    if (promotion->type == "regular") regular.push_back(promotion);
  }
  // A count of promotions, not of products; it includes auto promotions dropped above for missing
  // dates.
  result_.auto_skipped_nomenclatures = result_.promotions_auto;
  for (std::size_t i = 0; i < regular.size() && !database_gone_; ++i) {
    sync_promotion_products(*regular[i], i + 1, regular.size(), settings);
  }
  // Catches a loss during the last promotion, after which the loop simply ends.
  if (database_gone_) return std::unexpected(database_gone_->text);

  // Sets elapsed_ms, which the closing texts read, so it must come first.
  finish();
  const std::string seconds = text::decimal_comma(static_cast<double>(result_.elapsed_ms) / 1000.0, 1);
  progress("done", regular.size(), regular.size(), format_text(texts::progress_done, result_.products_analyzed, seconds));
  app::emit_log_info(app_, format_text(texts::log_done, result_.products_analyzed, result_.raw_blobs_written,
                                  result_.raw_blobs_failed, result_.elapsed_ms));
  return std::move(result_);
}

}  // namespace

// The Run is a temporary that lives until go() has returned, within the lifetime of the arguments
// it refers to.
std::expected<PromotionsSyncResult, std::string> sync_promotions_calendar(const webview::AppHandle& app,
                                                                          db::Database& database,
                                                                          const std::filesystem::path& vault_root,
                                                                          const market::WildberriesAdapter& adapter,
                                                                          std::string_view token,
                                                                          std::int64_t seller_id) {
  return Run(app, database, vault_root, adapter, token, seller_id).go();
}

}  // namespace quillon::promotions
