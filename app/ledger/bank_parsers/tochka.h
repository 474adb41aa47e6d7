#pragma once
// Tochka's statement: cells at fixed positions (0 date, 5 direction word, 6 amount, 10 purpose, 11 and 13
// the payer's name and INN for income, 19 and 21 the recipient's for expense). The header needs 7 cells; a
// line with fewer is skipped; each line is checked for its date, then its direction word, then its amount,
// and the first failure ends the parse. The amount keeps its sign as written.

#include "app/ledger/bank_parsers/bank_parser.h"

namespace quillon::ledger {

class TochkaParser final : public BankParser {
 public:
  std::string_view bank_id() const override { return "tochka"; }
  bool detect_statement(std::string_view text) const override;
  StatementRows parse_statement(std::string_view text) const override;
};

}  // namespace quillon::ledger
