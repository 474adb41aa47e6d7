// The compliance command against the fake marketplace's default fixtures: what it answers, logs,
// requests, keeps in the raw store, writes and announces; its refusals; a second run; and the
// failures that cost only their step.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/compliance/store_steps.h"
#include "market/records/compliance/measurement_penalty.h"
#include "tests/fakes/fake_wb/script.h"
#include "tests/app/compliance/compliance_test_support.h"
#include "vault/raw_store/raw_key.h"
#include "vault/vault_layout.h"

namespace quillon::compliance::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Pauses = std::vector<std::chrono::nanoseconds>;

// The entries follow the order of the steps. The six notifications are three penalties, one
// deduction, one labeling fine and one anti-fraud week; measurements create none. The 222000 ms
// are exactly the pauses between requests, 12 + 3 × 70 seconds.
const std::string default_result =
    R"({"fetched":[{"endpoint":"wb_penalties","fetched":3,"inserted":3},{"endpoint":"wb_warehouse_measurements","fetched":2,"inserted":2},)"
    R"({"endpoint":"wb_deductions","fetched":1,"inserted":1},{"endpoint":"wb_goods_labeling","fetched":1,"inserted":1},)"
    R"({"endpoint":"wb_antifraud_orders","fetched":1,"inserted":1}],"notifications_created":6,"notifications_critical_created":2,)"
    R"("warnings":[],"elapsed_ms":222000})";

// The parameters as the raw store keeps them. The same text goes into the raw keys the tests
// compute, so its key order and spacing have to match what the command writes.
const std::string iso_params = R"({"date_from":"2025-05-01T00:00:00Z","date_to":"2025-06-30T00:00:00Z"})";

// Tests run the whole command through sync_now and then look at its traces: the answer, requests,
// pauses, log lines, events and tables. The two static helpers split a recorded request into its
// path and its parameters, so that the order of parameters cannot fail a test.
class ComplianceSync : public ComplianceTest {
 protected:
  webview::Answer sync_now() { return call("sync_compliance_now", default_period); }

  // The query pairs of a target, sorted, so that their order does not matter.
  static std::vector<std::string> pairs(const std::string& target) {
    std::vector<std::string> found;
    const auto question = target.find('?');
    if (question == std::string::npos) return found;
    std::string query = target.substr(question + 1);
    // For "a=1&b=2" the pairs end at 3 and 7; the next start is 8, past the size of 7, and the
    // loop stops. Without the <=, an empty last pair after a closing & would be lost.
    for (std::size_t start = 0; start <= query.size();) {
      // For the last pair find returns npos, which min cuts down to the end of the query.
      const std::size_t end = std::min(query.find('&', start), query.size());
      found.push_back(query.substr(start, end - start));
      start = end + 1;
    }
    std::ranges::sort(found);
    return found;
  }

  // Without a question mark find returns npos, and substr then gives the whole request.
  static std::string path_of(const std::string& request) { return request.substr(0, request.find('?')); }
};

