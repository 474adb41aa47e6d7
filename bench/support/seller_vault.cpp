/*
 * Builds one seller's vault under a HOME and, for a benchmark, opens it. The application's start
 * creates the schema, write_rows fills the tables over its held connection, the application's own
 * computations then run over those rows, and a second start finishes the vault before the rows are
 * counted. The list of days, the catalogue and the random generator are made once and handed to
 * the parts, so that they describe the same products over the same span. Steps answer
 * std::expected, and the first failure met ends the making with its text.
 */
#include "bench/support/seller_vault.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/app_context.h"
#include "app/responses/queue_building.h"
#include "app/startup/start_vault.h"
#include "bench/support/seller_adverts.h"
#include "bench/support/seller_alerts.h"
#include "bench/support/seller_charges.h"
#include "bench/support/seller_feedback.h"
#include "bench/support/seller_promotions.h"
#include "bench/support/seller_records.h"
#include "bench/support/seller_reports.h"
#include "bench/support/seller_stock.h"
#include "bench/support/seller_trade.h"
#include "bench/support/timing.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "vault/vault_layout.h"

namespace quillon::bench {
namespace {

namespace fs = std::filesystem;

// The names go into the SQL of count_rows as they stand, so each must be a plain table name; their
// order is the order of the rows reported.
constexpr const char* counted_tables[] = {
    "orders",           "orders_geo",         "financial_reports", "normalized_metrics",    "stocks_products",
    "stocks_sizes_offices", "campaign_stats", "analytics",         "known_skus",            "product_attributes",
    "plan_values",      "sync_log",           "dds_accounts",      "dds_counterparties",    "dds_mapping_rules",
    "dds_transactions", "wb_reviews",         "wb_questions",      "wb_penalties",          "wb_deductions",
    "wb_promotions",    "wb_promotion_products", "response_queue", "notifications",         "metric_day_sums",
    "metric_month_sums",
};

// The days of the span, oldest first.
std::vector<std::string> span_days(const SellerShape& shape) {
  time::CalendarDay last;
  if (auto given = time::parse_day(shape.last_day)) {
    last = *given;
  } else {
    // With no last day that parses, the span ends yesterday by local time. UTC and offset come
    // from one reading of the clock, so they cannot disagree around midnight.
    const time::Now now = time::active_clock().now();
    last = time::day_of(now.utc, now.local_offset) - std::chrono::days{1};
  }
  std::vector<std::string> days;
  // Counting down gives the oldest day first: 3 days ending on the 10th give the 8th, 9th and
  // 10th. Later code relies on this order when it takes back() as the last day.
  for (int i = shape.days - 1; i >= 0; --i) days.push_back(time::format_day(last - std::chrono::days{i}));
  return days;
}

// The application's start on `home`, as `quillon` started with HOME set to it.
app::VaultStartup start_on(const fs::path& home) {
  // HOME is overwritten even when set. The XDG variables go because a value left in one of them
  // could lead the application to folders outside `home`.
  setenv("HOME", home.c_str(), 1);
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(variable);
  return app::start_vault(APP_VERSION);
}

// Puts the step's name before the database's message, since the message alone would not tell which
// step failed.
std::expected<void, std::string> text_of(const std::expected<void, sqlite::Error>& done, std::string_view step) {
  if (!done) return std::unexpected(fmt::format("{}: {}", step, done.error().message));
  return {};
}

// The days' trade with its reports and adverts, a week a transaction.
std::expected<void, sqlite::Error> write_trade(SellerFill& fill, const std::vector<market::SyncPlanValue>& plans) {
  SellerStock stock(fill.catalog, fill.random);
  SellerTrade trade(fill, stock);
  SellerReports reports(fill, stock, plans);
  SellerAdverts adverts(fill);
  // Ten days make two transactions, days 0 to 6 and 7 to 9; std::min keeps the last week within
  // the span.
  for (std::size_t week = 0; week < fill.days.size(); week += 7) {
    auto transaction = sqlite::Transaction::begin_deferred(fill.connection);
    if (!transaction) return std::unexpected(transaction.error());
    for (std::size_t day = week; day < std::min(week + 7, fill.days.size()); ++day) {
      // The order within a day matters: trade() replaces what products() answers, the reports and
      // adverts read it for the same day, and the stock's day ends only after the reports have
      // been written from it.
      trade.trade(day);
      reports.report(day, trade.products());
      adverts.advertise(day, trade.products());
      stock.end_day();
    }
    if (auto committed = transaction->commit(); !committed) return committed;
  }
  // The loop tests only its transactions; what failed among the rows is asked here, once, after
  // the weeks have been committed.
  if (auto done = trade.finish(); !done) return done;
  if (auto done = reports.finish(); !done) return done;
  return adverts.finish();
}

// Every part written through plain inserts, on the held connection; answers the unanswered reviews.
std::expected<UnansweredReviews, sqlite::Error> write_rows(SellerFill& fill) {
  // The rows come past the kept sums: the next start builds them. A vault cut short is made again,
  // so its writes do not wait for the disk.
  if (auto done = fill.connection.execute_batch(
          "PRAGMA cache_size = -262144; PRAGMA synchronous = OFF; DELETE FROM metric_sums_state;");
      !done) {
    return std::unexpected(done.error());
  }
  // Made once and used twice, for the plan rows and for the reports, so that both work from the
  // same values.
  const std::vector<market::SyncPlanValue> plans = seller_plans(fill);
  {
    // The block ends this transaction's object before write_trade begins its own on the same
    // connection: SQLite does not nest BEGIN.
    auto transaction = sqlite::Transaction::begin_deferred(fill.connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto done = write_seller_catalogue(fill); !done) return std::unexpected(done.error());
    if (auto done = write_seller_plans(fill, plans); !done) return std::unexpected(done.error());
    if (auto done = write_sync_log(fill); !done) return std::unexpected(done.error());
    if (auto done = transaction->commit(); !done) return std::unexpected(done.error());
  }
  if (auto done = write_trade(fill, plans); !done) return std::unexpected(done.error());
  auto transaction = sqlite::Transaction::begin_deferred(fill.connection);
  if (!transaction) return std::unexpected(transaction.error());
  auto unanswered = write_reviews(fill);
  if (!unanswered) return unanswered;
  if (auto done = write_questions(fill); !done) return std::unexpected(done.error());
  auto raised = write_charges(fill);
  if (!raised) return std::unexpected(raised.error());
  // Comes after the reviews and charges because it takes what both answered: the unanswered
  // reviews and what write_charges raised.
  if (auto done = write_notifications(fill, std::move(*raised), *unanswered); !done) return std::unexpected(done.error());
  if (auto done = transaction->commit(); !done) return std::unexpected(done.error());
  LedgerShape ledger = fill.shape.ledger;
  // The ledger ends on the trade's last day and counts back from it, both ends included: 730 days
  // begin 729 days before that day. The parsed day is used without a test because span_days
  // formatted it itself.
  ledger.first_day = time::format_day(*time::parse_day(fill.days.back()) - std::chrono::days{ledger.days - 1});
  if (auto done = fill_ledger(fill.connection, ledger); !done) return std::unexpected(done.error());
  return unanswered;
}

// The profit and loss of every day, a month at a time, as the synchronisations materialise it.
std::expected<void, std::string> materialize_pnl(db::Database& database, const std::vector<std::string>& days) {
  // Pieces of 31 days, not calendar months: 365 days give indexes 0 to 30, 31 to 61 and so on, and
  // a twelfth piece from 341 to 364. The pieces do not overlap, and std::min stops the last one at
  // the final day.
  for (std::size_t first = 0; first < days.size(); first += 31) {
    const std::string& last = days[std::min(first + 30, days.size() - 1)];
    auto written = analytics::materialize_pnl_metrics(database, days[first], last);
    if (!written) return std::unexpected("profit and loss: " + written.error().message);
  }
  return {};
}

// The answer queue of a seller who answered by rules with automatic sending on, and has paused it
// since: the newest unanswered reviews decided by the application's queue building.
std::expected<void, std::string> build_answer_queue(db::Database& database, const UnansweredReviews& reviews,
                                                    std::size_t wanted) {
  const auto run = [&](std::string_view sql) {
    return database.with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
  };
  // Must run before the queue is built, which is to decide under automatic sending. The closing
  // update resets only the settings, so the changed rules stay on auto_send.
  if (auto done = text_of(run("UPDATE response_settings SET auto_send_enabled = 1, daily_auto_send_cap = 100000; "
                              "UPDATE response_rules SET action = 'auto_send' WHERE action = 'suggest';"),
                          "answer rules");
      !done) {
    return done;
  }
  std::uint64_t queued = 0;
  constexpr std::size_t batch = 1000;
  for (std::size_t first = 0; first < reviews.size() && queued < wanted; first += batch) {
    // The loop's condition keeps `queued` below `wanted`, so the unsigned difference cannot wrap.
    // With 1500 wanted and 700 queued from the first batch, the second takes at most 800 reviews.
    const auto count = std::min({batch, reviews.size() - first, static_cast<std::size_t>(wanted - queued)});
    queued += responses::build_response_queue(database, std::span(reviews).subspan(first, count), 1).queued_for_auto_send;
  }
  return text_of(run("UPDATE response_settings SET auto_send_enabled = 0, daily_auto_send_cap = 50;"), "answer settings");
}

std::vector<std::pair<std::string, std::int64_t>> count_rows(db::Database& database) {
  std::vector<std::pair<std::string, std::int64_t>> rows;
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const char* table : counted_tables) {
      const auto count = connection.query_one(fmt::format("SELECT count(*) FROM {}", table), {},
                                              sqlite::first_column<std::int64_t>);
      // A count that fails is kept as -1, which tells it from an empty table's 0 and lets the
      // other tables still be counted.
      rows.emplace_back(table, count.value_or(-1));
    }
    return {};
  });
  return rows;
}

