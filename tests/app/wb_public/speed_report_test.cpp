// The warehouse speed report over stored runs: the worked example on the seeded reference tables,
// the engine's figures and edges, the listing of runs, and the failing reads.

#include "app/wb_public/speed_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/json/json.h"
#include "tests/app/wb_public/wb_public_test_support.h"

namespace quillon::wb_public::test {
namespace {

// Filled by position in the worked example, so the field order is part of each test row. The two
// times and the quantity share one type, and swapping them would still compile.
struct Snap {
  std::int64_t nm;
  std::int64_t dest;
  std::int64_t wh;
  std::uint32_t time1;
  std::uint32_t time2;
  std::uint32_t qty;
  bool top;
};

// An absent text prints as null, which keeps it apart from a stored empty one.
std::string optional_text(const std::optional<std::string>& text) { return text ? *text : "null"; }

// The figures print in fmt's shortest exact form, so an expected 1.67 also pins the engine's
// rounding, and a whole figure such as 1 carries no decimals.
std::string render(const WarehouseSpeedRow& row) {
  return fmt::format("{} {}/{} {} {} {} {} {} {} {} {} {} {} {} {}", row.wh_id, row.office_name, row.display_name,
                     optional_text(row.federal_district), row.avg_time1_days, row.median_time1_days,
                     row.avg_time2_hours, row.median_time2_hours, row.combined_delivery_hours, row.total_qty,
                     row.coverage_dests, row.top_choice_count, row.top_choice_rate, row.recommended_priority,
                     row.is_unknown);
}

std::string render(const RegionCoverageRow& row) {
  return fmt::format("{} {} {} {} {} {} {} {}", row.region_id, row.region_name, row.wh_id, row.office_name,
                     row.selection_rate, row.avg_time1_days, row.avg_time2_hours, row.samples);
}

// Picks the render overload by row type. An overload for a further type has to stand above this
// template: the row types are declared outside this unnamed namespace, so argument-dependent
// lookup would not find a later one.
template <class Row>
std::vector<std::string> rendered(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& row : rows) out.push_back(render(row));
  return out;
}

// One warehouse's rows with these times; `tops` of them top choices.
std::vector<SpeedSnapshotRow> warehouse_rows(const std::vector<std::uint32_t>& time1, std::size_t tops) {
  std::vector<SpeedSnapshotRow> rows;
  for (std::size_t i = 0; i < time1.size(); ++i) {
    SpeedSnapshotRow row;
    row.wh_id = 1;
    // Each row gets a destination of its own, while the warehouse and the hours stay constant, so
    // only the days and the share of top choices can move the result.
    row.dest_id = static_cast<std::int64_t>(i);
    row.time1_days = time1[i];
    row.time2_hours = 10;
    row.is_top_choice = i < tops;
    rows.push_back(row);
  }
  return rows;
}

class SpeedReport : public WbPublicTest {
 protected:
  // Stores a completed run and then its snapshots. The run row comes first because its id is what
  // ties the snapshots to it. An absent warnings value goes in as such, unlike the default, which
  // is the text of an empty array.
  std::int64_t add_run(const std::vector<Snap>& snaps, std::optional<std::string> warnings = "[]") {
    // The start and both totals are the same whatever snapshots are passed, so runs added within
    // one test tie on their start.
    const auto id = insert_speed_refresh(db(), 1, "2025-03-01T12:00:00+03:00", 2, 69).value();
    EXPECT_TRUE(finish_speed_refresh(db(), id, {.status = "completed", .warnings_json = std::move(warnings)}));
    std::vector<NewSpeedSnapshot> rows;
    for (const Snap& s : snaps) {
      rows.push_back({.refresh_id = id, .nm_id = s.nm, .dest_id = s.dest, .wh_id = s.wh, .time1_days = s.time1,
                      .time2_hours = s.time2, .qty = s.qty, .is_top_choice = s.top});
    }
    EXPECT_TRUE(insert_speed_snapshots(db(), rows));
    return id;
  }
  // Goes through the dispatcher and reads the answer back into the typed report. Text that does
  // not parse fails the test but still returns an empty report, so callers assert a size before
  // they index. The default payload names no run and gets the latest one.
  WarehouseSpeedReport report(std::string_view payload = "{}") {
    const std::string body = ok("get_warehouse_speed_report_v2", payload);
    auto read = json::read<WarehouseSpeedReport>(body, json::Use::stored_data);
    EXPECT_TRUE(read) << body;
    return read.value_or(WarehouseSpeedReport{});
  }
};

// Warehouse figures count every row. Коледино has days 1, 1, 1, 2, 3 and hours 10, 14, 12, 40, 90:
// the means are 8 / 5 = 1.6 and 166 / 5 = 33.2, and the combined time is 1.6 * 24 + 33.2 = 71.6.
// The combined time comes from unrounded means: Казань gives 40 + 28.667 = 68.7, where the rounded
// 1.67 and 28.7 would give 68.8.
TEST_F(SpeedReport, TheWorkedExample) {
  add_run({{1, -364001, 507, 1, 10, 4, true},
           {2, -364001, 507, 1, 14, 6, true},
           {1, -364001, 117986, 2, 30, 2, false},
           {1, -950641, 507, 1, 12, 4, true},
           {1, -2133462, 117986, 1, 20, 2, true},
           {2, -2133462, 507, 2, 40, 6, true},
           {2, -2133462, 117986, 2, 36, 1, false},
           {1, -364763, 999, 3, 80, 1, true},
           {2, -364763, 507, 3, 90, 6, false}});
  const auto result = report();
  EXPECT_EQ(rendered(result.per_warehouse), (std::vector<std::string>{
                                                "507 Коледино/Коледино WB ЦФО 1.6 1 33.2 14 71.6 26 4 4 0.8 7 false",
                                                "117986 Казань/Казань WB ПФО 1.67 2 28.7 30 68.7 5 2 1 0.333 5 false",
                                                "999 / null 3 3 80 80 152 1 1 1 1 4 true",
                                            }));
  // Here the averages cover top choices only, while samples count all rows. Казань in region 5 has
  // 20 hours as a top choice and 36 as none, so it shows rate 0.5, 20 hours and 2 samples. A pair
  // without a top choice shows zeros.
  EXPECT_EQ(rendered(result.priority_map), (std::vector<std::string>{
                                               "1 Москва 507 Коледино 1 1 12 3",
                                               "1 Москва 117986 Казань 0 0 0 1",
                                               "5 Приволжский ФО 507 Коледино 1 2 40 1",
                                               "5 Приволжский ФО 117986 Казань 0.5 1 20 2",
                                               "9 Сибирский ФО 999  1 3 80 1",
                                               "9 Сибирский ФО 507 Коледино 0 0 0 1",
                                           }));
  // The raw text is checked as well, since the typed read would hide the field names, their order,
  // the nulls and the form of numbers such as 80.0.
  const auto body = ok("get_warehouse_speed_report_v2");
  EXPECT_TRUE(body.starts_with(R"({"refresh":{"id":1,"seller_id":1,)")) << body;
  // Warehouse 999 has no reference row: its name is empty and its district null, yet the message
  // says Unknown, and the region does not count as local.
  EXPECT_NE(body.find(R"({"region_id":9,"region_name":"Сибирский ФО","region_fo":"СФО","best_wh_id":999,)"
                      R"("best_office_name":"","best_wh_fo":null,"best_time2_hours":80.0,"is_local":false,)"
                      R"("tier":"slow","samples":2,"message":"🔴 Сибирский ФО: WB шипает из ФО «Unknown» через )"
                      R"(склад «» (80ч). В ФО региона нет твоего стока — это главная причина медленной доставки. )"
                      R"(Открой Симулятор «What if» и проверь, окупит ли поставка на локальный склад экономию на )"
                      R"(логистике."})"),
            std::string::npos)
      << body;
  EXPECT_TRUE(body.ends_with(R"(],"warnings":[]})")) << body;

  const auto& regions = result.region_coverage;
  ASSERT_EQ(regions.size(), 12u);
  // Коледино is the best warehouse here with 40 hours although Казань's top choice took 20: it was
  // chosen in 1 of 1 samples, Казань in 1 of 2. Regions with data come slowest tier first.
  EXPECT_EQ(regions[1].message,
            "⚠️ Приволжский ФО: WB шипает из ФО «ЦФО» через «Коледино» (40ч). Регион работает, но есть потенциал "
            "ускорения если положишь сток в локальный ФО.");
  EXPECT_EQ(regions[1].tier, SpeedTier::medium);
  EXPECT_EQ(regions[1].samples, 3u);
  EXPECT_EQ(regions[2].message, "✅ Москва: локальный склад «Коледино» обслуживает за 12ч.");
  EXPECT_TRUE(regions[2].is_local);
  EXPECT_EQ(regions[2].samples, 4u);
  std::vector<std::int32_t> no_data;
  // The regions without snapshots follow in id order, skipping 1, 5 and 9. Their hours are -1, not
  // zero, and they name no best warehouse.
  for (std::size_t i = 3; i < regions.size(); ++i) {
    EXPECT_EQ(regions[i].tier, SpeedTier::no_data);
    EXPECT_EQ(regions[i].best_time2_hours, -1.0);
    EXPECT_FALSE(regions[i].best_wh_id);
    no_data.push_back(regions[i].region_id);
  }
  EXPECT_EQ(no_data, (std::vector<std::int32_t>{2, 3, 4, 6, 7, 8, 10, 11, 12}));
  EXPECT_EQ(regions[3].message, "ℹ️ Московская область: данных пока нет — снапшоты не дошли до региона.");
}