TEST_F(ComplianceSync, DefaultRunAnswersLogsAndRequests) {
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, default_result);
  // The measurements wait only for their method's 12 seconds after the penalties' answer.
  EXPECT_EQ(pauses(), (Pauses{12s, 70s, 70s, 70s}));

  const auto sent = requests();
  ASSERT_EQ(sent.size(), 5u);
  const std::vector<std::string> iso_pairs{"dateFrom=2025-05-01T00%3A00%3A00Z", "dateTo=2025-06-30T00%3A00%3A00Z",
                                           "limit=1000", "offset=0"};
  // "tab" sorts after the date, limit and offset pairs, so appending it keeps the list in the
  // sorted order that pairs() returns.
  const auto with_tab = [&](std::string tab) {
    std::vector<std::string> tabbed = iso_pairs;
    tabbed.push_back("tab=" + tab);
    return tabbed;
  };
  EXPECT_EQ(path_of(sent[0]), "GET /analytics/api/v1/analytics/warehouse-measurements");
  EXPECT_EQ(pairs(sent[0]), with_tab("penalty")) << sent[0];
  EXPECT_EQ(path_of(sent[1]), "GET /analytics/api/v1/analytics/warehouse-measurements");
  EXPECT_EQ(pairs(sent[1]), with_tab("measurement")) << sent[1];
  EXPECT_EQ(path_of(sent[2]), "GET /analytics/api/analytics/v1/deductions");
  EXPECT_EQ(pairs(sent[2]), iso_pairs) << sent[2];
  EXPECT_EQ(path_of(sent[3]), "GET /analytics/api/v1/analytics/goods-labeling");
  // Goods labeling is asked by plain days and without limit or offset, though the command received
  // full timestamps.
  EXPECT_EQ(pairs(sent[3]), (std::vector<std::string>{"dateFrom=2025-05-01", "dateTo=2025-06-30"}));
  // Compared whole, not by its path, to show that this request has no query: the period is not
  // sent.
  EXPECT_EQ(sent[4], "GET /analytics/api/v1/analytics/antifraud-details");
  for (const auto& request : fake_->requests()) EXPECT_EQ(request.header("Authorization"), "T");

  // The lines of the steps stand between the opening line and the two closing ones. The duration
  // uses a decimal comma, so 222000 ms reads 222,0.
  EXPECT_EQ(log_lines(), framed({"ℹ️  ⚖️ Запуск синхронизации compliance…"}, default_step_lines,
                                {"ℹ️  ✅ Compliance sync завершён за 222,0с — 6 нотификаций, 0 предупреждений",
                                 "✅ ⚖️ Compliance sync завершён успешно"}));
  // One event covers the whole run and carries the number of critical notifications, 2 of the 6.
  EXPECT_EQ(other_events(),
            (std::vector<std::string>{R"(compliance_critical_alerts_created {"count":2,"source":"manual_sync"})"}));
}

TEST_F(ComplianceSync, DefaultRunKeepsRawCopiesAndStampsRows) {
  ASSERT_TRUE(sync_now().ok);
  // The anti-fraud copy has {} for parameters because its request takes none. It is filed as
  // wb_antifraud_details, while its table and its entry in the answer are called
  // wb_antifraud_orders. The labeling copy keeps the days as sent, not the timestamps.
  EXPECT_EQ(rows("SELECT endpoint, api_version, params_json FROM raw_index ORDER BY endpoint"),
            (std::vector<std::string>{"wb_antifraud_details|v1|{}", "wb_deductions|v1|" + iso_params,
                                      R"(wb_goods_labeling|v1|{"date_from":"2025-05-01","date_to":"2025-06-30"})",
                                      "wb_penalties|v1|" + iso_params, "wb_warehouse_measurements|v1|" + iso_params}));
  // Every row names the key of its step's copy.
  for (const char* table : {"wb_penalties", "wb_warehouse_measurements", "wb_deductions", "wb_goods_labeling",
                            "wb_antifraud_orders"}) {
    // The two counts agree only if no row has another seller, another stamp or a reference that is
    // missing from raw_index.
    EXPECT_EQ(integer(std::string{"SELECT count(*) FROM "} + table +
                      " t WHERE seller_id = 1 AND synced_at = '" + synced_stamp +
                      "' AND raw_ref_sha IN (SELECT sha256 FROM raw_index)"),
              integer(std::string{"SELECT count(*) FROM "} + table))
        << table;
  }
  const auto penalty_key = rows("SELECT DISTINCT raw_ref_sha FROM wb_penalties");
  ASSERT_EQ(penalty_key.size(), 1u);
  // The copy is the record writer's compact array of the fixture's three penalties.
  const auto fixture = fakes::read_fixture(fakes::default_wb_fixtures(), "analytics/api.v1.analytics.warehouse-measurements.penalty.json");
  ASSERT_TRUE(fixture.has_value());
  // The fixture goes through the record reader and writer first, because the key is computed over
  // the rewritten array of reports and not over the bytes of the response.
  const std::string body = market::write_wb_measurement_penalty_list(
      market::read_wb_measurement_penalties_response(*fixture).value().data.reports);
  EXPECT_TRUE(body.starts_with(R"([{"dimId":98151405,"nmId":9234567890,"subject":"Костюмы спортивные","prcOver":130.71,)")) << body;
  // The key depends on the endpoint, the parameters and the body together, so a change in any of
  // the three gives the copy another key.
  EXPECT_EQ(penalty_key[0], vault::compute_raw_key("wb_penalties", iso_params, body));
  EXPECT_EQ(rows("SELECT endpoint FROM raw_index WHERE sha256 = '" + penalty_key[0] + "'"),
            (std::vector<std::string>{"wb_penalties"}));
  EXPECT_EQ(rows("SELECT dim_id, subject_name, json_array_length(photo_urls_json), json_valid(photo_urls_json) "
                 "FROM wb_penalties ORDER BY dim_id"),
            (std::vector<std::string>{"96989876|Фонарики бытовые|3|1", "97079587|Масло топленое|3|1",
                                      "98151405|Костюмы спортивные|3|1"}));
  // The measurements keep the published example's values in their columns.
  EXPECT_EQ(rows("SELECT dim_id, nm_id, subject_name, volume, width, length, height, json_array_length(photo_urls_json), "
                 "dt FROM wb_warehouse_measurements ORDER BY dim_id"),
            (std::vector<std::string>{"4983331|9234567089||16.25|26|25|25|0|2025-06-05T00:00:00Z",
                                      "86840305|9234560789||39.2|66|54|11|3|2025-04-01T00:06:00Z"}));
}

