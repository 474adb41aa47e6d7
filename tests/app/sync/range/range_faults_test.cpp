// The interval synchronisation under one marketplace fault at a time, each on a fresh vault: what the
// run answers, records in `sync_log` and logs, a database that passes its integrity check, and,
// once the fault clears, a second run that leaves every table as a clean run on a fresh vault does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "app/initial_status.h"
#include "app/records/sync_gaps.h"
#include "core/json/json.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/sync/range_test_support.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::app::testing {
namespace {

// The run's three days; the last closed week (2024-05-06 .. 12) widens its finance period.
constexpr std::string_view first_day = "2024-05-12";
constexpr std::string_view last_day = "2024-05-14";

const std::string token_refused_start =
    "Wildberries отклонил токен — подключите кабинет заново на странице «Синхронизация»: Ошибка HTTP 401";

struct FaultCase {
  std::string name;
  std::vector<std::string> faults;  // for the fake's fault switch
  std::optional<std::uint64_t> revoke_after;
  std::string reply_start;
  std::string sync_log_start;         // "status|message"
  std::vector<std::string> log_lines;  // each one of the run's log lines: its start, or "<start>*<end>"
};

std::string funnel_fault(std::string_view way) {
  return R"({"method":"POST","role":"analytics","path":"/api/analytics/v3/sales-funnel/products",)" + std::string{way} +
         "}";
}

// The first day's funnel is spoilt for every one of the client's four tries.
std::string first_funnel_fault(std::string_view way) { return funnel_fault(std::string{way} + R"(,"times":4)"); }

std::string partial(const std::string& lost) { return "Загружено не всё: " + lost; }

bool line_fits(std::string_view line, std::string_view wanted) {
  const auto star = wanted.find('*');
  if (star == std::string_view::npos) return line.starts_with(wanted);
  return line.size() >= wanted.size() - 1 && line.starts_with(wanted.substr(0, star)) &&
         line.ends_with(wanted.substr(star + 1));
}

// The rows of `dump` that `other` lacks.
std::vector<std::string> lacking(const std::vector<std::string>& dump, const std::vector<std::string>& other) {
  std::vector<std::string> rows;
  std::ranges::set_difference(dump, other, std::back_inserter(rows));
  return rows;
}

const std::vector<FaultCase>& fault_cases() {
  // Without the report the geography, asked for the report's orders, is lost with it.
  const std::string finance_lost =
      partial("финансовый отчёт за 2024-05-06 — 2024-05-14; география заказов за 2024-05-12 — 2024-05-14");
  const std::string funnel_lost = partial("аналитика за 2024-05-12");
  const std::string funnel_line = "⚠️  Не загружено: аналитика за 2024-05-12: ";
  const std::string funnel_day = "⚠️     2024-05-12 — метрик: *, не загружено: аналитика";
  static const std::vector<FaultCase> cases{
      {"finance always 500",
       {R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","status":500})"},
       {},
       "\"PARTIAL: " + finance_lost + "\"",
       "partial|" + finance_lost,
       {"⚠️  Финансовый отчёт за 2024-05-06 не загружен: Ошибка HTTP 500",
        "⚠️  Финансовый отчёт за 2024-05-14 не загружен: Ошибка HTTP 500",
        "⚠️  География заказов пропущена: финансовый отчёт не получен",
        "⚠️  Не загружено: финансовый отчёт за 2024-05-06 — 2024-05-14: Ошибка HTTP 500",
        "⚠️  Не загружено: география заказов за 2024-05-12 — 2024-05-14: не запрошена — финансовый отчёт не "
        "получен",
        "⚠️  Интервальная синхронизация завершена частично (2024-05-12 — 2024-05-14)"}},
      {"a day's funnel cut short", {first_funnel_fault(R"("cut_to":100)")}, {}, "\"PARTIAL: " + funnel_lost + "\"",
       "partial|" + funnel_lost, {funnel_day, funnel_line + "Ошибка парсинга данных: "}},
      // A product that does not read is left out and named; the same answer again could not mend it.
      {"a day's funnel without a key", {funnel_fault(R"("drop_key":"openCount","times":1)")}, {}, "\"OK\"",
       "success|OK",
       {"⚠️  нечитаемых товаров аналитики пропущено: 1 (товар 268913787: поле statistic.selected.openCount — поле "
        "отсутствует)"}},
      {"a day's funnel with a number as text", {funnel_fault(R"("text_for":"orderSum","times":1)")}, {}, "\"OK\"",
       "success|OK",
       {"⚠️  нечитаемых товаров аналитики пропущено: 1 (товар 268913787: поле statistic.selected.orderSum — "
        "ожидалось число)"}},
      // A well-formed answer that is not the funnel is asked once: its loss names where it departs.
      {"a day's funnel with null for an array", {funnel_fault(R"("null_for":"products","times":1)")}, {},
       "\"PARTIAL: " + funnel_lost + "\"", "partial|" + funnel_lost,
       {funnel_day, funnel_line + "Ошибка парсинга данных: data.products: ожидался список"}},
      {"a funnel cut once, asked again", {funnel_fault(R"("cut_to":100,"times":1)")}, {}, "\"OK\"", "success|OK",
       {"✅ Интервальная синхронизация полностью завершена!"}},
      {"advertising statistics cut short",
       {R"({"method":"GET","role":"advert","path":"/adv/v3/fullstats","cut_to":50})"},
       {},
       "\"PARTIAL: " + partial("рекламная статистика за 2024-05-12 — 2024-05-14") + "\"",
       "partial|" + partial("рекламная статистика за 2024-05-12 — 2024-05-14"),
       {"⚠️  Рекламная статистика за 2024-05-12 — 2024-05-14 не загружена: "}},
      {"advertising statistics with null arrays",
       {R"({"method":"GET","role":"advert","path":"/adv/v3/fullstats","null_for":"days"})"},
       {},
       "\"OK\"",
       "success|OK",
       {"⚠️  нечитаемых кампаний рекламной статистики пропущено: 2 (кампания 22161678: поле days — ожидался список; "
        "кампания "}},
      {"stocks cut short on every day",
       {R"({"method":"POST","role":"analytics","path":"/api/v2/stocks-report/products/products","cut_to":50})"},
       {},
       "\"PARTIAL: " + partial("остатки за 2024-05-12 — 2024-05-14") + "\"",
       "partial|" + partial("остатки за 2024-05-12 — 2024-05-14"),
       {"⚠️  Ошибка загрузки остатков за 2024-05-13: ", "⚠️     2024-05-14 — метрик: 0, не загружено: остатки"}},
      {"the token revoked after six requests", {}, 6, token_refused_start, "error|" + token_refused_start,
       {"❌ " + token_refused_start}},
  };
  return cases;
}

// A token without one category, each case on a fresh vault: no set of that category is asked again
// and none is a loss, every other table is as a clean run leaves it.
struct CategoryCase {
  std::string name;
  std::vector<std::string> faults;
  std::string category;
  std::vector<std::string> set_rows;  // the rows of the category's sets: each holds one of these
  std::string set_table;              // which the run leaves empty
  std::string role;                   // of the refused routes, asked once
  std::size_t seller_info_asked;      // none when the marketplace's words named the category
};

std::string scope_refused(std::string_view role) {
  return R"({"role":")" + std::string{role} + R"(","status":401,"detail":"token scope not allowed"})";
}

const std::vector<CategoryCase>& category_cases() {
  // The spend's metric rows with their kept sums, and the statistics' kept day counts.
  const std::vector<std::string> advertising_rows{"campaign_stats: ", "campaign_day_groups: ", "wb_campaigns",
                                                  "|api_ad_spend|", "|затраты_рекламу_факт_руб|"};
  // The orders the report's sales rewrite go with it, and the days of its kept sales.
  const std::vector<std::string> finance_rows{"financial_reports: ", "wb_financial", "orders: ", "report_sales_"};
  static const std::vector<CategoryCase> cases{
      {"advertising without «Продвижение»", {scope_refused("advert")}, "Продвижение", advertising_rows,
       "campaign_stats", "advert", 0},
      {"finance without «Финансы»", {scope_refused("finance")}, "Финансы", finance_rows, "financial_reports",
       "finance", 0},
      {"finance refused in other words while the seller information answers",
       {R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","status":401})"},
       "Финансы", finance_rows, "financial_reports", "finance", 1},
  };
  return cases;
}

// The rows outside the sets that `set_rows` name.
std::vector<std::string> outside(const std::vector<std::string>& dump, const std::vector<std::string>& set_rows) {
  std::vector<std::string> kept;
  std::ranges::copy_if(dump, std::back_inserter(kept), [&](const std::string& row) {
    return std::ranges::none_of(set_rows, [&](const std::string& part) { return row.contains(part); });
  });
  return kept;
}

// The faults that lose every request of a one-day run's pass, and the tables the pass fills.
struct LostPassCase {
  std::string options;
  std::vector<std::string> faults;
  std::string lost;
  std::vector<std::string> tables;
};

const std::vector<LostPassCase>& lost_pass_cases() {
  static const std::vector<LostPassCase> cases{
      {R"({"load_compliance":true})",
       {R"({"role":"analytics","path":"/api/v1/analytics/warehouse-measurements","status":500})",
        R"({"role":"analytics","path":"/api/analytics/v1/deductions","status":500})",
        R"({"role":"analytics","path":"/api/v1/analytics/goods-labeling","status":500})",
        R"({"role":"analytics","path":"/api/v1/analytics/antifraud-details","status":500})"},
       "штрафы и удержания за 2024-05-14",
       {"wb_penalties", "wb_warehouse_measurements", "wb_deductions", "wb_goods_labeling", "wb_antifraud_orders"}},
      {R"({"load_reputation":true})", {R"({"role":"feedbacks","status":500})"}, "отзывы и вопросы за 2024-05-14",
       {"wb_reviews", "wb_questions"}},
  };
  return cases;
}

class RangeFaults : public RangeSyncTest {
 protected:
  // Of the vault in use, which is not the fixture's own once a fresh one took its place.
  std::vector<std::string> rows(std::string_view sql) { return db::test::rows(*state_->db, sql); }
  std::int64_t integer(std::string_view sql) { return db::test::integer(*state_->db, sql); }