TEST_F(SpeedReport, WithoutARunTheAnswerIsNullAndARunWithoutSnapshotsHasOnlyNoDataRegions) {
  EXPECT_EQ(ok("get_warehouse_speed_report_v2"), "null");
  add_run({});
  // An unknown id answers null even though another run exists; it does not fall back to the
  // latest.
  EXPECT_EQ(ok("get_warehouse_speed_report_v2", R"({"refreshId":999})"), "null");
  const auto result = report(R"({"refreshId":1})");
  EXPECT_TRUE(result.per_warehouse.empty());
  EXPECT_TRUE(result.priority_map.empty());
  ASSERT_EQ(result.region_coverage.size(), 12u);
  // With no data anywhere the id alone decides the order, so position i holds region i + 1.
  for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(result.region_coverage[i].region_id, i + 1);
}

TEST_F(SpeedReport, WarningsAreTheStoredArrayOfTextsOrNone) {
  // Anything but an array made up of texts gives no warnings, and neither bad content nor an
  // absent value is an error.
  const std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>> cases = {
      {R"(["a","b"])", {"a", "b"}}, {R"( [ "a" ] )", {"a"}}, {R"("x")", {}}, {"{}", {}}, {"[1]", {}},
      {std::nullopt, {}},
  };
  for (const auto& [stored, warnings] : cases) {
    EXPECT_EQ(parse_refresh_warnings(stored), warnings) << stored.value_or("NULL");
  }
  add_run({}, R"(["a","b"])");
  EXPECT_EQ(report().warnings, (std::vector<std::string>{"a", "b"}));
}