TEST_F(ComplianceSync, DefaultRunStoresSixNotifications) {
  ASSERT_TRUE(sync_now().ok);
  // Both rows() and the command join with a bar, so some bars lie inside source_id: a deduction's
  // is its date, nm_id and two further ids, and an anti-fraud week's is "week" with its two dates.
  // Penalties use dim_id alone. Ordering by id shows them in the order of creation. Titles round
  // the amount, 449.83 to 450 and 501.6 to 502, while metadata_json keeps the exact value.
  EXPECT_EQ(
      rows("SELECT type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, seller_id "
           "FROM notifications ORDER BY id"),
      (std::vector<std::string>{
          "penalty|warning|wb_penalties|98151405|Штраф 450 ₽ — занижение габаритов|Артикул 9234567890 (Костюмы спортивные) — разница 131%|"
          "/monitoring#penalties&dim_id=98151405|{\"amount\":449.83,\"nm_id\":9234567890,\"dim_id\":98151405}|" +
              synced_stamp + "|1",
          "penalty|warning|wb_penalties|97079587|Штраф 350 ₽ — занижение габаритов|Артикул 9123456789 (Масло топленое) — разница 136%|"
          "/monitoring#penalties&dim_id=97079587|{\"amount\":350.08,\"nm_id\":9123456789,\"dim_id\":97079587}|" +
              synced_stamp + "|1",
          "penalty|critical|wb_penalties|96989876|Штраф 502 ₽ — занижение габаритов|Артикул 9234567809 (Фонарики бытовые) — разница 247%|"
          "/monitoring#penalties&dim_id=96989876|{\"amount\":501.6,\"nm_id\":9234567809,\"dim_id\":96989876}|" +
              synced_stamp + "|1",
          "deduction|warning|wb_deductions|2025-06-02T00:00:00Z|544454|26624352356|123333223|Удержание 248 ₽ — Подмена FBW|"
          "Артикул 544454 — 2025-06-02T00:00:00Z|/monitoring#deductions&nm_id=544454|"
          "{\"amount\":247.5,\"nm_id\":544454,\"bonus_type\":\"Подмена FBW\"}|" +
              synced_stamp + "|1",
          "goods_labeling|critical|wb_goods_labeling|2024-03-26T01:00:00Z|49434732|17346434621|18484008|"
          "Штраф 1500 ₽ — отсутствие маркировки|Артикул 49434732 — поставка #18484008|/monitoring#labeling&nm_id=49434732|"
          "{\"amount\":1500,\"nm_id\":49434732,\"income_id\":18484008}|" +
              synced_stamp + "|1",
          "antifraud|info|wb_antifraud_orders|week|2023-08-23|2023-08-29|Антифрод: подозрительные заказы за "
          "2023-08-23…2023-08-29|Подозрительная сумма заказов: 3540 ₽ (1 заказ)|/monitoring#antifraud&week=2023-08-23|"
          "{\"weekly_sum\":3540,\"orders_count\":1,\"estimated_penalty\":0,\"date_from\":\"2023-08-23\",\"date_to\":"
          "\"2023-08-29\"}|" +
              synced_stamp + "|1",
      }));
}

