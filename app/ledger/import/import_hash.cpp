/*
 * Builds the texts by which imported rows are recognised as already stored, and hashes them. The
 * row's fields are turned to text, joined in a fixed order and passed to SHA-256. A single bank
 * row and a whole statement share one text builder, so the first of several like rows gets the
 * same hash by either way.
 */
#include "app/ledger/import/import_hash.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "core/hash/sha256.h"

namespace quillon::ledger {
namespace {

// The view points into the optional's own string, so that optional must outlive it.
std::string_view or_empty(const std::optional<std::string>& value) { return value ? *value : std::string_view(); }

std::string id_text(const std::optional<std::int64_t>& id) { return id ? std::to_string(*id) : std::string(); }

// The `first` flag, not a test for empty text, decides on the separator, so an empty leading field
// still keeps its place: {"", "x"} gives "|x", and {"a", "", "b"} gives "a||b".
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first) text += '|';
    first = false;
    text += part;
  }
  return text;
}

std::string hash_of_joined(std::initializer_list<std::string_view> parts) { return hash::sha256_hex(joined(parts)); }

std::string bank_row_hashed_text(const BankStatementRow& row) {
  const std::string amount = two_decimal_amount(row.amount);
  return joined({row.date, row.direction, amount, row.description, row.counterparty_name, or_empty(row.doc_number)});
}

}  // namespace

std::string two_decimal_amount(double amount) {
  // Room for the largest double in fixed notation (309 digits), its sign, point and decimals.
  std::array<char, 330> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), amount, std::chars_format::fixed, 2);
  // to_chars writes no terminating zero, so the length has to come from the end pointer it
  // returns.
  return std::string(buffer.data(), written.ptr);
}

std::string bank_row_import_hash(const BankStatementRow& row) { return hash::sha256_hex(bank_row_hashed_text(row)); }

std::vector<std::string> statement_import_hashes(std::span<const BankStatementRow> rows) {
  std::unordered_map<std::string, std::size_t> seen;  // hashed text → rows met so far
  std::vector<std::string> hashes;
  hashes.reserve(rows.size());
  for (const BankStatementRow& row : rows) {
    std::string text = bank_row_hashed_text(row);
    // A new key starts at zero, so the first occurrence counts as 1. The map holds its own copy of
    // the text, which the suffix added below does not alter: three like rows hash the text, the
    // text with "\n2" and the text with "\n3", all counted under one key.
    const std::size_t occurrence = ++seen[text];
    if (occurrence > 1) text += fmt::format("\n{}", occurrence);
    hashes.push_back(hash::sha256_hex(text));
  }
  return hashes;
}

// Account ids enter as decimal digits, and the row's two accounts stay distinct by position: a
// missing first account leaves its place empty and does not shift the second into it.
std::string dds_import_hash(const DdsImportRow& row) {
  const std::string amount = two_decimal_amount(row.amount);
  const std::string account = id_text(row.account_id);
  const std::string to_account = id_text(row.to_account_id);
  return hash_of_joined({row.date, row.direction, amount, account, to_account, row.description,
                         or_empty(row.doc_number)});
}

}  // namespace quillon::ledger
