// The page envelope of the three paged compliance answers (penalties, warehouse measurements,
// deductions): `data` required, `reports` and the total (`totalCount` of the penalties and
// measurements, `total` of the deductions, as published) defaulted, null never a default.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "market/records/compliance/deduction.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;

// The failure of a page, or "read N T" with its record count and total.
template <class Read>
std::string page_outcome(Read read, std::string_view body) {
  const auto page = read(body);
  if (!page) return page.error().message;
  return "read " + std::to_string(page->data.reports.size()) + " " + std::to_string(page->data.total);
}

struct PageReader {
  const char* name;
  std::string_view total_key;
  std::string (*outcome)(std::string_view body);
};

const PageReader page_readers[] = {
    {"penalties", "totalCount",
     [](std::string_view body) { return page_outcome(read_wb_measurement_penalties_response, body); }},
    {"measurements", "totalCount",
     [](std::string_view body) { return page_outcome(read_wb_warehouse_measurements_response, body); }},
    {"deductions", "total", [](std::string_view body) { return page_outcome(read_wb_deductions_response, body); }},
};

// `text` with each "TOTAL" as the reader's key of the total.
std::string with_total_key(std::string_view text, std::string_view key) {
  std::string written{text};
  for (std::size_t at = written.find("TOTAL"); at != std::string::npos; at = written.find("TOTAL", at + key.size())) {
    written.replace(at, 5, key);
  }
  return written;
}

TEST(CompliancePages, TheEnvelopeTakesDefaultsButNeverNull) {
  const Failure cases[] = {
      {R"({"data":{}})", "read 0 0"},
      {R"({"data":{"reports":[],"TOTAL":0}})", "read 0 0"},
      {R"({"data":{"TOTAL":5000,"more":{"x":[1,{"y":null}]}},"other":[{}]})", "read 0 5000"},
      {"{\"data\":{}} \t\r\n", "read 0 0"},
      {"{}", "missing field `data`"},
      {R"({"data":null})", "invalid type: null, expected struct "},
      {R"({"data":{"reports":null}})", "invalid type: null, expected a sequence"},
      {R"({"data":{"TOTAL":null}})", "invalid type: null, expected i64"},
      {R"({"data":{"TOTAL":1.5}})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"data":{"TOTAL":1.0}})", "read 0 1"},
      {R"({"data":{"TOTAL":1},"data":{}})", "read 0 0"},
      {R"({"data":{}} x)", "trailing characters"},
      {"null", "invalid type: null, expected struct "},
      {"[]", "invalid length 0, expected struct "},
  };
  for (const PageReader& reader : page_readers) {
    for (const Failure& c : cases) {
      const std::string text = with_total_key(c.text, reader.total_key);
      EXPECT_TRUE(reader.outcome(text).starts_with(c.error)) << reader.name << " " << text << ": " << reader.outcome(text);
    }
  }
}

TEST(CompliancePages, ExpectationsNameTheRecord) {
  EXPECT_EQ(failure_of(read_wb_measurement_penalties_response("[]")),
            "invalid length 0, expected struct WBMeasurementPenaltiesResponse with 1 element");
  EXPECT_EQ(failure_of(read_wb_warehouse_measurements_response(R"({"data":5})")),
            "invalid type: integer `5`, expected struct WBWarehouseMeasurementsData");
  // A deduction that is no record is left out of its page.
  EXPECT_EQ(testing::element_failure_of(read_wb_deductions_response(R"({"data":{"reports":[null]}})"),
                                        [](const WBDeductionsResponse& page) -> const auto& { return page.data.reports; }),
            "invalid type: null, expected struct WBDeduction");
}

}  // namespace
}  // namespace quillon::market