  // A vault of its own, migrated and empty, in place of the one before. Its seeds carry the same
  // times in every vault.
  void use_fresh_vault() {
    time::FakeClock opening{range_test_now()};
    const time::ScopedClock at_opening{opening};
    vaults_.emplace_back();
    auto database = db::test::open_or_fail(vaults_.back().path() / "primary.db");
    ASSERT_TRUE(database);
    std::string failure;
    (void)database->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      const auto report = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "vid", "0.1.0");
      if (!report) failure = report.error().message();
      return {};
    });
    ASSERT_EQ(failure, "");
    state_->db = std::move(database);
    state_->vault_root = vaults_.back().path();
  }

  webview::Answer run_range() { return sync(first_day, last_day); }

  // A fresh vault and marketplace, and the reply of a run of `day` on them.
  std::string fresh_vault_with_a_day(std::string_view day) {
    use_fresh_vault();
    fake_->reset();
    return sync(day, day).body;
  }

  // Every table but the run history, each row with its columns, sorted. Left out are what differs
  // between two vaults that hold the same data: surrogate row ids (`id`, numbered in the order of
  // writing) and the times answers were fetched and stored again.
  std::vector<std::string> table_dump() {
    static const std::vector<std::string> writing_times{"raw_index.fetched_at", "raw_index.stored_again_at"};
    std::vector<std::string> dump;
    for (const std::string& table :
         rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN ('sync_log', '_meta') "
              "AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
      dump_rows(table, dump, [&](const std::string& column) {
        return column == "id" || std::ranges::find(writing_times, table + "." + column) != writing_times.end();
      });
    }
    std::ranges::sort(dump);
    return dump;
  }

  // The rows of `tables`, each with its columns but the row id and the time it was stored at, sorted.
  std::vector<std::string> pass_rows(const std::vector<std::string>& tables) {
    std::vector<std::string> dump;
    for (const std::string& table : tables) {
      dump_rows(table, dump, [](const std::string& column) { return column == "id" || column == "synced_at"; });
    }
    std::ranges::sort(dump);
    return dump;
  }

  // Appends each row of `table` as "table: <its columns but those left out>".
  template <class LeftOut>
  void dump_rows(const std::string& table, std::vector<std::string>& dump, LeftOut left_out) {
    std::string columns;
    for (const std::string& column : rows("SELECT name FROM pragma_table_info('" + table + "')")) {
      if (left_out(column)) continue;
      columns += (columns.empty() ? "" : ",") + ("\"" + column + "\"");
    }
    for (const std::string& row : rows("SELECT " + columns + " FROM \"" + table + "\"")) {
      dump.push_back(table + ": " + row);
    }
  }

  std::vector<DayRange> gap_ranges() {
    const auto answer = harness_.invoke("get_sync_gaps");
    EXPECT_TRUE(answer.ok) << answer.body;
    return json::read<SyncGaps>(answer.body, json::Use::stored_data).value_or(SyncGaps{}).ranges;
  }

  // The sync page's «🔄 Синхронизировать»: every gap, in order, with no options.
  void catch_up() {
    for (const auto& [from, to] : gap_ranges()) sync(from, to);
  }

  // The log lines of the run that starts after `from` lines.
  std::vector<std::string> lines_since(std::size_t from) const {
    const auto lines = log_lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
  }

  void run_category_case(const CategoryCase& category_case, const std::vector<std::string>& clean) {
    SCOPED_TRACE(category_case.name);
    use_fresh_vault();
    fake_->reset();
    for (const std::string& spoilt : category_case.faults) fault(spoilt);
    const std::string named = "OK. Токен без доступа к категориям: «" + category_case.category + "»";
    const std::string mend = "⚠️  Токен не даёт доступа к категории «" + category_case.category + "»: ";
    const std::size_t before = log_lines().size();
    EXPECT_EQ(run_range().body, json::write(named).value());
    EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), std::vector<std::string>{"success|" + named});
    const auto lines = lines_since(before);
    EXPECT_EQ(std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(mend); }), 1);
    EXPECT_EQ(std::ranges::count(lines, "✅ Интервальная синхронизация полностью завершена!"), 1);
    EXPECT_TRUE(status().wildberries_connected);
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{category_case.category});
    EXPECT_EQ(initial_status(std::nullopt).wb_missing_categories, std::vector<std::string>{category_case.category})
        << "kept with the connection across a restart";
    EXPECT_EQ(requests_to("/api/v1/seller-info").size(), category_case.seller_info_asked);
    const auto requests = fake_->requests();
    EXPECT_EQ(std::ranges::count(requests, category_case.role, &fakes::RecordedRequest::role), 1) << "asked once";
    EXPECT_EQ(integer("SELECT count(*) FROM " + category_case.set_table), 0);
    const std::vector<std::string> others = outside(table_dump(), category_case.set_rows);
    const std::vector<std::string> clean_others = outside(clean, category_case.set_rows);
    EXPECT_EQ(lacking(others, clean_others), std::vector<std::string>{}) << "rows a clean run does not leave";
    EXPECT_EQ(lacking(clean_others, others), std::vector<std::string>{}) << "rows of a clean run missing";

    // The next run runs and names it again; once the token has the category, a run finds it.
    EXPECT_EQ(run_range().body, json::write(named).value());
    fake_->reset();
    EXPECT_EQ(run_range().body, "\"OK\"");
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
    EXPECT_EQ(initial_status(std::nullopt).wb_missing_categories, std::vector<std::string>{});
    EXPECT_EQ(table_dump(), clean);
  }

  void run_case(const FaultCase& fault_case, const std::vector<std::string>& clean) {
    SCOPED_TRACE(fault_case.name);
    use_fresh_vault();
    fake_->reset();
    for (const std::string& fault : fault_case.faults) ASSERT_TRUE(fake_->fault_json(fault).has_value()) << fault;
    if (fault_case.revoke_after) fake_->revoke_token_after(*fault_case.revoke_after);
    const std::size_t before = log_lines().size();
    const webview::Answer answer = run_range();
    EXPECT_TRUE(answer.body.starts_with(fault_case.reply_start)) << answer.body;
    const auto logged = rows("SELECT status || '|' || message FROM sync_log");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with(fault_case.sync_log_start)) << logged[0];
    const auto lines = lines_since(before);
    for (const std::string& wanted : fault_case.log_lines) {
      EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) { return line_fits(line, wanted); }))
          << "no line fits: " << wanted;
    }
    const bool lost = !answer.body.starts_with("\"OK\"");
    EXPECT_EQ(std::ranges::count(lines, "✅ Интервальная синхронизация полностью завершена!"), lost ? 0 : 1);
    EXPECT_EQ(status().message.starts_with("✅"), !lost) << status().message;
    EXPECT_EQ(status().wildberries_connected, !answer.body.starts_with(token_refused_start));
    EXPECT_EQ(rows("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));

    // The fault clears; the merchant connects the cabinet again where the token was refused.
    fake_->reset();
    state_->app_status.with([](AppStatus& shown) { shown.wildberries_connected = true; });
    EXPECT_EQ(run_range().body, "\"OK\"");
    const std::vector<std::string> mended = table_dump();
    EXPECT_EQ(lacking(mended, clean), std::vector<std::string>{}) << "rows a clean run does not leave";
    EXPECT_EQ(lacking(clean, mended), std::vector<std::string>{}) << "rows of a clean run missing";
  }

 private:
  std::list<db::test::TempFolder> vaults_;  // every vault of the test, removed with it
};