TEST_F(ComplianceSync, RefusalsRequestAndStoreNothing) {
  struct Case {
    std::string name;
    std::optional<std::string> profile;  // none: no profile file
    std::string payload;
    std::string answer_start;
  };
  const std::string token_missing = "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».";
  // The three profiles fail at different depths: no file, a file without sellers, and a seller
  // without a marketplace connection. The last two give the same message; the first has its own,
  // of which only the start is fixed here because a detail follows it.
  const std::vector<Case> cases{
      {"no profile file", std::nullopt, default_period, "Ошибка загрузки профиля: "},
      {"no seller", R"({"sellers":[],"spreadsheet_id":null})", default_period, token_missing},
      {"no wildberries connection",
       R"({"sellers":[{"id":"s","name":"a","marketplaces":{}}],"spreadsheet_id":null})", default_period, token_missing},
  };
  for (const Case& c : cases) {
    // The previous case's profile has to go first, or the case that expects no file would depend
    // on its place in the list.
    std::filesystem::remove(vault::profile_file_path());
    if (c.profile) write_profile(*c.profile);
    // The log grows over all the cases, so each one is judged only by the lines added after this
    // count: the opening line and nothing else.
    const std::size_t lines_before = log_lines().size();
    const auto answer = call("sync_compliance_now", c.payload);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_THAT(answer.body, StartsWith(c.answer_start)) << c.name;
    const auto lines = log_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(lines_before), lines.end()),
              (std::vector<std::string>{"ℹ️  ⚖️ Запуск синхронизации compliance…"}))
        << c.name;
  }
  // Refused while the arguments are read, so this answer names the first missing key and says
  // nothing about the profile.
  const auto no_arguments = call("sync_compliance_now", "{}");
  EXPECT_FALSE(no_arguments.ok);
  EXPECT_EQ(no_arguments.body,
            "invalid args `dateFromIso` for command `sync_compliance_now`: command sync_compliance_now missing "
            "required key dateFromIso");
  // Checked once after all the refusals: none of them sent a request, kept a raw copy or created a
  // notification.
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM notifications"), 0);
}

TEST_F(ComplianceSync, ASecondRunRewritesOnlyTheKeyedTables) {
  ASSERT_TRUE(sync_now().ok);
  const auto deductions_before = rows("SELECT * FROM wb_deductions");
  // Gives the second run a later stamp, so that a rewritten row can be told from one left alone.
  clock_.advance(1h);
  const auto again = sync_now();
  ASSERT_TRUE(again.ok) << again.body;
  // The keyed tables count their rewritten rows as inserted, while the other three report 0 for
  // rows they already hold. The three penalties written again still create no notifications, so a
  // repeated one is recognised apart from the row's own count.
  EXPECT_THAT(again.body, StartsWith(R"({"fetched":[{"endpoint":"wb_penalties","fetched":3,"inserted":3},)"
                                     R"({"endpoint":"wb_warehouse_measurements","fetched":2,"inserted":2},)"
                                     R"({"endpoint":"wb_deductions","fetched":1,"inserted":0},)"
                                     R"({"endpoint":"wb_goods_labeling","fetched":1,"inserted":0},)"
                                     R"({"endpoint":"wb_antifraud_orders","fetched":1,"inserted":0}],)"
                                     R"("notifications_created":0,"notifications_critical_created":0,"warnings":[],)"));
  EXPECT_EQ(other_events().size(), 1u);  // the first run's only
  // The same endpoints, parameters and bodies give the same keys, so the second run adds no copies
  // to the five.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 5);
  EXPECT_EQ(rows("SELECT DISTINCT synced_at FROM wb_penalties"), (std::vector<std::string>{"2026-12-15T13:03:42+00:00"}));
  // SELECT * takes in synced_at as well, so equality means that the row was not even stamped
  // again.
  EXPECT_EQ(rows("SELECT * FROM wb_deductions"), deductions_before);
}

