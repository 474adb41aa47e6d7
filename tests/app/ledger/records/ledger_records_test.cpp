// The ledger's records read as command arguments (object and array form, strict types, defaults)
// and written as results: every key, in field order, null for what is absent.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/ledger/records/reference_rows.h"
#include "app/ledger/records/transaction_rows.h"
#include "core/json/json.h"

namespace quillon::ledger {
namespace {

// Checks how JSON text becomes a ledger record and how the record is written back. Each case pairs
// an input with one expected text, which is either the complete rewritten record or the reader's
// message, so successes and refusals share one table. expect_cases passes each input through
// read_back for the record type named by the caller. The rewritten text shows defaults, key order
// and nulls together, so adding, renaming or moving a field of a record changes the expectations
// for it.
struct Case {
  std::string_view text;
  std::string_view answer;  // the record written back, or the reader's message
};

// The record read from `text` and written back, or the reader's message.
template <class T>
std::string read_back(std::string_view text) {
  auto read = json::read<T>(text, json::Use::arguments);
  if (!read) return read.error().text();
  return json::write(*read).value();
}

// T appears in no parameter, so each call has to name it. A mismatch does not stop the loop, and
// the input is printed to show which case failed.
template <class T>
void expect_cases(const std::vector<Case>& cases) {
  for (const auto& [text, answer] : cases) EXPECT_EQ(read_back<T>(text), answer) << text;
}

TEST(LedgerRecords, ReferenceRecordsTakeTheirDefaultsAndRefuseLooseValues) {
  // Unknown keys such as "extra" are ignored, but an array with more elements than fields is
  // refused. An array may end after the last required field: acc_type is fifth, so five elements
  // suffice and two do not. Defaults stand in for an absent key, not for null, hence the refusal
  // of a null is_active. Integers are strict: 2.0 is refused although it is whole, and
  // 9223372036854775808 is one more than the largest i64.
  expect_cases<DdsAccountRow>({
      {R"({"name":"Тест","acc_type":"bank","extra":[1]})",
       R"({"id":null,"name":"Тест","account_num":null,"bank_bic":null,"acc_type":"bank","sort_order":0,"is_active":true})"},
      {R"([null,"X",null,"044525225","cash"])",
       R"({"id":null,"name":"X","account_num":null,"bank_bic":"044525225","acc_type":"cash","sort_order":0,"is_active":true})"},
      {R"([null,"X"])", "invalid length 2, expected struct DdsAccountRow with 7 elements"},
      {R"([1,"X",null,null,"bank",0,true,8])", "invalid length 8, expected fewer elements in array"},
      {R"({"name":"X","acc_type":"bank","is_active":null})", "invalid type: null, expected a boolean"},
      {R"({"name":"X","acc_type":"bank","sort_order":2.0})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"name":"X","acc_type":"bank","id":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"("X")", "invalid type: string \"X\", expected struct DdsAccountRow"},
  });
  // The name is the third field here, after id and parent_id, so an array of one element ends
  // before a required field.
  expect_cases<DdsCategoryRow>({
      {R"({"name":"X","sort_order":2})",
       R"({"id":null,"parent_id":null,"name":"X","flow_type":null,"pnl_group":null,"sort_order":2})"},
      {R"([null])", "invalid length 1, expected struct DdsCategoryRow with 6 elements"},
  });
  // With the name in second place, two elements are enough and cp_type falls back to "supplier".
  // Writing null for it is an error, not a request for the default.
  expect_cases<DdsCounterpartyRow>({
      {R"([null,"ООО Ромашка"])",
       R"({"id":null,"name":"ООО Ромашка","inn":null,"cp_type":"supplier","default_category_id":null})"},
      {R"({"name":"X","cp_type":null})", "invalid type: null, expected a string"},
  });
  // The last required field is category_id in fourth place, so three elements are too few. An
  // empty match_value is accepted by the reader, and a category_name in the input is carried
  // through to the output.
  expect_cases<DdsMappingRuleRow>({
      {R"({"match_field":"description_contains","match_value":"","category_id":7,"category_name":"мусор"})",
       R"({"id":null,"match_field":"description_contains","match_value":"","category_id":7,"priority":0,"category_name":"мусор"})"},
      {R"({"match_field":"x","match_value":"y","category_id":7,"priority":null})",
       "invalid type: null, expected i64"},
      {R"([null,"x","y"])", "invalid length 3, expected struct DdsMappingRuleRow with 6 elements"},
  });
}

TEST(LedgerRecords, JournalRecordsReadStrictlyAndWriteEveryKey) {
  // An integer amount is accepted and written back as a floating number, 1500 as 1500.0, while the
  // string "1" is refused. The array form starts with id, so four elements reach the amount;
  // without the leading null, the date falls into the id's place and the message asks for an i64.
  // The texts "d" and "x" get past the reader as date and direction, and the complaint falls on a
  // later field.
  expect_cases<DdsTransactionRow>({
      {R"({"date":"2024-03-15","direction":"expense","amount":1500})",
       R"({"id":null,"date":"2024-03-15","direction":"expense","amount":1500.0,"account_id":null,)"
       R"("to_account_id":null,"category_id":null,"counterparty_id":null,"description":"","payment_status":"paid",)"
       R"("expected_date":null,"doc_number":null,"comment":null,"source":"manual","import_hash":null,)"
       R"("created_at":null,"account_name":null,"to_account_name":null,"category_name":null,"counterparty_name":null})"},
      {R"([null,"2024-03-15","income",0.5])",
       R"({"id":null,"date":"2024-03-15","direction":"income","amount":0.5,"account_id":null,)"
       R"("to_account_id":null,"category_id":null,"counterparty_id":null,"description":"","payment_status":"paid",)"
       R"("expected_date":null,"doc_number":null,"comment":null,"source":"manual","import_hash":null,)"
       R"("created_at":null,"account_name":null,"to_account_name":null,"category_name":null,"counterparty_name":null})"},
      {R"([null,"2024-03-15","income"])", "invalid length 3, expected struct DdsTransactionRow with 20 elements"},
      {R"(["2024-03-15","income",1])", "invalid type: string \"2024-03-15\", expected i64"},
      {R"({"date":"d","direction":"x","amount":1,"payment_status":null})", "invalid type: null, expected a string"},
      {R"({"date":"d","direction":"x","amount":"1"})", "invalid type: string \"1\", expected f64"},
      {R"({"date":"d","direction":"x","amount":1,"account_id":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
  });
  // None of the nine fields is required, so even an empty array is a valid filter. A tenth element
  // is refused although it is null: the length counts, not the content. In the second case "wb" is
  // the seventh element and therefore lands in search.
  expect_cases<DdsTransactionFilter>({
      {"[]", R"({"date_from":null,"date_to":null,"direction":null,"account_id":null,"category_id":null,)"
             R"("counterparty_id":null,"search":null,"limit":null,"offset":null})"},
      {R"([null,null,null,null,null,null,"wb",5,10])",
       R"({"date_from":null,"date_to":null,"direction":null,"account_id":null,"category_id":null,)"
       R"("counterparty_id":null,"search":"wb","limit":5,"offset":10})"},
      {"[null,null,null,null,null,null,null,null,null,null]", "invalid length 10, expected fewer elements in array"},
  });
}

TEST(LedgerRecords, ImportRecordsReachTheirLastRequiredField) {
  // This record has no id, so its array starts with the date and three elements reach the amount,
  // the last required field. In object form a missing field is reported by name, in array form by
  // length.
  expect_cases<DdsImportRow>({
      {R"(["2024-03-01","transfer",10])",
       R"({"date":"2024-03-01","direction":"transfer","amount":10.0,"description":"","account_id":null,)"
       R"("to_account_id":null,"category_id":null,"counterparty_id":null,"expected_date":null,)"
       R"("payment_status":"paid","doc_number":null})"},
      {R"({"date":"2024-03-01","amount":10})", "missing field `direction`"},
      {R"(["2024-03-01","transfer"])", "invalid length 2, expected struct DdsImportRow with 11 elements"},
  });
  // The required import_hash is eighth, behind the optional counterparty_inn and doc_number. An
  // array must therefore spell out those two as null and still go on: seven elements are refused.
  // An object can simply leave them out, as the first case does. The flag is_duplicate takes a
  // JSON boolean, not 1.
  expect_cases<DdsParsedTransaction>({
      {R"({"date":"2024-03-01","direction":"income","amount":1.25,"description":"Оплата","counterparty_name":"",)"
       R"("import_hash":"ab"})",
       R"({"date":"2024-03-01","direction":"income","amount":1.25,"description":"Оплата","counterparty_name":"",)"
       R"("counterparty_inn":null,"doc_number":null,"import_hash":"ab","is_duplicate":false,)"
       R"("suggested_category_id":null,"suggested_counterparty_id":null})"},
      {R"(["2024-03-01","income",1,"","",null,null])",
       "invalid length 7, expected struct DdsParsedTransaction with 11 elements"},
      {R"({"date":"d","direction":"x","amount":1,"description":"","counterparty_name":""})",
       "missing field `import_hash`"},
      {R"({"date":"d","direction":"x","amount":1,"description":"","counterparty_name":"","import_hash":"h",)"
       R"("is_duplicate":1})",
       "invalid type: integer `1`, expected a boolean"},
  });
}

}  // namespace
}  // namespace quillon::ledger
