// The creation and status answers of the report tasks.

#include "market/records/report_tasks/task_answers.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json/reader.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;
using testing::failure_text_of;

TEST(CreateResp, ThePublishedAnswerGivesTheTaskIdentifier) {
  for (const char* name : {"analytics/api.v1.paid_storage.json", "analytics/api.v1.acceptance_report.json"}) {
    const auto created = read_create_resp(testing::wb_fixture(name));
    ASSERT_TRUE(created.has_value()) << name << ": " << created.error().text();
    EXPECT_EQ(created->data->taskId, "219eaecf-e532-4bd8-9f15-8036ec1b042d") << name;
  }
  // In the array form the outer brackets are the answer and the inner ones its data, each with one
  // element.
  EXPECT_EQ(read_create_resp(R"([["abc"]])").value().data->taskId, "abc");
  // The escape stands for the letter I, so keys are compared after their escapes are decoded.
  EXPECT_EQ(read_create_resp(R"({"data":{"task\u0049d":"x"}})").value().data->taskId, "x");
  EXPECT_EQ(read_create_resp(R"({"x":{"y":[1,{"z":null}]},"data":{"n":[],"taskId":"t"},"x":2})").value().data->taskId,
            "t");
}

TEST(CreateResp, EveryKeyMayBeAbsentAndTheIdentifierIsText) {
  const Failure with_position[] = {
      {R"({"data":{"taskId":"a","taskId":"b"}})", "read"},
      {"{}", "read"},
  };
  for (const auto& c : with_position) EXPECT_EQ(failure_text_of(read_create_resp(c.text)), c.error) << c.text;
  // Emptiness has two levels: {} and a null data give no data at all, while an empty data object
  // or a null taskId gives data without an identifier. Code that wants the identifier has to test
  // both.
  EXPECT_FALSE(read_create_resp("{}").value().data.has_value());
  EXPECT_FALSE(read_create_resp(R"({"data":null})").value().data.has_value());
  EXPECT_FALSE(read_create_resp(R"({"data":{}})").value().data->taskId.has_value());
  EXPECT_FALSE(read_create_resp(R"({"data":{"taskId":null}})").value().data->taskId.has_value());
  // The array form is stricter than the object form: {} reads, but [] fails because its one
  // element is missing. A second element fails too, as trailing characters.
  const Failure cases[] = {
      {R"({"data":{"taskId":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"data":"t"})", "invalid type: string \"t\", expected struct CreateData"},
      {"[]", "invalid length 0, expected struct CreateResp with 1 element"},
      {R"([[]])", "invalid length 0, expected struct CreateData with 1 element"},
      {R"([["a"],1])", "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(read_create_resp(c.text)), c.error) << c.text;
}

TEST(StatusResp, TheStatusIsKeptExactlyAsGiven) {
  for (const char* name : {"analytics/api.v1.paid_storage.tasks.task_id.status.json",
                           "analytics/api.v1.acceptance_report.tasks.task_id.status.json"}) {
    const auto status = read_status_resp(testing::wb_fixture(name));
    ASSERT_TRUE(status.has_value()) << name << ": " << status.error().text();
    EXPECT_EQ(status->data->status, "done") << name;
  }
  // Any text is accepted as a status, even an empty one or one in other case, so code that
  // compares it must expect unknown words. What fails here is a value of another type, a wrong
  // array length or text after the answer.
  const Failure cases[] = {
      {R"({"data":{"status":"Done"}})", "read"},
      {R"({"data":{"status":""}})", "read"},
      {R"({"data":["canceled"]})", "read"},
      {R"({"data":[]})", "invalid length 0, expected struct StatusData with 1 element"},
      {R"({"data":["a","b"]})", "trailing characters"},
      {R"({"data":{"status":null}})", "read"},
      {R"({"data":{"status":"a","status":"a"}})", "read"},
      {R"({"data":{}})", "read"},
      {R"({"data":null})", "read"},
      {"{}", "read"},
      {R"({"data":{"status":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"data":{"status":"done"}} x)", "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(read_status_resp(c.text)), c.error) << c.text;
  EXPECT_EQ(read_status_resp(R"({"data":{"status":"Done"}})").value().data->status, "Done");
  EXPECT_EQ(read_status_resp(R"({"data":["canceled"]})").value().data->status, "canceled");
  EXPECT_FALSE(read_status_resp(R"({"data":{}})").value().data->status.has_value());
}

TEST(StatusResp, TheStatusDataIsReadWhereTheReaderStands) {
  // The text goes on after the object, and peek() must then show the comma: read_status_data takes
  // one value and leaves the rest to its caller, whereas read_status_resp refuses anything that
  // follows.
  json::Reader reader(R"({"status":"done","id":"x"}, 1)", json::Use::answer_text);
  // Starts with a status so that the check below shows it replaced.
  StatusData data{"before"};
  ASSERT_TRUE(read_status_data(reader, data));
  EXPECT_EQ(data.status, "done");
  EXPECT_EQ(reader.peek(), ',');

  json::Reader failing(R"({"status":5})", json::Use::answer_text);
  // data still holds the first reader's done afterwards, so a failed read leaves the status as it
  // was.
  EXPECT_FALSE(read_status_data(failing, data));
  EXPECT_EQ(data.status, "done");
  EXPECT_EQ(failing.error().message, "invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace quillon::market