TEST_F(RangeFaults, EachFaultIsNamedAndASecondRunMendsIt) {
  use_fresh_vault();
  ASSERT_EQ(run_range().body, "\"OK\"");
  const std::vector<std::string> clean = table_dump();
  for (const FaultCase& fault_case : fault_cases()) run_case(fault_case, clean);
}

TEST_F(RangeFaults, ASetTheTokensCategoriesExcludeIsNamedAndNoLoss) {
  use_fresh_vault();
  ASSERT_EQ(run_range().body, "\"OK\"");
  const std::vector<std::string> clean = table_dump();
  for (const CategoryCase& category_case : category_cases()) run_category_case(category_case, clean);
}

TEST_F(RangeFaults, ATokenThatEvenTheSellerInformationRefusesFailsTheRun) {
  fake_->revoke_token_after(0);
  const webview::Answer answer = run_range();
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with(token_refused_start)) << answer.body;
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), std::vector<std::string>{"error|" + answer.body});
  EXPECT_FALSE(status().wildberries_connected);
  EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
  EXPECT_EQ(requests_to("/api/v1/seller-info").size(), 1u) << "decided once";
  EXPECT_EQ(run_range().body, "❌ Не подключен к Wildberries");
}

TEST_F(RangeFaults, ARefusalTheSellerInformationCannotTellApartIsALoss) {
  fault(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","status":401})");
  fail_always("GET", "common", "/api/v1/seller-info");
  const std::string lost = "Загружено не всё: финансовый отчёт за 2024-05-14; география заказов за 2024-05-14";
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "\"PARTIAL: " + lost + "\"");
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), std::vector<std::string>{"partial|" + lost});
  EXPECT_TRUE(status().wildberries_connected);
  EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
}

