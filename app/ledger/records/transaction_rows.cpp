/*
 * Ties the members of the journal's records to their JSON keys and states how much of each record
 * may be missing. An unmarked field is required, `optional` lets it be null or absent, and
 * `defaulted` lets it be absent and keep the value its struct gives it. Where a table names an
 * array rule, the order of its entries is also the layout of the array, so moving or inserting a
 * field changes what an array means.
 */
#include "app/ledger/records/transaction_rows.h"

#include "core/json/record.h"

namespace quillon::ledger {

using namespace json::fields;

// The keys also map database rows to the record, so a key changed here has to change in the column
// names too.
const json::RecordTable& DdsTransactionRow::json_table() {
  using Row = DdsTransactionRow;
  // `amount` is the last required field and the fourth in order, so the shortest array is [null,
  // "2024-03-05", "income", 100]. Its payment status is then "paid" and its source "manual".
  static const json::RecordTable table{"DdsTransactionRow", reaches_last_required, {
      field<&Row::id>("id", optional),
      field<&Row::date>("date"),
      field<&Row::direction>("direction"),
      field<&Row::amount>("amount"),
      field<&Row::account_id>("account_id", optional),
      field<&Row::to_account_id>("to_account_id", optional),
      field<&Row::category_id>("category_id", optional),
      field<&Row::counterparty_id>("counterparty_id", optional),
      field<&Row::description>("description", defaulted),
      field<&Row::payment_status>("payment_status", defaulted),
      field<&Row::expected_date>("expected_date", optional),
      field<&Row::doc_number>("doc_number", optional),
      field<&Row::comment>("comment", optional),
      field<&Row::source>("source", defaulted),
      field<&Row::import_hash>("import_hash", optional),
      field<&Row::created_at>("created_at", optional),
      field<&Row::account_name>("account_name", optional),
      field<&Row::to_account_name>("to_account_name", optional),
      field<&Row::category_name>("category_name", optional),
      field<&Row::counterparty_name>("counterparty_name", optional),
  }};
  return table;
}

const json::RecordTable& DdsTransactionFilter::json_table() {
  using Filter = DdsTransactionFilter;
  // ["2024-03-01", "2024-03-31"] sets the two dates and leaves the other seven fields absent. To
  // select by account alone, an array needs three nulls before the id.
  static const json::RecordTable table{"DdsTransactionFilter", may_stop_early, {
      field<&Filter::date_from>("date_from", optional),
      field<&Filter::date_to>("date_to", optional),
      field<&Filter::direction>("direction", optional),
      field<&Filter::account_id>("account_id", optional),
      field<&Filter::category_id>("category_id", optional),
      field<&Filter::counterparty_id>("counterparty_id", optional),
      field<&Filter::search>("search", optional),
      field<&Filter::limit>("limit", optional),
      field<&Filter::offset>("offset", optional),
  }};
  return table;
}

// `id` settles the order among rows of the same date, so the key needs both fields.
const json::RecordTable& JournalKey::json_table() {
  static const json::RecordTable table{"JournalKey", {
      field<&JournalKey::date>("date"),
      field<&JournalKey::id>("id"),
  }};
  return table;
}

// `count` can exceed the number of rows behind the two sums, since it includes transfers and
// taxes.
const json::RecordTable& JournalTotals::json_table() {
  static const json::RecordTable table{"JournalTotals", {
      field<&JournalTotals::count>("count"),
      field<&JournalTotals::income>("income"),
      field<&JournalTotals::expense>("expense"),
  }};
  return table;
}

// `description` comes fourth here but ninth in DdsTransactionRow, so the two array forms are not
// interchangeable.
const json::RecordTable& DdsImportRow::json_table() {
  using Row = DdsImportRow;
  // The shortest array has three values: date, direction and amount.
  static const json::RecordTable table{"DdsImportRow", reaches_last_required, {
      field<&Row::date>("date"),
      field<&Row::direction>("direction"),
      field<&Row::amount>("amount"),
      field<&Row::description>("description", defaulted),
      field<&Row::account_id>("account_id", optional),
      field<&Row::to_account_id>("to_account_id", optional),
      field<&Row::category_id>("category_id", optional),
      field<&Row::counterparty_id>("counterparty_id", optional),
      field<&Row::expected_date>("expected_date", optional),
      field<&Row::payment_status>("payment_status", defaulted),
      field<&Row::doc_number>("doc_number", optional),
  }};
  return table;
}

const json::RecordTable& DdsParsedTransaction::json_table() {
  using Row = DdsParsedTransaction;
  // `import_hash` is the last required field and the eighth in order, so an array needs eight
  // values, with null where `counterparty_inn` or `doc_number` is absent.
  static const json::RecordTable table{"DdsParsedTransaction", reaches_last_required, {
      field<&Row::date>("date"),
      field<&Row::direction>("direction"),
      field<&Row::amount>("amount"),
      field<&Row::description>("description"),
      field<&Row::counterparty_name>("counterparty_name"),
      field<&Row::counterparty_inn>("counterparty_inn", optional),
      field<&Row::doc_number>("doc_number", optional),
      field<&Row::import_hash>("import_hash"),
      field<&Row::is_duplicate>("is_duplicate", defaulted),
      field<&Row::suggested_category_id>("suggested_category_id", optional),
      field<&Row::suggested_counterparty_id>("suggested_counterparty_id", optional),
  }};
  return table;
}

}  // namespace quillon::ledger
