#pragma once
// The ledger's de-duplication keys of imported rows: the lower-case hex SHA-256 of the row's fields
// joined by "|", with the amount written by two_decimal_amount. Changing either recipe would make
// every earlier import look new.
//   bank statement row: date|direction|amount|description|counterparty_name|doc_number (INN not hashed)
//   spreadsheet row:    date|direction|amount|account_id|to_account_id|description|doc_number
// Absent values are empty texts; nothing is trimmed or re-cased.

#include <string>

#include "app/ledger/bank_parsers/bank_parser.h"
#include "app/ledger/records/transaction_rows.h"

namespace quillon::ledger {

// Fixed notation with two decimals in the C locale, rounded from the exact double with ties to even
// (0.125 → "0.12"), "-" kept on negative zero ("-0.00").
std::string two_decimal_amount(double amount);

std::string bank_row_import_hash(const BankStatementRow& row);

std::string dds_import_hash(const DdsImportRow& row);

}  // namespace quillon::ledger
