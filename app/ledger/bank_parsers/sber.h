#pragma once
// Sber's statement: columns found by their titles, separate debit and credit columns. A line whose credit
// is above 0 is income of the credit (also when the debit is too), else one whose debit is above 0 is
// expense of the debit, else it is skipped.

#include "app/ledger/bank_parsers/bank_parser.h"

namespace quillon::ledger {

class SberParser final : public BankParser {
 public:
  std::string_view bank_id() const override { return "sber"; }
  bool detect_statement(std::string_view text) const override;
  StatementRows parse_statement(std::string_view text) const override;
};

}  // namespace quillon::ledger