TEST_F(ComplianceSync, EveryDownloadRefusedCostsOnlyItsStep) {
  // The penalties and the measurements are one path: its script answers both.
  for (const char* path : {"/api/v1/analytics/warehouse-measurements", "/api/analytics/v1/deductions",
                           "/api/v1/analytics/goods-labeling", "/api/v1/analytics/antifraud-details"}) {
    // Two repeats are needed for the path that penalties and measurements share; the other three
    // paths are asked once.
    script(std::string{R"({"method":"GET","role":"analytics","path":")"} + path +
           R"(","answers":[{"status":400,"body":"no","repeat":2}]})");
  }
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  // A refused download leaves no entry in "fetched", not one with zeros, and adds one warning in
  // step order. The run as a whole still answers ok.
  EXPECT_EQ(answer.body,
            R"({"fetched":[],"notifications_created":0,"notifications_critical_created":0,"warnings":[)"
            R"("⚖️ Не удалось загрузить штрафы: Ошибка HTTP 400: no","📏 Не удалось загрузить замеры: Ошибка HTTP 400: no",)"
            R"("🔄 Не удалось загрузить удержания: Ошибка HTTP 400: no","🏷️ Не удалось загрузить маркировку: Ошибка HTTP 400: no",)"
            R"("🚨 Не удалось загрузить антифрод: Ошибка HTTP 400: no"],"elapsed_ms":222000})");
  // The pauses are those of a good run: a refused request counts towards the request spacing just
  // like an answered one.
  EXPECT_EQ(pauses(), (Pauses{12s, 70s, 70s, 70s}));
  const auto lines = log_lines();
  EXPECT_EQ(lines.back(), "⚠️  ⚖️ Compliance sync завершён с предупреждениями (5)");
  // In the log a step's warning appears as an information line; only the closing line carries the
  // warning sign.
  EXPECT_NE(std::ranges::find(lines, "ℹ️  🔄 Не удалось загрузить удержания: Ошибка HTTP 400: no"), lines.end());
  EXPECT_TRUE(other_events().empty());
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 0);
}

