// The compliance answers' records that the published schemas leave without a key or with an
// optional member left out: a page of three whose middle record lacks its key reads whole, that
// record holding no key (the compliance sync leaves it out and counts it), and each optional member
// left out reads as its default.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "core/json/value.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"

namespace quillon::market {
namespace {

// An answer's records as the list writer gives them, or the reader's failure.
using ReadList = std::function<std::expected<std::string, json::ReadError>(const std::string&)>;

// Joins a reader, a picker of the record list and a list writer into one function from text to
// text. The record types differ from answer to answer, so turning the result into written JSON is
// what lets a single table and loop serve all of them. The three steps are plain function
// pointers, from which the template types are deduced.
template <typename Answer, typename Records, typename Record>
ReadList list_reader(std::expected<Answer, json::ReadError> (*read)(std::string_view),
                     Records (*records)(const Answer&), std::string (*write)(const std::vector<Record>&)) {
  // Captures by copy because the returned function outlives this call and its parameters.
  return [=](const std::string& body) -> std::expected<std::string, json::ReadError> {
    auto answer = read(body);
    // The reader's failure is passed on unchanged, so a test can print its text.
    if (!answer) return std::unexpected(answer.error());
    return write(records(*answer));
  };
}

// The unary plus turns the lambda into a function pointer. Without it the template could not
// deduce its types, since deduction does not apply the conversion from a lambda. The same holds
// for the readers below.
const ReadList penalties = list_reader(
    read_wb_measurement_penalties_response,
    +[](const WBMeasurementPenaltiesResponse& answer) { return answer.data.reports; }, write_wb_measurement_penalty_list);
const ReadList measurements = list_reader(
    read_wb_warehouse_measurements_response,
    +[](const WBWarehouseMeasurementsResponse& answer) { return answer.data.reports; },
    write_wb_warehouse_measurement_list);
const ReadList deductions = list_reader(
    read_wb_deductions_response, +[](const WBDeductionsResponse& answer) { return answer.data.reports; },
    write_wb_deduction_list);
// This answer has no `data` envelope: its list sits directly under `report`, as the anti-fraud
// list does under `details`. The heads and tails in the page table have to match.
const ReadList labelling = list_reader(
    deserialize_wb_goods_labeling_response, +[](const WBGoodsLabelingResponse& answer) { return answer.report; },
    write_wb_goods_labeling_item_list);
const ReadList antifraud = list_reader(
    deserialize_wb_antifraud_response, +[](const WBAntifraudResponse& answer) { return answer.details; },
    write_wb_antifraud_order_list);

// What `key` holds in each written record: its JSON text, "null" for a none.
std::vector<std::string> held(const std::string& written, const std::string& key) {
  std::vector<std::string> values;
  // The parsed value is kept in a local because the loop below walks an array that lives inside
  // it.
  const auto list = json::read<json::Value>(written, json::Use::stored_data).value();
  for (const json::Value& record : *list.get_if<json::Value::Array>()) {
    // Looks the key up in the written record, so a member that holds nothing must still be
    // written, as null or "", and not dropped. Writing the value out again gives its JSON text: a
    // string keeps its quotes, so an empty one is `""` and cannot be confused with a none.
    values.push_back(json::write(record.get_if<json::Value::Object>()->at(key)).value());
  }
  return values;
}

// One page of the table below, filled by position, so the order of the members matters. `head`,
// the records joined by commas, and `tail` together must form a complete answer.
struct Page {
  const char* name;
  ReadList read;
  std::string head;  // the answer up to its list
  std::string tail;  // the answer after it
  std::vector<std::string> records;  // three records
  // Spelled exactly as the writer spells it, since it is looked up in the written records:
  // deductions use `nmId`, labelling uses `nmID`.
  std::string key;
  std::vector<std::string> held;  // what the key holds in each record read
};

TEST(ComplianceKeylessRecords, APageOfThreeReadsWholeWhenOneLacksItsKey) {
  // These fragments hold the members that a page does not vary, without braces, so that a record
  // can be put together with or without its key. `penalty` has no `dimId`, for example: the first
  // and third records of its page add one, the middle record does not.
  const std::string penalty = R"("nmId":1,"dtBonus":"2025-06-02T00:00:00Z","penaltyAmount":10)";
  const std::string measurement = R"("nmId":1,"dt":"2025-06-02T00:00:00Z")";
  const std::string deduction = R"("bonusSumm":5)";
  const std::string fine = R"("amount":1)";
  const std::string order = R"("sum":1,"dateTo":"2024-05-12")";
  // The first and third records have the key and the middle one lacks it. What the middle must
  // hold depends on the member: a missing number key is written as null, a missing day as an empty
  // string. The days may be short texts such as "a" because these readers take them as plain
  // strings.
  const Page pages[] = {
      {"penalty dimId", penalties, R"({"data":{"reports":[)", "]}}",
       {"{\"dimId\":11," + penalty + "}", "{" + penalty + "}", "{\"dimId\":13," + penalty + "}"}, "dimId",
       {"11", "null", "13"}},
      {"penalty dtBonus", penalties, R"({"data":{"reports":[)", "]}}",
       {R"({"dimId":1,"dtBonus":"2025-06-02T00:00:00Z"})", R"({"dimId":2})", R"({"dimId":3,"dtBonus":"d"})"},
       "dtBonus", {R"("2025-06-02T00:00:00Z")", R"("")", R"("d")"}},
      {"measurement dimId", measurements, R"({"data":{"reports":[)", "]}}",
       {"{\"dimId\":11," + measurement + "}", "{" + measurement + "}", "{\"dimId\":13," + measurement + "}"}, "dimId",
       {"11", "null", "13"}},
      {"measurement dt", measurements, R"({"data":{"reports":[)", "]}}",
       {R"({"dimId":1,"dt":"a"})", R"({"dimId":2})", R"({"dimId":3,"dt":"c"})"}, "dt",
       {R"("a")", R"("")", R"("c")"}},
      {"deduction nmId", deductions, R"({"data":{"reports":[)", "]}}",
       {R"({"dtBonus":"a","nmId":1,)" + deduction + "}", R"({"dtBonus":"b",)" + deduction + "}",
        R"({"dtBonus":"c","nmId":3,)" + deduction + "}"},
       "nmId", {"1", "null", "3"}},
      {"deduction dtBonus", deductions, R"({"data":{"reports":[)", "]}}",
       {R"({"dtBonus":"a","nmId":1,)" + deduction + "}", R"({"nmId":2,)" + deduction + "}",
        R"({"dtBonus":"c","nmId":3,)" + deduction + "}"},
       "dtBonus", {R"("a")", R"("")", R"("c")"}},
      {"labelling nmID",
       labelling,
       R"({"report":[)", "]}",
       {R"({"date":"a","nmID":1,)" + fine + "}", R"({"date":"b",)" + fine + "}",
        R"({"date":"c","nmID":3,)" + fine + "}"},
       "nmID", {"1", "null", "3"}},
      {"labelling date",
       labelling,
       R"({"report":[)", "]}",
       {R"({"date":"a","nmID":1,)" + fine + "}", R"({"nmID":2,)" + fine + "}",
        R"({"date":"c","nmID":3,)" + fine + "}"},
       "date", {R"("a")", R"("")", R"("c")"}},
      {"anti-fraud nmID",
       antifraud,
       R"({"details":[)", "]}",
       {R"({"nmID":1,"dateFrom":"a",)" + order + "}", R"({"dateFrom":"b",)" + order + "}",
        R"({"nmID":3,"dateFrom":"c",)" + order + "}"},
       "nmID", {"1", "null", "3"}},
      {"anti-fraud dateFrom",
       antifraud,
       R"({"details":[)", "]}",
       {R"({"nmID":1,"dateFrom":"a",)" + order + "}", R"({"nmID":2,)" + order + "}",
        R"({"nmID":3,"dateFrom":"c",)" + order + "}"},
       "dateFrom", {R"("a")", R"("")", R"("c")"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    // For the labelling pages this gives `{"report":[first,second,third]}`.
    const auto written = page.read(page.head + page.records[0] + "," + page.records[1] + "," + page.records[2] + page.tail);
    // A failed ASSERT ends the whole test, so later pages are not tried; the trace above names the
    // page that failed.
    ASSERT_TRUE(written.has_value()) << written.error().text();
    // Comparing the full list checks the count and the order as well: if the middle record were
    // dropped, two values would stand against three.
    EXPECT_EQ(held(*written, page.key), page.held);
  }
}

TEST(ComplianceKeylessRecords, AnOptionalMemberLeftOutReadsAsItsDefault) {
  // `body` is a complete answer with one record that leaves out the member named by `key`, and
  // `held` is the JSON text expected for it. Unlike the number keys above, these members have no
  // none: a missing amount is written as 0.0 and a missing date as an empty string.
  const struct {
    const char* name;
    ReadList read;
    std::string body;
    std::string key;
    std::string held;
  } cases[] = {
      {"penalty without penaltyAmount", penalties, R"({"data":{"reports":[{"dimId":1,"dtBonus":"d"}]}})",
       "penaltyAmount", "0.0"},
      {"anti-fraud order without dateTo",
       antifraud,
       R"({"details":[{"nmID":1,"dateFrom":"a"}]})", "dateTo", R"("")"},
      {"anti-fraud order without sum",
       antifraud,
       R"({"details":[{"nmID":1,"dateFrom":"a"}]})", "sum", "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = c.read(c.body);
    ASSERT_TRUE(written.has_value()) << written.error().text();
    // The list has one value because the body has one record, so a record left out of the answer
    // would fail here too.
    EXPECT_EQ(held(*written, c.key), std::vector<std::string>{c.held});
  }
}

}  // namespace
}  // namespace quillon::market