// A one-day run's pass whose requests failed after the client's tries loses its set of the day.
TEST_F(RangeFaults, APassThatLostItsRequestsLeavesItsDayAGap) {
  for (const LostPassCase& pass_case : lost_pass_cases()) {
    SCOPED_TRACE(pass_case.options);
    ASSERT_EQ(fresh_vault_with_a_day("2024-05-13"), "\"OK\"");
    for (const std::string& spoilt : pass_case.faults) fault(spoilt);
    const std::string message = "Загружено не всё: " + pass_case.lost;
    EXPECT_EQ(sync("2024-05-14", "2024-05-14", pass_case.options).body, "\"PARTIAL: " + message + "\"");
    EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log WHERE date_from = '2024-05-14'"),
              std::vector<std::string>{"partial|" + message});
    const auto gaps = harness_.invoke("get_sync_gaps");
    ASSERT_TRUE(gaps.ok) << gaps.body;
    EXPECT_NE(gaps.body.find(R"("ranges":[["2024-05-14","2024-05-14"]])"), std::string::npos) << gaps.body;
  }
}

// The catch-up runs each gap with no options, as the sync page does; a day a pass owes is a gap of
// its own, whose run then runs that pass.
TEST_F(RangeFaults, ADayAPassLostStaysAGapUntilAPassHasIt) {
  for (const LostPassCase& pass_case : lost_pass_cases()) {
    SCOPED_TRACE(pass_case.options);
    ASSERT_EQ(fresh_vault_with_a_day("2024-05-13"), "\"OK\"");
    ASSERT_EQ(sync("2024-05-14", "2024-05-14", pass_case.options).body, "\"OK\"");
    const std::vector<std::string> clean = pass_rows(pass_case.tables);
    ASSERT_FALSE(clean.empty());

    ASSERT_EQ(fresh_vault_with_a_day("2024-05-13"), "\"OK\"");
    for (const std::string& spoilt : pass_case.faults) fault(spoilt);
    EXPECT_TRUE(sync("2024-05-14", "2024-05-14", pass_case.options).body.starts_with("\"PARTIAL: "));
    EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-14", "2024-05-14"}}));
    // Still lost while the fault lasts.
    catch_up();
    EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-14", "2024-05-14"}}));

    fake_->reset();
    // A run of several days fetches every day again but runs no pass.
    EXPECT_EQ(sync("2024-05-13", "2024-05-14").body, "\"OK\"");
    EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-14", "2024-05-14"}}));
    EXPECT_EQ(pass_rows(pass_case.tables), std::vector<std::string>{});
    catch_up();
    EXPECT_EQ(pass_rows(pass_case.tables), clean);
    EXPECT_EQ(gap_ranges(), std::vector<DayRange>{});
  }
}

