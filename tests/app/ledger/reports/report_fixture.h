#pragma once
// The ledger reports' setting: commands on a fresh vault, with the journal entered through
// `dds_save_transaction` and, on request, the small ledger F that most report tests read.
//
// F: counterparties 1 "ООО Альфа" (INN 7701000001) and 2 "ИП Борисов"; paid rows 1 income 400 on
// account 2 (2024-02-05), 2 expense 200 on 1 (02-20), 3 income 1000 on 1 cat 6 (Sunday 03-10),
// 4 expense 200 on 1 cat 14 of counterparty 2 (03-11), 5 transfer 100 from 1 to 8 (03-12), 6 tax 50
// of counterparty 2 (03-12), 9 transfer 70 into 7 alone (03-18); open rows 7 pending income 500 on
// 1 of counterparty 1 due 03-20 ("Счёт 12") and 8 planned expense 150 on 2 (03-01).

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger::test {

// `text` read and written again: keys in byte order, so that parts of answers compare as text.
inline std::string canonical(std::string_view text) {
  auto value = json::read<json::Value>(text, json::Use::arguments);
  EXPECT_TRUE(value) << text;
  return json::write(value.value_or(json::Value{})).value_or("");
}

// The member `key` of the JSON object `answer`, in canonical form.
inline std::string part(std::string_view answer, std::string_view key) {
  auto value = json::read<json::Value>(answer, json::Use::arguments);
  const auto* object = value ? value->get_if<json::Value::Object>() : nullptr;
  const auto found = object ? object->find(std::string(key)) : json::Value::Object::const_iterator{};
  if (!object || found == object->end()) {
    ADD_FAILURE() << "no `" << key << "` in " << answer;
    return "";
  }
  return json::write(found->second).value_or("");
}

class ReportTest : public app::test::CommandTest {
 protected:
  void save_transaction(std::string_view tx) { ok("dds_save_transaction", fmt::format(R"({{"tx":{}}})", tx)); }

  void enter_ledger_f() {
    ok("dds_save_counterparty", R"({"counterparty":{"name":"ООО Альфа","inn":"7701000001"}})");
    ok("dds_save_counterparty", R"({"counterparty":{"name":"ИП Борисов"}})");
    for (std::string_view tx : {
             R"({"date":"2024-02-05","direction":"income","amount":400,"account_id":2,"category_id":6,"counterparty_id":1})",
             R"({"date":"2024-02-20","direction":"expense","amount":200,"account_id":1,"category_id":10})",
             R"({"date":"2024-03-10","direction":"income","amount":1000,"account_id":1,"category_id":6,"counterparty_id":1})",
             R"({"date":"2024-03-11","direction":"expense","amount":200,"account_id":1,"category_id":14,"counterparty_id":2})",
             R"({"date":"2024-03-12","direction":"transfer","amount":100,"account_id":1,"to_account_id":8,"category_id":21})",
             R"({"date":"2024-03-12","direction":"tax","amount":50,"account_id":1,"counterparty_id":2})",
             R"({"date":"2024-03-05","direction":"income","amount":500,"account_id":1,"counterparty_id":1,)"
             R"("payment_status":"pending","expected_date":"2024-03-20","description":"Счёт 12"})",
             R"({"date":"2024-03-01","direction":"expense","amount":150,"account_id":2,"payment_status":"planned"})",
             R"({"date":"2024-03-18","direction":"transfer","amount":70,"to_account_id":7})",
         }) {
      save_transaction(tx);
    }
  }

  // The report's answer over `dateFrom`..`dateTo` with the rest of the arguments, `extra` (JSON
  // members after a comma, or "").
  std::string report(std::string_view command, std::string_view from, std::string_view to,
                     std::string_view extra = "") {
    return ok(command, range_payload(from, to, extra));
  }

  // The same answer read back into its record, for checks of single fields.
  template <class Answer>
  Answer report_record(std::string_view command, std::string_view from, std::string_view to,
                       std::string_view extra = "") {
    return record_of<Answer>(ok(command, range_payload(from, to, extra)));
  }

  template <class Answer>
  static Answer record_of(const std::string& text) {
    auto answer = json::read<Answer>(text, json::Use::arguments);
    EXPECT_TRUE(answer) << text;
    return answer.value_or(Answer{});
  }

 private:
  static std::string range_payload(std::string_view from, std::string_view to, std::string_view extra) {
    return fmt::format(R"({{"dateFrom":"{}","dateTo":"{}"{}}})", from, to, extra);
  }
};

}  // namespace quillon::ledger::test
