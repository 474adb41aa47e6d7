#pragma once
// The ledger journal's records as they cross the interface: a journal entry, the journal's filter,
// a spreadsheet row of the spreadsheet import and a parsed bank-statement row of the statement
// import. One field table per record drives its JSON reading (object and array form), its writing
// and, for the entry, its row mapping; the keys are the column names of `dds_transactions`. The
// records carry values and check none of them.
//
// Array form: the values in field order, reaching at least the last required field (the entry's
// `id` before it needs its place, null allowed); the fields after it may be left off and keep their
// defaults. The filter has no required field: any array of at most nine values is a filter.
//
// Vocabularies, stored unchecked: direction "income", "expense", "transfer", "tax"; payment status
// "paid", "pending", "planned"; source "manual", "import_csv", "import_xlsx".

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::ledger {

// A row of `dds_transactions` with the names of its accounts, category and counterparty. The save
// never writes `created_at` or the names; an update keeps `source` and `import_hash` as stored.
struct DdsTransactionRow {
  std::optional<std::int64_t> id;
  std::string date;  // "%Y-%m-%d"
  std::string direction;
  double amount = 0.0;  // roubles, above zero; the direction gives the sign
  std::optional<std::int64_t> account_id;     // the account money enters, or an expense or transfer leaves
  std::optional<std::int64_t> to_account_id;  // the receiving account of a transfer
  std::optional<std::int64_t> category_id;
  std::optional<std::int64_t> counterparty_id;
  std::string description;  // never absent; null is refused
  std::string payment_status = "paid";
  std::optional<std::string> expected_date;
  std::optional<std::string> doc_number;
  std::optional<std::string> comment;
  std::string source = "manual";
  std::optional<std::string> import_hash;  // 64 lower-case hex digits for an imported row
  std::optional<std::string> created_at;   // the database's UTC "%Y-%m-%d %H:%M:%S"
  std::optional<std::string> account_name;
  std::optional<std::string> to_account_name;
  std::optional<std::string> category_name;
  std::optional<std::string> counterparty_name;

  static const json::RecordTable& json_table();
};

// The journal's conditions and paging; an absent field sets no condition. `search` matches the
// description or the counterparty's name; empty, it sets none.
struct DdsTransactionFilter {
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
  std::optional<std::string> direction;
  std::optional<std::int64_t> account_id;  // the leaving account only, not `to_account_id`
  std::optional<std::int64_t> category_id;
  std::optional<std::int64_t> counterparty_id;
  std::optional<std::string> search;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;

  static const json::RecordTable& json_table();
};

// Where a page of the journal begins or ends: the `date` and `id` of the row beside it, in the
// journal's order (newest `date` first, then the highest id).
struct JournalKey {
  std::string date;
  std::int64_t id = 0;

  static const json::RecordTable& json_table();
};

// The figures of every row a filter selects, whatever its paging: how many, and the sums of the
// income and of the expense rows in roubles (transfers and taxes count in no sum).
struct JournalTotals {
  std::int64_t count = 0;
  double income = 0.0;
  double expense = 0.0;

  static const json::RecordTable& json_table();
};

// A spreadsheet row already matched to the ledger's accounts, categories and counterparties by the
// interface; read only. The fields mean what the same-named fields of DdsTransactionRow mean.
struct DdsImportRow {
  std::string date;
  std::string direction;
  double amount = 0.0;
  std::string description;
  std::optional<std::int64_t> account_id;
  std::optional<std::int64_t> to_account_id;
  std::optional<std::int64_t> category_id;
  std::optional<std::int64_t> counterparty_id;
  std::optional<std::string> expected_date;
  std::string payment_status = "paid";
  std::optional<std::string> doc_number;

  static const json::RecordTable& json_table();
};

// A bank-statement row as the statement parser gives it, with its de-duplication key, whether the
// journal holds that key already, and the suggested category and counterparty.
struct DdsParsedTransaction {
  std::string date;
  std::string direction;  // "income" or "expense"
  double amount = 0.0;
  std::string description;
  std::string counterparty_name;
  std::optional<std::string> counterparty_inn;
  std::optional<std::string> doc_number;
  std::string import_hash;
  bool is_duplicate = false;
  std::optional<std::int64_t> suggested_category_id;
  std::optional<std::int64_t> suggested_counterparty_id;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::ledger