// Deleting the span of a day a pass lost, to fetch it again, keeps what the day owes: the catch-up
// runs the pass for it, also on a vault whose first run was that day's.
TEST_F(RangeFaults, ADeletedDayStillOwesThePassItLost) {
  for (const LostPassCase& pass_case : lost_pass_cases()) {
    ASSERT_EQ(fresh_vault_with_a_day("2024-05-13"), "\"OK\"");
    ASSERT_EQ(sync("2024-05-14", "2024-05-14", pass_case.options).body, "\"OK\"");
    const std::vector<std::string> clean = pass_rows(pass_case.tables);
    for (const bool earlier_day : {true, false}) {
      SCOPED_TRACE(pass_case.options + (earlier_day ? " after a day that came through" : " as the first run"));
      use_fresh_vault();
      fake_->reset();
      if (earlier_day) {
        ASSERT_EQ(sync("2024-05-13", "2024-05-13").body, "\"OK\"");
      }
      for (const std::string& spoilt : pass_case.faults) fault(spoilt);
      ASSERT_TRUE(sync("2024-05-14", "2024-05-14", pass_case.options).body.starts_with("\"PARTIAL: "));
      fake_->reset();
      ASSERT_TRUE(harness_.invoke("clear_database", R"({"dateFrom":"2024-05-14","dateTo":"2024-05-14"})").ok);
      EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-14", "2024-05-14"}}));
      catch_up();
      EXPECT_EQ(pass_rows(pass_case.tables), clean);
      EXPECT_EQ(gap_ranges(), std::vector<DayRange>{});
    }
  }
}