// The shape SELLER_VAULT_SIZE asks for, else `shape`.
SellerShape asked_shape(const SellerShape& shape) {
  const char* size = std::getenv("SELLER_VAULT_SIZE");
  int products = 0;
  int days = 0;
  // Both numbers must be read and be at least 1: "200x90" is taken, while "200" yields one number
  // and falls back to `shape`, as an unset variable does.
  if (size == nullptr || std::sscanf(size, "%dx%d", &products, &days) != 2 || products < 1 || days < 1) return shape;
  return SellerShape::for_size(products, days);
}

}  // namespace

// Scales the default counts, taken as those of 1,000 products over 365 days, by products times
// days. For 100 products and 73 days the scale is 0.02: a count of 5,000 becomes 100, and one of
// 300 would become 6 but is held at 10.
SellerShape SellerShape::for_size(int products, int days) {
  SellerShape shape;
  const double scale = static_cast<double>(products) * days / (1000.0 * 365.0);
  const auto scaled = [&](std::size_t count) { return std::max<std::size_t>(static_cast<std::size_t>(count * scale), 10); };
  shape.products = products;
  shape.days = days;
  shape.reviews = scaled(shape.reviews);
  shape.questions = scaled(shape.questions);
  shape.penalties = scaled(shape.penalties);
  shape.deductions = scaled(shape.deductions);
  shape.answer_queue = scaled(shape.answer_queue);
  shape.notifications = scaled(shape.notifications);
  // Follows the days alone, two for each 30: 73 days give 146 / 30 = 4 in whole numbers, and a
  // short span still gets 2.
  shape.promotions = std::max<std::size_t>(2, static_cast<std::size_t>(days) * 2 / 30);
  shape.ledger.transactions = scaled(shape.ledger.transactions);
  // Grows four times as fast as the rest and stops at 200 from a scale of 0.25 on; a scale of 0.02
  // gives 16, raised to 20.
  shape.ledger.counterparties = std::max<std::size_t>(20, static_cast<std::size_t>(200 * std::min(scale * 4, 1.0)));
  shape.ledger.days = days * 2;
  return shape;
}