TEST(SpeedEngine, MediansPrioritiesAndTiers) {
  // An even count takes the mean of the two middle values, (1 + 2) / 2 = 1.5, and an empty list
  // gives 0.
  EXPECT_EQ(median_of(std::vector<std::uint32_t>{1, 1, 2, 3}), 1.5);
  EXPECT_EQ(median_of(std::vector<std::uint32_t>{}), 0.0);
  struct Case {
    std::vector<std::uint32_t> time1;
    std::size_t tops;
    unsigned priority;
  };
  // With both rows at one day, going from two top choices to none lowers the priority from 10 to
  // 6. Slower deliveries lower it further, down to 1 for three days without a top choice.
  const std::vector<Case> cases = {
      {{1, 1}, 2, 10}, {{1, 1}, 0, 6}, {{2, 2}, 1, 5}, {{3, 3}, 0, 1}, {{2, 3}, 0, 2},
  };
  const WarehouseIndex no_warehouses;
  const logistics::WarehouseDistrictMap no_districts;
  for (const Case& c : cases) {
    const auto rows = compute_warehouse_speed_rows(warehouse_rows(c.time1, c.tops), no_warehouses, no_districts);
    // All rows carry warehouse 1 and must fold into one result, which the next line indexes.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recommended_priority, c.priority) << fmt::format("{} {}", c.time1, c.tops);
  }

  const std::vector<DestCatalogRow> catalogue = {{.dest_id = 1, .region_id = 1, .region_name = "R"}};
  // Both limits are inclusive: 24 hours is still fast and 72 still medium, while 73 is slow.
  for (const auto& [hours, tier] : std::vector<std::pair<std::uint32_t, SpeedTier>>{
           {24, SpeedTier::fast}, {72, SpeedTier::medium}, {73, SpeedTier::slow}}) {
    SpeedSnapshotRow row;
    row.dest_id = 1;
    row.wh_id = 5;
    row.time2_hours = hours;
    // Regional averages in the worked example ignore other rows, so the hours under test need this
    // flag.
    row.is_top_choice = true;
    const auto regions = compute_region_priority(std::vector{row}, catalogue, no_warehouses, no_districts);
    EXPECT_EQ(regions.at(0).tier, tier) << hours;
  }
}