TEST_F(ComplianceSync, StorageFailuresBecomeWarnings) {
  struct Case {
    std::string name;
    // Run in the loop just before its own sync, not when the list is built, so that one case's
    // trigger or broken folder does not affect the others.
    std::function<void()> arrange;
    std::string warning_start;
    std::string check_sql;  // answers the expected value after the run
    std::string expected;
  };
  const std::vector<Case> cases{
      {"raw folder cannot be written",
       [&] {
         // The folder is replaced by a plain file of the same name, so nothing can be created
         // beneath it.
         std::filesystem::remove_all(vault::vault_raw_cache_dir(vault_.path()));
         quillon::testing::write_text(vault::vault_raw_cache_dir(vault_.path()), "not a folder");
       },
       "raw_store::put failed for wb_penalties: ",
       "SELECT count(*) FROM wb_penalties WHERE length(raw_ref_sha) = 64", "3"},
      {"penalties refused",
       [&] { run("CREATE TRIGGER refuse BEFORE INSERT ON wb_penalties BEGIN SELECT RAISE(ABORT, 'refused'); END"); },
       "upsert wb_penalties failed: ", "SELECT count(*) FROM notifications WHERE type = 'penalty'", "3"},
      {"notifications refused",
       [&] { run("CREATE TRIGGER refuse BEFORE INSERT ON notifications BEGIN SELECT RAISE(ABORT, 'refused'); END"); },
       "insert_notification failed: ", "SELECT count(*) FROM notifications", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const auto answer = sync_now();
    ASSERT_TRUE(answer.ok) << answer.body;
    // The text includes the opening bracket of the list, so the expected warning has to be the
    // first one of the run.
    EXPECT_THAT(answer.body, HasSubstr("\"warnings\":[\"" + c.warning_start));
    // What survives differs by case. Without the raw folder the rows still carry the 64-character
    // key, although its copy was not kept. With the penalties refused their three notifications
    // are created all the same, since they come from the downloaded records and not from stored
    // rows.
    EXPECT_EQ(rows(c.check_sql), (std::vector<std::string>{c.expected}));
    if (c.name == "penalties refused") {
      // fetched counts what was downloaded and inserted what was stored, so a refused write shows
      // as 3 and 0.
      EXPECT_THAT(answer.body, HasSubstr(R"({"endpoint":"wb_penalties","fetched":3,"inserted":0})"));
    }
    if (c.name == "notifications refused") {
      EXPECT_THAT(answer.body, HasSubstr(R"("notifications_created":0,"notifications_critical_created":0)"));
    }
    // Each case starts from an empty vault again.
    run("DROP TRIGGER IF EXISTS refuse; DELETE FROM notifications; DELETE FROM wb_penalties; DELETE FROM "
        "wb_warehouse_measurements; DELETE FROM wb_deductions; DELETE FROM wb_goods_labeling; DELETE FROM "
        "wb_antifraud_orders; DELETE FROM raw_index;");
    // remove_all also deletes a plain file, so this clears the one put in place of the folder by
    // the first case. The tables have to be emptied too, because a notification that is still
    // stored would make the next case's one a repeat.
    std::filesystem::remove_all(vault::vault_raw_cache_dir(vault_.path()));
  }
}

TEST_F(ComplianceSync, ARecordWithoutItsKeyIsLeftOutOfItsPageAndCounted) {
  // Pages of three, the middle record of each without the key its row is stored under.
  script(R"({"method":"GET","role":"analytics","path":"/api/v1/analytics/warehouse-measurements","query":"tab=penalty",)"
         R"("answers":[{"body":"{\"data\":{\"reports\":[)"
         R"({\"nmId\":1,\"dimId\":11,\"dtBonus\":\"2025-06-02T00:00:00Z\",\"penaltyAmount\":10},)"
         R"({\"nmId\":2,\"dtBonus\":\"2025-06-02T00:00:00Z\",\"penaltyAmount\":20},)"
         R"({\"nmId\":3,\"dimId\":13,\"dtBonus\":\"2025-06-03T00:00:00Z\"}],\"totalCount\":3}}"}]})");
  script(R"({"method":"GET","role":"analytics","path":"/api/analytics/v1/deductions","answers":[{"body":)"
         R"("{\"data\":{\"reports\":[{\"dtBonus\":\"2025-06-02T00:00:00Z\",\"nmId\":1,\"bonusSumm\":5},)"
         R"({\"dtBonus\":\"2025-06-02T00:00:00Z\",\"bonusSumm\":6},)"
         R"({\"dtBonus\":\"2025-06-03T00:00:00Z\",\"nmId\":3,\"bonusSumm\":7}],\"total\":3}}"}]})");
  // The penalty script is limited to tab=penalty, so the measurements, which are asked on the same
  // path, are not answered with its page.
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  // fetched counts the whole page, including the record that is left out, and inserted counts the
  // two that were stored.
  EXPECT_THAT(answer.body, HasSubstr(R"({"endpoint":"wb_penalties","fetched":3,"inserted":2})"));
  EXPECT_THAT(answer.body, HasSubstr(R"({"endpoint":"wb_deductions","fetched":3,"inserted":2})"));
  // The records left out of both steps share a single warning, joined by a semicolon. The closing
  // bracket in the expected text shows that the run has no other.
  EXPECT_THAT(answer.body,
              HasSubstr(R"("warnings":["штрафов за габариты без dimId пропущено: 1; удержаний без nmId пропущено: 1"])"));
  // The third report has its key but no penaltyAmount. It is kept, and the amount is stored as 0.
  EXPECT_EQ(rows("SELECT nm_id, dim_id, penalty_amount FROM wb_penalties ORDER BY nm_id"),
            (std::vector<std::string>{"1|11|10", "3|13|0"}));
  EXPECT_EQ(rows("SELECT nm_id, bonus_summ FROM wb_deductions ORDER BY nm_id"),
            (std::vector<std::string>{"1|5", "3|7"}));
}