// One run of the reputation pass settles every day it owes: the catch-up runs it once.
TEST_F(RangeFaults, DaysOwedTheReputationPassAreSettledByOneRunOfIt) {
  ASSERT_EQ(fresh_vault_with_a_day("2024-05-11"), "\"OK\"");
  fault(R"({"role":"feedbacks","status":500})");
  for (const std::string_view day : {"2024-05-12", "2024-05-13", "2024-05-14"}) {
    ASSERT_TRUE(sync(day, day, R"({"load_reputation":true})").body.starts_with("\"PARTIAL: ")) << day;
  }
  fake_->reset();
  EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-12", "2024-05-12"}, {"2024-05-13", "2024-05-14"}}));
  const std::size_t before = log_lines().size();
  catch_up();
  const auto lines = lines_since(before);
  EXPECT_EQ(std::ranges::count(lines, "ℹ️  📬 Загрузка отзывов / вопросов / рейтинга..."), 1);
  EXPECT_EQ(gap_ranges(), std::vector<DayRange>{});
  EXPECT_EQ(rows("SELECT status FROM sync_log WHERE id > 4"), (std::vector<std::string>{"success", "success"}));
}

TEST_F(RangeFaults, ARefusedCategoryInAPassIsNamedAndNoLoss) {
  fault(scope_refused("feedbacks"));
  const std::string named = "OK. Токен без доступа к категориям: «Вопросы и отзывы»";
  EXPECT_EQ(sync("2024-05-14", "2024-05-14", R"({"load_reputation":true})").body, json::write(named).value());
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), std::vector<std::string>{"success|" + named});
  EXPECT_TRUE(status().wildberries_connected);
  EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{"Вопросы и отзывы"});

  // A connection made anew starts without them.
  ASSERT_TRUE(harness_.invoke("connect_wildberries", R"({"token":"T"})").ok);
  EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
  EXPECT_EQ(initial_status(std::nullopt).wb_missing_categories, std::vector<std::string>{});
}

