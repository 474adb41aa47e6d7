#pragma once
// The ledger's de-duplication keys of imported rows: the lower-case hex SHA-256 of the row's fields
// joined by "|", with the amount written by two_decimal_amount. Changing either recipe would make
// every earlier import look new.
//   bank statement row: date|direction|amount|description|counterparty_name|doc_number (INN not hashed);
//     the n-th (n ≥ 2) of several rows of one statement alike in all these fields hashes the same
//     text followed by a line end and n, so that two real payments alike in every field are both
//     kept, while the first keeps the plain hash that earlier imports stored. A line end never
//     occurs in a statement cell, so such a text is never that of a first row.
//   spreadsheet row:    date|direction|amount|account_id|to_account_id|description|doc_number
// Absent values are empty texts; nothing is trimmed or re-cased.

#include <span>
#include <string>
#include <vector>

#include "app/ledger/bank_parsers/bank_parser.h"
#include "app/ledger/records/transaction_rows.h"

namespace quillon::ledger {

// Fixed notation with two decimals in the C locale, rounded from the exact double with ties to even
// (0.125 → "0.12"), "-" kept on negative zero ("-0.00").
std::string two_decimal_amount(double amount);

std::string bank_row_import_hash(const BankStatementRow& row);

// The import hashes of a statement's rows, in order, each row's occurrence among the rows alike
// before it counted in.
std::vector<std::string> statement_import_hashes(std::span<const BankStatementRow> rows);

std::string dds_import_hash(const DdsImportRow& row);

}  // namespace quillon::ledger