TEST_F(ComplianceSync, ABodyThatCannotBeWrittenLeavesRowsWithoutReference) {
  // Has to be a named object: the failure lasts as long as it lives, and a temporary would be gone
  // before the sync begins.
  const ScopedRawBodyFailure failure{"no room"};
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, HasSubstr(R"("warnings":["raw_put serialise failed for wb_penalties: no room",)"));
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 0);
  // The key is computed from the body, so without a body there is no key and the reference stays
  // NULL. A body that is written but cannot be stored is different: its rows keep the key.
  EXPECT_EQ(rows("SELECT count(*) FROM wb_penalties WHERE raw_ref_sha IS NULL"), (std::vector<std::string>{"3"}));
}

TEST_F(ComplianceSync, APoisonedLockAnswersThroughTheWarnings) {
  // Downloading needs no database, so the run gets its records and then fails at each use of the
  // store. The three checks below cover the raw copy, the rows and the notifications, and the
  // answer stays ok.
  poison_lock();
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, HasSubstr(R"("raw_store::put failed for wb_penalties: db mutex poisoned")"));
  EXPECT_THAT(answer.body, HasSubstr(R"("upsert wb_penalties failed: db mutex poisoned")"));
  EXPECT_THAT(answer.body, HasSubstr(R"("insert_notification failed: db mutex poisoned")"));
}

TEST_F(ComplianceSync, AntifraudWeeksAreGroupedAndEmptyAnswersStillKept) {
  // The two records of the week from the 6th are separated by one of the next week, so grouping
  // has to go by the dates and not by neighbouring records: 60000 + 50000 gives 110000 for two
  // orders.
  script(R"({"method":"GET","role":"analytics","path":"/api/v1/analytics/antifraud-details","answers":[{"body":)"
         R"("{\"details\":[{\"nmID\":1,\"sum\":60000,\"dateFrom\":\"2024-05-06\",\"dateTo\":\"2024-05-12\"},)"
         R"({\"nmID\":2,\"sum\":1,\"dateFrom\":\"2024-05-13\",\"dateTo\":\"2024-05-19\"},)"
         R"({\"nmID\":3,\"sum\":50000,\"dateFrom\":\"2024-05-06\",\"dateTo\":\"2024-05-12\"}]}"}]})");
  // The answer has no reports at all, which reads as an empty list and not as an error.
  script(R"({"method":"GET","role":"analytics","path":"/api/analytics/v1/deductions","answers":[{"body":"{\"data\":{}}"}]})");
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, HasSubstr(R"({"endpoint":"wb_deductions","fetched":0,"inserted":0})"));
  // The empty list is kept as well: its body is "[]", two bytes, under a key computed like the
  // others.
  EXPECT_EQ(rows("SELECT sha256, size_bytes FROM raw_index WHERE endpoint = 'wb_deductions'"),
            (std::vector<std::string>{vault::compute_raw_key("wb_deductions", iso_params, "[]") + "|2"}));
  // One notification per week, in the order in which the weeks first appear in the answer. The
  // severity differs between them: critical at 110000 and info at 1. The word for orders is
  // inflected by the count.
  EXPECT_EQ(rows("SELECT severity, body FROM notifications WHERE type = 'antifraud' ORDER BY id"),
            (std::vector<std::string>{"critical|Подозрительная сумма заказов: 110000 ₽ (2 заказа)",
                                      "info|Подозрительная сумма заказов: 1 ₽ (1 заказ)"}));
  EXPECT_EQ(integer("SELECT count(*) FROM notifications WHERE type = 'deduction'"), 0);
}

}  // namespace
}  // namespace quillon::compliance::testing