TEST_F(RangeFaults, ADayWhoseFinanceWasLostStaysAGap) {
  ASSERT_EQ(sync("2024-05-13", "2024-05-13").body, "\"OK\"");
  const auto synced = status().last_sync;
  ASSERT_TRUE(fake_
                  ->fault_json(
                      R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","status":500})")
                  .has_value());
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body,
            "\"PARTIAL: Загружено не всё: финансовый отчёт за 2024-05-14; география заказов за 2024-05-14\"");
  const auto gaps = harness_.invoke("get_sync_gaps");
  ASSERT_TRUE(gaps.ok) << gaps.body;
  EXPECT_NE(gaps.body.find(R"("ranges":[["2024-05-14","2024-05-14"]])"), std::string::npos) << gaps.body;
  EXPECT_EQ(status().last_sync, synced);
}

// A plain 401 on the advertising routes, which the seller information tells apart as a missing
// category, and then the token revoked a few requests after that answer: the later 401s of the
// other categories ask the seller information again, which refuses the token.
TEST_F(RangeFaults, ATokenRevokedAfterACategoryWasFoundMissingFailsTheRun) {
  const std::string plain_401 = R"({"role":"advert","status":401})";
  use_fresh_vault();
  fake_->reset();
  fault(plain_401);
  const std::string named = "OK. Токен без доступа к категориям: «Продвижение»";
  EXPECT_EQ(run_range().body, json::write(named).value()) << "the 401 alone";
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), std::vector<std::string>{"success|" + named});
  const auto requests = fake_->requests();
  const auto seller_info = std::ranges::find_if(requests, [](const fakes::RecordedRequest& request) {
    return request.target.contains("/api/v1/seller-info");
  });
  ASSERT_NE(seller_info, requests.end());
  const auto answered = static_cast<std::uint64_t>(seller_info - requests.begin()) + 1;

  for (const std::uint64_t later : {0, 2, 5}) {
    SCOPED_TRACE(later);
    ASSERT_EQ(fresh_vault_with_a_day("2024-05-11"), "\"OK\"");
    fake_->reset();
    state_->app_status.with([](AppStatus& shown) { shown.wb_missing_categories.clear(); });
    fault(plain_401);
    fake_->revoke_token_after(answered + later);
    const webview::Answer answer = run_range();
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.body.starts_with(token_refused_start)) << answer.body;
    EXPECT_EQ(rows("SELECT status FROM sync_log WHERE date_from = '2024-05-12'"), std::vector<std::string>{"error"});
    EXPECT_FALSE(status().wildberries_connected);
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
    EXPECT_GE(requests_to("/api/v1/seller-info").size(), 2u);
    EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-12", "2024-05-14"}}));
    state_->app_status.with([](AppStatus& shown) { shown.wildberries_connected = true; });
  }
}

// A category the previous run found missing stays named while its routes only fail otherwise;
// an answer of them drops it.
TEST_F(RangeFaults, ATransientFailureLeavesWhatTheCabinetSaysOfACategory) {
  struct Case {
    std::string category;
    std::string role;
  };
  const std::vector<Case> cases{{"Продвижение", "advert"}, {"Финансы", "finance"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    use_fresh_vault();
    fake_->reset();
    fault(scope_refused(c.role));
    ASSERT_EQ(run_range().body, json::write("OK. Токен без доступа к категориям: «" + c.category + "»").value());
    fake_->reset();
    fault(R"({"role":")" + c.role + R"(","status":500})");
    EXPECT_TRUE(run_range().body.starts_with("\"PARTIAL: "));
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{c.category});
    EXPECT_EQ(initial_status(std::nullopt).wb_missing_categories, std::vector<std::string>{c.category});
    fake_->reset();
    EXPECT_EQ(run_range().body, "\"OK\"");
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
    EXPECT_EQ(initial_status(std::nullopt).wb_missing_categories, std::vector<std::string>{});
  }
}

