// The interval synchronisation's pure parts: the day arguments, the options' two forms, the finance
// period, the chunk plan and the three reports' daily sums.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/sync/range/day_argument.h"
#include "app/sync/range/finance_period.h"
#include "app/sync/range/options.h"
#include "app/sync/range/report_chunks.h"
#include "core/json/json.h"

namespace quillon::app {
namespace {

using namespace std::chrono;

// Checks the functions that turn a request for a range of days into work, and those that turn the
// downloaded reports into daily metric rows, without a database or a marketplace. Most tests walk
// a table of inputs and expected results, and structured results are flattened to text so that a
// failure prints readably. Dates go through this small parser, which expects valid days only;
// malformed ones are given straight to the function under test.
time::CalendarDay day(std::string_view text) { return time::parse_day(text).value(); }

TEST(DayArgument, FourDigitYearShortMonthAndDayNothingAfter) {
  struct Case {
    std::string_view text;
    // One text serves both outcomes because a refused argument is compared by its reason.
    std::string result;  // the day, or the reason
  };
  // 2024-5-1 is accepted and comes back padded as 2024-05-01. A month has at most two digits, so
  // in 2024-005-01 the third digit stands where a dash is due. 2023-02-29 is well formed but out
  // of range, as 2023 is not a leap year.
  const Case cases[] = {
      {"2024-05-01", "2024-05-01"},      {"2024-5-1", "2024-05-01"},
      {"2024-13-01", "input is out of range"}, {"2023-02-29", "input is out of range"},
      {"01.05.2024", "input contains invalid characters"}, {"24-05-01", "input contains invalid characters"},
      {"2024-05-01x", "trailing input"}, {"2024-005-01", "input contains invalid characters"},
      {"2024-05", "premature end of input"},  {"", "premature end of input"},
  };
  for (const Case& c : cases) {
    const auto parsed = sync::parse_day_argument(c.text);
    EXPECT_EQ(parsed ? time::format_day(*parsed) : parsed.error(), c.result) << c.text;
  }
}

TEST(SyncRangeOptions, ObjectOrArrayOfAtMostTwoFlags) {
  struct Case {
    std::string_view text;
    std::optional<sync::SyncRangeOptions> options;  // none: refused
  };
  // In the array form the first flag is load_compliance and the second load_reputation, and flags
  // left out are false. An unknown key such as x is ignored, but a repeated key, a text in place
  // of a flag, or a third element refuses the whole value.
  const Case cases[] = {
      {"{}", sync::SyncRangeOptions{}},
      {"[]", sync::SyncRangeOptions{}},
      {"[true]", sync::SyncRangeOptions{true, false}},
      {"[false,true]", sync::SyncRangeOptions{false, true}},
      {R"({"load_reputation":true,"x":1})", sync::SyncRangeOptions{false, true}},
      {R"({"load_compliance":true,"load_compliance":false})", std::nullopt},
      {R"({"load_compliance":"true"})", std::nullopt},
      {"[true,false,true]", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = json::read<sync::SyncRangeOptions>(c.text, json::Use::arguments);
    // The error is dropped here, so a refusal compares as an empty optional whatever its reason.
    EXPECT_EQ(read ? std::optional{*read} : std::nullopt, c.options) << c.text;
  }
}

TEST(FinancePeriod, WidenedToTheLastClosedWeekWhenTheRangeTouchesIt) {
  struct Case {
    std::string_view today, first, last, finance_first, finance_last;
  };
  // A week runs from Monday to Sunday, so on Wednesday 15 May the last closed one is 6 to 12 May.
  // A range that overlaps it grows to cover it: 1–8 May becomes 1–12, and 12–14 May becomes 6–14.
  // A range ending on 5 May or starting on 14 May only comes near it and stays as it is. On Monday
  // 13 May the week that ended the day before already counts as closed.
  const Case cases[] = {
      {"2024-05-15", "2024-05-14", "2024-05-14", "2024-05-14", "2024-05-14"},
      {"2024-05-15", "2024-05-10", "2024-05-10", "2024-05-06", "2024-05-12"},
      {"2024-05-15", "2024-05-01", "2024-05-08", "2024-05-01", "2024-05-12"},
      {"2024-05-15", "2024-05-12", "2024-05-14", "2024-05-06", "2024-05-14"},
      {"2024-05-15", "2024-04-01", "2024-05-05", "2024-04-01", "2024-05-05"},
      {"2024-05-13", "2024-05-08", "2024-05-08", "2024-05-06", "2024-05-12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sync::extend_finance_period({day(c.first), day(c.last)}, day(c.today)),
              (app::DaySpan{day(c.finance_first), day(c.finance_last)}))
        << c.today << " " << c.first << ".." << c.last;
  }
}

TEST(ChunkPlan, ChunksFromTheFirstDayTheLastOneShort) {
  const auto texts = [](const std::vector<app::DaySpan>& chunks) {
    std::vector<std::string> out;
    for (const auto& chunk : chunks) out.push_back(time::format_day(chunk.first) + ".." + time::format_day(chunk.last));
    return out;
  };
  // 30 days of April and 2 of May. By 8 this divides into four full chunks, and by 31 it leaves a
  // last chunk of a single day.
  const DaySpan thirty_two{day("2024-04-01"), day("2024-05-02")};
  EXPECT_EQ(texts(sync::plan_chunks(thirty_two, 8)),
            (std::vector<std::string>{"2024-04-01..2024-04-08", "2024-04-09..2024-04-16", "2024-04-17..2024-04-24",
                                      "2024-04-25..2024-05-02"}));
  EXPECT_EQ(texts(sync::plan_chunks(thirty_two, 31)),
            (std::vector<std::string>{"2024-04-01..2024-05-01", "2024-05-02..2024-05-02"}));
  // A range shorter than the chunk size is not stretched to fill it.
  EXPECT_EQ(texts(sync::plan_chunks({day("2024-05-14"), day("2024-05-14")}, 8)),
            (std::vector<std::string>{"2024-05-14..2024-05-14"}));
}

// Flattens each row to one text in the order given, so the comparisons also fix the order of the
// rows. The value goes through json::write, which is why 7 is expected as 7.0.
std::vector<std::string> described(const std::vector<market::NormalizedMetricRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    out.push_back(row.date + "|" + std::to_string(row.product_id) + "|" + row.product_name + "|" + row.metric + "|" +
                  json::write(row.value).value() + "|" + row.unit + "|" + row.source);
  }
  return out;
}

TEST(ReportSums, StorageAcceptanceAndSpendPerDay) {
  std::vector<market::WBPaidStorageItem> storage(4);
  // Price is multiplied by volume and summed per product and day: 2 × 3 + 0.5 × 2 = 7. The item
  // with product 0 and the item without a date are left out, though their 81 each would be plain
  // in the sum.
  storage[0].nmId = 7, storage[0].date = "2024-05-01", storage[0].warehousePrice = 2, storage[0].volume = 3;
  storage[1].nmId = 7, storage[1].date = "2024-05-01", storage[1].warehousePrice = 0.5, storage[1].volume = 2;
  storage[2].nmId = 0, storage[2].date = "2024-05-01", storage[2].warehousePrice = 9, storage[2].volume = 9;
  storage[3].nmId = 8, storage[3].warehousePrice = 9, storage[3].volume = 9;
  EXPECT_EQ(described(sync::storage_rows(storage)),
            (std::vector<std::string>{"2024-05-01|7||хранение_детализация_руб|7.0|руб|api_storage"}));

  std::vector<market::WBAcceptanceItem> acceptance(3);
  // The time is cut off to get the day, and an item with an empty date is dropped. A date too
  // short to cut, 2024-05, is kept as it is and sorts before 2024-05-01, which puts product 9
  // ahead of product 7.
  acceptance[0].nmID = 7, acceptance[0].shkCreateDate = "2024-05-01T10:20:30", acceptance[0].total = 12;
  acceptance[1].nmID = 7, acceptance[1].shkCreateDate = "", acceptance[1].total = 5;
  acceptance[2].nmID = 9, acceptance[2].shkCreateDate = "2024-05", acceptance[2].total = 1;
  EXPECT_EQ(described(sync::acceptance_rows(acceptance)),
            (std::vector<std::string>{"2024-05|9||приёмка_детализация_руб|1.0|руб|api_acceptance",
                                      "2024-05-01|7||приёмка_детализация_руб|12.0|руб|api_acceptance"}));

  std::vector<market::WBAdSpendItem> spend(3);
  // Campaigns are added up into one row per day under product 0: 100 + 50.5 = 150.5. Unlike in the
  // acceptance report, an entry with the short date 2024-05 is dropped.
  spend[0].advertId = 1, spend[0].updTime = "2024-05-01T08:00:00", spend[0].updSum = 100;
  spend[1].advertId = 2, spend[1].updTime = "2024-05-01T09:00:00", spend[1].updSum = 50.5;
  spend[2].advertId = 3, spend[2].updTime = "2024-05", spend[2].updSum = 7;
  EXPECT_EQ(described(sync::spend_rows(spend)),
            (std::vector<std::string>{"2024-05-01|0|Все кампании|затраты_рекламу_факт_руб|150.5|руб|api_ad_spend"}));
}

}  // namespace
}  // namespace quillon::app
