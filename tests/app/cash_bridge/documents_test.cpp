// A scenario's JSON documents: a document reads whole or counts as absent.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/cash_bridge/documents.h"

namespace quillon::cash_bridge {
namespace {

// An empty `items` stands for an absent document, which differs from "[]", a list that reads with
// zero items. One bad entry rejects the whole text: a negative index, 4294967296 (2^32, too large
// for 32 bits), a fractional amount, an unknown source, a repeated key or text after the closing
// bracket.
TEST(CashBridgeDocuments, APayoutListThatDoesNotReadWholeIsAbsent) {
  const struct {
    std::optional<std::string> text;
    std::optional<std::size_t> items;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"not json", std::nullopt},
      {"[]", 0},
      {R"([{"week_index":1,"amount_kopecks":5,"source":"accrued"}])", 1},
      {R"([{"week_index":-1,"amount_kopecks":5,"source":"accrued"}])", std::nullopt},
      {R"([{"week_index":4294967296,"amount_kopecks":5,"source":"accrued"}])", std::nullopt},
      {R"([{"week_index":1,"amount_kopecks":5.5,"source":"accrued"}])", std::nullopt},
      {R"([{"week_index":1,"amount_kopecks":5,"source":"later"}])", std::nullopt},
      {R"([{"week_index":1,"week_index":2,"amount_kopecks":5,"source":"manual"}])", std::nullopt},
      {R"([{"week_index":1,"amount_kopecks":5,"source":"manual"}] x)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto payouts = read_wb_payouts(c.text);
    EXPECT_EQ(payouts.has_value(), c.items.has_value()) << c.text.value_or("(none)");
    // The size is compared only when both sides hold a value; the check above has already reported
    // a mismatch.
    if (payouts && c.items) {
      EXPECT_EQ(payouts->size(), *c.items);
    }
  }
}

// Members left out take defaults: "{}" reads as a loan with zero debt, not as an absent one.
TEST(CashBridgeDocuments, LoansOverridesAndPlannedOutflowsTakeTheirDefaults) {
  const auto empty_loan = read_loan("{}");
  ASSERT_TRUE(empty_loan);
  EXPECT_EQ(empty_loan->debt_start_kopecks, 0);
  const auto loan = read_loan(R"({"debt_start_kopecks":100000,"extra_payments":[{"week_index":2,"amount_kopecks":1}]})");
  ASSERT_TRUE(loan);
  EXPECT_EQ(loan->extra_payments.size(), 1u);
  const auto overrides = read_recurring_overrides(R"([{"recurring_id":2,"active":false},{"recurring_id":3,"amount_kopecks":43300}])");
  ASSERT_TRUE(overrides);
  EXPECT_EQ((*overrides)[0].active, false);
  // A missing amount stays empty instead of becoming zero, so an override can switch an item off
  // without setting an amount.
  EXPECT_FALSE((*overrides)[0].amount_kopecks);
  const auto planned = read_planned_outflows(R"([{"label":"Закупка","amount_kopecks":500000,"due_date":"2024-05-22"}])");
  ASSERT_TRUE(planned);
  EXPECT_FALSE((*planned)[0].is_shock);
  // The due date has no default; without it the document does not read.
  EXPECT_FALSE(read_planned_outflows(R"([{"label":"Закупка","amount_kopecks":500000}])"));
}

}  // namespace
}  // namespace quillon::cash_bridge
