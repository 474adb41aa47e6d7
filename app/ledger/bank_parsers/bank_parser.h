#pragma once
// The interface of a bank statement parser, the row every parser gives, and the parsers by bank.
// A parser is stateless: one value of each serves every call, from any thread.
//
// `detect_statement` judges from the header line alone (lower-cased) whether a text looks like the
// bank's statement; an empty text gives false. The application never calls it: the parser is the
// one the user named. `parse_statement` reads the whole text and gives every row in line order, or
// one complete Russian message for the user and no row at all.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::ledger {

struct BankStatementRow {
  std::string date;       // "YYYY-MM-DD"
  std::string direction;  // "income" or "expense"
  double amount = 0.0;    // roubles; above zero except for Tochka, whose rows keep the sign as written
  std::string description;  // the following texts are trimmed
  std::string counterparty_name;
  std::optional<std::string> counterparty_inn;  // absent rather than empty
  std::optional<std::string> doc_number;        // absent rather than empty; never set by Tochka

  bool operator==(const BankStatementRow&) const = default;
};

using StatementRows = std::expected<std::vector<BankStatementRow>, std::string>;

class BankParser {
 public:
  virtual ~BankParser() = default;
  virtual std::string_view bank_id() const = 0;
  virtual bool detect_statement(std::string_view text) const = 0;
  virtual StatementRows parse_statement(std::string_view text) const = 0;
};

// The parser of a bank name as the user gives it: lower-cased in full, not trimmed, then exactly
// "tochka"/"точка", "sber"/"сбер", "alfa"/"альфа", "tinkoff"/"tbank"/"т-банк"/"тинькофф"; else none.
const BankParser* find_bank_parser(std::string_view bank_name);

// The four parsers: Tochka, Sber, Alfa-Bank, T-Bank.
std::span<const BankParser* const> bank_parsers();

// The lower-cased header line of `text`, for the detectors; empty when the text holds no line.
std::string lowered_header_line(std::string_view text);

}  // namespace quillon::ledger
