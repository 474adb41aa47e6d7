#pragma once
// Alfa-Bank's statement: columns found by their titles. With both an income and an expense column (pair
// mode) income above 0 wins, then expense above 0, else the line is skipped; otherwise the single signed
// amount column gives income above 0 and expense of the negated value below 0, 0 skipping the line. A
// header with only one of the pair and no single column passes and gives no row.

#include "app/ledger/bank_parsers/bank_parser.h"

namespace quillon::ledger {

class AlfaParser final : public BankParser {
 public:
  std::string_view bank_id() const override { return "alfa"; }
  bool detect_statement(std::string_view text) const override;
  StatementRows parse_statement(std::string_view text) const override;
};

}  // namespace quillon::ledger
