#pragma once
// Reading the cells of a statement: a column found by its header title, an amount, a date. Pure
// functions; what cannot be read gives none and the caller decides.
//
// find_column: the leftmost header cell that, trimmed and lower-cased, contains any of the
// lower-cased aliases, so the aliases' order never changes the answer.
// parse_amount: white space removed wherever it stands, "," read as ".", then exactly
// [+-]?(digits[.digits?]|.digits)([eE][+-]?digits)?; a number too large to be finite is none.
// parse_statement_date: "day.month.year" trimmed, day 1–31 and month 1–12 (no calendar check,
// optional "+"), the year a signed 32-bit integer written with at least four characters.
// read_operation_date: the date of an operation cell as the parsers read it, which also accepts a
// two-digit year as 20YY and a time of day after the date, both common in real exports.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::ledger {

std::optional<std::size_t> find_column(std::span<const std::string> header,
                                       std::span<const std::string_view> aliases);

std::optional<double> parse_amount(std::string_view cell);

std::optional<std::string> parse_statement_date(std::string_view cell);

std::optional<std::string> read_operation_date(std::string_view cell);

}  // namespace quillon::ledger