fs::path seller_vault_database(const fs::path& home) { return vault::vault_db_path(home / "Documents" / "Quillon"); }

// Refuses an existing vault before anything is touched, since the rows are meant for a fresh one.
// Each phase is timed by itself, and the row counts come from the second start's database.
std::expected<SellerVaultMade, std::string> make_seller_vault(const fs::path& home, const SellerShape& shape) {
  if (shape.products < 1 || shape.days < 1) return std::unexpected("a vault needs a product and a day at least");
  if (fs::exists(seller_vault_database(home))) return std::unexpected("a vault is there already: " + home.string());
  SellerVaultMade made;
  std::mt19937_64 random(shape.seed);
  const std::vector<std::string> days = span_days(shape);
  const SellerCatalog catalog = make_seller_catalog(shape.products, shape.days, shape.orders_per_product_day, random);
  // Holds success until a timed lambda puts an error in it: seconds_of returns only the time, so
  // the lambdas report through this variable.
  std::expected<void, std::string> done;
  {
    // The block destroys the first start before the second opens the same vault; `unanswered`
    // lives here because the queue needs it after the rows are written.
    std::optional<app::VaultStartup> first;
    UnansweredReviews unanswered;
    made.fill_seconds = seconds_of([&] {
      first.emplace(start_on(home));
      if (first->recovery) return void(done = std::unexpected("the application's start went into recovery"));
      auto written = first->db->with_connection([&](sqlite::Connection& connection) {
        SellerFill fill{shape, catalog, days, random, connection, {}};
        return write_rows(fill);
      });
      if (!written) return void(done = std::unexpected("rows: " + written.error().message));
      unanswered = std::move(*written);
    });
    if (!done) return std::unexpected(done.error());
    db::Database& database = *first->db;
    made.computed_seconds = seconds_of([&] {
      // Each step runs only while `done` still holds success, so the first error is the one kept.
      done = materialize_pnl(database, days);
      if (done) done = write_promotions(database, catalog, days, shape.promotions, random);
      if (done) done = build_answer_queue(database, unanswered, shape.answer_queue);
    });
    if (!done) return std::unexpected(done.error());
  }
  std::optional<app::VaultStartup> second;
  made.start_seconds = seconds_of([&] { second.emplace(start_on(home)); });
  if (second->recovery) return std::unexpected("the application's second start went into recovery");
  made.database = seller_vault_database(home);
  made.rows = count_rows(*second->db);
  return made;
}

// The lambda given to vault_ writes home_ and made_, so both must stay declared before vault_ in
// the class: members are constructed in that order, and a later one would not exist yet.
SellerVault::SellerVault(const SellerShape& shape)
    : vault_("seller-vault", [&](const fs::path& folder) -> std::expected<fs::path, std::string> {
        // An empty SELLER_VAULT_HOME counts as unset. With a kept vault made_ stays empty and the
        // asked shape is not used.
        if (const char* kept = std::getenv("SELLER_VAULT_HOME"); kept != nullptr && *kept != '\0') {
          home_ = kept;
          if (!fs::exists(seller_vault_database(home_))) return std::unexpected("no vault under " + home_.string());
          return seller_vault_database(home_);
        }
        home_ = folder;
        auto made = make_seller_vault(folder, asked_shape(shape));
        if (!made) return std::unexpected(made.error());
        made_ = std::move(*made);
        return made_->database;
      }) {}

}  // namespace quillon::bench