// A plain 401 on every analytics route through a week while the seller information cannot tell
// the category apart: it is asked once, with the client's tries, and every further 401 of the
// category is a loss without asking. The run takes the time of its own requests, as a clean run of
// the week does, and at most that one set of tries more: four requests a minute apart at the
// seller information's published limit, and the pauses between them.
TEST_F(RangeFaults, ASellerInformationThatCannotTellIsAskedOnceAndTheRunKeepsItsPace) {
  struct Case {
    std::string name;
    std::string seller_info_fault;
  };
  const std::string seller_info = R"({"method":"GET","role":"common","path":"/api/v1/seller-info",)";
  const std::vector<Case> cases{
      {"500", seller_info + R"("status":500})"},
      {"the marketplace's own timeout, 504", seller_info + R"("status":504})"},
      {"an answer that breaks off", seller_info + R"("close_after":10})"},
  };
  const auto week_after_a_day = [&](const std::vector<std::string>& faults) {
    EXPECT_EQ(fresh_vault_with_a_day("2024-05-07"), "\"OK\"");
    for (const std::string& spoilt : faults) fault(spoilt);
    const time::MonotonicInstant started = range_clock_.monotonic_now();
    const webview::Answer answer = sync("2024-05-08", "2024-05-14");
    return std::pair{answer, range_clock_.monotonic_now() - started};
  };
  (void)week_after_a_day({});  // the limits' buckets brought onto this test's clock
  const auto [clean, clean_took] = week_after_a_day({});
  ASSERT_EQ(clean.body, "\"OK\"");
  const std::chrono::nanoseconds one_set_of_tries = 4 * 1min + (1s + 2s + 3s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [answer, took] = week_after_a_day({R"({"role":"analytics","status":401})", c.seller_info_fault});
    EXPECT_TRUE(answer.body.starts_with("\"PARTIAL: Загружено не всё: аналитика за 2024-05-08 — 2024-05-14")) << answer.body;
    EXPECT_EQ(requests_to("/api/v1/seller-info").size(), 4u) << "one request and the client's tries of it";
    EXPECT_LE(took, clean_took + one_set_of_tries);
    EXPECT_EQ(gap_ranges(), (std::vector<DayRange>{{"2024-05-08", "2024-05-14"}}));
    EXPECT_TRUE(status().wildberries_connected);
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
  }
}

// The funnel answers on two days and then a plain 401: the token has «Аналитика», so the 401 is a
// loss of its day, unless the seller information then refuses the token as a whole.
TEST_F(RangeFaults, APlainRefusalOfACategoryThatAnsweredIsALoss) {
  struct Case {
    std::string name;
    std::optional<std::string> seller_info;  // its answers; none: it answers
    std::string reply;
    std::string sync_log;
    bool connected;
    std::vector<DayRange> gaps;
  };
  const std::string lost = "Загружено не всё: аналитика за 2024-05-14";
  const std::vector<Case> cases{
      {"the seller information answers", std::nullopt, "\"PARTIAL: " + lost + "\"", "partial|" + lost, true,
       {{"2024-05-12", "2024-05-14"}}},
      {"the seller information refuses too", R"([{"status":401,"fixture":"errors/401.json","repeat":10}])",
       token_refused_start, "error|" + token_refused_start, false, {{"2024-05-12", "2024-05-14"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(fresh_vault_with_a_day("2024-05-11"), "\"OK\"");
    fake_->reset();
    script(R"({"method":"POST","role":"analytics","path":"/api/analytics/v3/sales-funnel/products","answers":[)"
           R"({"fixture":"analytics/api.analytics.v3.sales-funnel.products.json","repeat":2},)"
           R"({"status":401,"fixture":"errors/401.json","repeat":10}]})");
    if (c.seller_info) {
      script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":)" + *c.seller_info + "}");
    }
    const webview::Answer answer = run_range();
    EXPECT_TRUE(answer.body.starts_with(c.reply)) << answer.body;
    const auto logged = rows("SELECT status || '|' || message FROM sync_log WHERE date_from = '2024-05-12'");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with(c.sync_log)) << logged[0];
    EXPECT_EQ(requests_to("/api/v1/seller-info").size(), 1u);
    EXPECT_EQ(status().wildberries_connected, c.connected);
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
    EXPECT_EQ(gap_ranges(), c.gaps);
    state_->app_status.with([](AppStatus& shown) { shown.wildberries_connected = true; });
  }
}

}  // namespace
}  // namespace quillon::app::testing