TEST_F(SpeedReport, RunsAreListedAsTheirRowsNewestFirst) {
  // Two more runs than the default limit of 10. Ids rise with the dates, so run 12 leads the list.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(insert_speed_refresh(db(), 1, fmt::format("2025-03-{:02}T10:00:00+03:00", i + 1), 3, 69));
  }
  const auto body = ok("list_warehouse_speed_refreshes");
  const auto runs = json::read<std::vector<SpeedRefreshRow>>(body, json::Use::stored_data).value();
  EXPECT_EQ(runs.size(), 10u);
  EXPECT_TRUE(body.starts_with(R"([{"id":12,"seller_id":1,"started_at":"2025-03-12T10:00:00+03:00",)"
                               R"("completed_at":null,"skus_total":3,"dests_total":69,"requests_sent":0,)"
                               R"("requests_failed":0,"duration_ms":null,"status":"running","error_message":null,)"
                               R"("warnings_json":null},)"))
      << body;
  // Zero is a real limit and gives an empty list, not the default; a negative one is refused by
  // name.
  EXPECT_EQ(ok("list_warehouse_speed_refreshes", R"({"limit":0})"), "[]");
  EXPECT_TRUE(refused("list_warehouse_speed_refreshes", R"({"limit":-1})")
                  .starts_with("invalid args `limit` for command `list_warehouse_speed_refreshes`: "));
}

TEST_F(SpeedReport, AFailingReadAnswersItsStep) {
  // The run has to be stored before the lock is poisoned, as storing it needs the same lock. Each
  // refusal then names the first read of its command, which differs between the latest run and a
  // run asked for by id.
  add_run({});
  poison_lock();
  EXPECT_EQ(refused("get_warehouse_speed_report_v2"), "Ошибка чтения latest refresh: db mutex poisoned");
  EXPECT_EQ(refused("get_warehouse_speed_report_v2", R"({"refreshId":1})"),
            "Ошибка чтения refresh row: db mutex poisoned");
  EXPECT_EQ(refused("list_warehouse_speed_refreshes"), "Ошибка чтения списка refresh'ов: db mutex poisoned");
  EXPECT_EQ(refused("start_warehouse_speed_refresh"), "Ошибка чтения SKU: db mutex poisoned");
}

}  // namespace
}  // namespace quillon::wb_public::test
