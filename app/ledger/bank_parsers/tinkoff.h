#pragma once
// T-Bank's statement: columns found by their titles, one amount column and an optional operation type. An
// amount of 0 (or unreadable) skips the line; a type cell holding an income word ("прих", "зачисл",
// "поступ") or else an expense word ("расх", "спис", "исх") gives that direction with the absolute amount,
// otherwise the sign decides.

#include "app/ledger/bank_parsers/bank_parser.h"

namespace quillon::ledger {

class TinkoffParser final : public BankParser {
 public:
  std::string_view bank_id() const override { return "tinkoff"; }
  bool detect_statement(std::string_view text) const override;
  StatementRows parse_statement(std::string_view text) const override;
};

}  // namespace quillon::ledger
