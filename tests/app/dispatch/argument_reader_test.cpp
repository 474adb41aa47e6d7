// The wrappers' argument step: kinds, declaration order, payload forms, then the state lookup.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "app/db/open.h"
#include "app/dispatch/argument_reader.h"
#include "app/dispatch/command_table.h"
#include "app/reputation/review_filter.h"
#include "core/json/json.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/support/system_test_support.h"
#include "vault/command_args.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::app {
namespace {

using testing::InvokeHarness;

struct ArgumentCase {
  const char* command;
  const char* payload;
  // The error text; null when the arguments are read and the body answers with a success.
  const char* error;
};

// Runs the cases in order on one harness, so whatever a command changes in the state is still
// there for the next case. Error texts are compared whole, which makes their exact wording part of
// the contract.
void expect_answers(InvokeHarness& harness, std::initializer_list<ArgumentCase> cases) {
  for (const auto& [command, payload, error] : cases) {
    const auto answer = harness.invoke(command, payload);
    if (!error) {
      EXPECT_TRUE(answer.ok) << command << ' ' << payload << ": " << answer.body;
      continue;
    }
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.body, error) << command << ' ' << payload;
  }
}

// A state with a migrated in-memory database, for the built commands whose bodies run.
std::shared_ptr<AppState> state_with_database() {
  auto state = InvokeHarness::start_state();
  auto database = db::open_in_memory_database();
  EXPECT_TRUE(database) << database.error().message;
  // The failure is already recorded; the state goes back without a migrated database so that the
  // caller can still build its harness.
  if (!database) return state;
  auto migrated = (*database)->with_connection([](sqlite::Connection& connection) -> std::expected<bool, sqlite::Error> {
    // Reduces the migration report to a bool, so the caller must check two things: that the
    // connection call worked, and that the value inside it is true.
    return vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "vid", "0.1.0").has_value();
  });
  EXPECT_TRUE(migrated && *migrated);
  state->db = std::move(*database);
  return state;
}

// Reading stops at the first bad argument in declared order: {"dateTo":5} is answered about the
// missing dateFrom, not about the wrong type of dateTo. For a required argument a missing key and
// a null are different errors, while null for limit or offset counts as left out. Unknown keys
// such as x are ignored.
TEST(CommandArguments, AreReadStrictlyByKindInDeclarationOrder) {
  InvokeHarness harness(state_with_database());
  // A number's form is judged before its range. 1.0 and 1e2 are refused as floating point although
  // they are whole, and 1e2 is reported as 100.0. -1 and 4294967296 are integers but lie outside
  // u32, whose largest value, 4294967295, passes. Nothing is converted, so "5" is no i64. A bad
  // list element is reported by its own value under the key of the whole list.
  expect_answers(harness, {
      {"notifications_list", "{}",
       "invalid args `unreadOnly` for command `notifications_list`: command notifications_list missing required key unreadOnly"},
      {"notifications_list", R"({"unreadOnly":null})",
       "invalid args `unreadOnly` for command `notifications_list`: invalid type: null, expected a boolean"},
      {"notifications_list", R"({"unreadOnly":true,"limit":1.0})",
       "invalid args `limit` for command `notifications_list`: invalid type: floating point `1.0`, expected i64"},
      {"notifications_list", R"({"unreadOnly":true,"limit":null,"offset":null,"x":1})", nullptr},
      {"notifications_list", R"({"unreadOnly":false,"limit":5,"offset":-3})", nullptr},
      {"raw_gc_by_ttl", R"({"months":-1})",
       "invalid args `months` for command `raw_gc_by_ttl`: invalid value: integer `-1`, expected u32"},
      {"raw_gc_by_ttl", R"({"months":4294967296})",
       "invalid args `months` for command `raw_gc_by_ttl`: invalid value: integer `4294967296`, expected u32"},
      {"raw_gc_by_ttl", R"({"months":4294967295})", nullptr},
      {"raw_set_ttl_months", R"({"months":1e2})",
       "invalid args `months` for command `raw_set_ttl_months`: invalid type: floating point `100.0`, expected u32"},
      {"list_wb_promotion_products", R"({"promoId":"5"})",
       "invalid args `promoId` for command `list_wb_promotion_products`: invalid type: string \"5\", expected i64"},
      {"list_wb_promotion_products", R"({"promoId":5})", nullptr},
      {"notifications_mark_read", R"({"ids":[1,1.5]})",
       "invalid args `ids` for command `notifications_mark_read`: invalid type: floating point `1.5`, expected i64"},
      {"notifications_mark_read", R"({"ids":[]})", nullptr},
      {"notifications_dismiss", R"({"ids":7})",
       "invalid args `ids` for command `notifications_dismiss`: invalid type: integer `7`, expected a sequence"},
      {"get_reputation_abc", R"({"dateTo":5})",
       "invalid args `dateFrom` for command `get_reputation_abc`: command get_reputation_abc missing required key dateFrom"},
      {"get_reputation_abc", R"({"dateFrom":"2025-01-01"})",
       "invalid args `dateTo` for command `get_reputation_abc`: command get_reputation_abc missing required key dateTo"},
      {"get_reputation_abc", R"({"dateFrom":"2025-01-01","dateTo":"2025-01-31"})", nullptr},
      {"vault_startup_log", R"({"limit":-1})",
       "invalid args `limit` for command `vault_startup_log`: invalid value: integer `-1`, expected u64"},
      {"vault_startup_log", R"({"limit":18446744073709551615})", nullptr},
      {"first_time_validate_path", R"({"path":5})",
       "invalid args `path` for command `first_time_validate_path`: invalid type: integer `5`, expected a string"},
      {"export_csv", R"({"tables":["orders",1]})",
       "invalid args `tables` for command `export_csv`: invalid type: integer `1`, expected a string"},
      // A key given twice counts with its later value.
      {"list_wb_promotion_products", R"({"promoId":"5","promoId":5})", nullptr},
      {"list_wb_promotion_products", R"({"promoId":5,"promoId":"5"})",
       "invalid args `promoId` for command `list_wb_promotion_products`: invalid type: string \"5\", expected i64"},
  });
}

TEST(CommandArguments, ABytesPayloadHasNoValuesAndANonObjectHasNoKeys) {
  InvokeHarness harness;
  // The second payload would satisfy the command if sent as JSON. As bytes it is not parsed, so
  // both give the same answer.
  for (const char* bytes : {"", "{\"unreadOnly\":true}"}) {
    EXPECT_EQ(harness.invoke_bytes("notifications_list", bytes).body,
              "invalid args `unreadOnly` for command `notifications_list`: command notifications_list expected a "
              "value for key unreadOnly but the IPC call used a bytes payload");
  }
  // The args of vault_export may be left out of a JSON payload, but a bytes payload is refused
  // even for such an optional argument.
  EXPECT_EQ(harness.invoke_bytes("vault_export", "\x01\x02").body,
            "invalid args `args` for command `vault_export`: command vault_export expected a value for key args but "
            "the IPC call used a bytes payload");
  // A command that reads no arguments does not look at the payload, so a byte that is not even
  // valid UTF-8 does no harm.
  const auto status = harness.invoke_bytes("get_status", "\xff");
  EXPECT_TRUE(status.ok);
  EXPECT_EQ(status.body.front(), '{');
  EXPECT_EQ(harness.invoke_bytes("recovery_get_state", "\xff").body, "null");

  // Valid JSON that is not an object counts as one without the key, so the error is a missing key
  // and not a wrong type. [true] is not matched by position either, unlike the lists that stand
  // for records inside an argument.
  for (const char* payload : {"[true]", "\"x\"", "null", "5"}) {
    EXPECT_EQ(harness.invoke("notifications_list", payload).body,
              "invalid args `unreadOnly` for command `notifications_list`: command notifications_list missing "
              "required key unreadOnly")
        << payload;
  }
}

// A file sent as the raw body beside the other arguments' JSON: read from the JSON, the bytes
// filling their one place.
TEST(CommandArguments, RawBytesFillTheirPlaceAmongJsonArguments) {
  // The explicit length 6 is needed because the literal contains a zero byte, where a plain C
  // string would end. The 200 further bytes matter for the address check below: a short string may
  // be stored inside its object and change address when moved.
  const std::string archive = std::string("PK\x03\x04\x00\xff", 6) + std::string(200, 'z');
  // The empty file_bytes list only marks the place. The path given with the payload names that
  // place key by key, from the argument inwards: first args, then file_bytes.
  const std::string header = R"({"args":{"file_bytes":[],"file_name":"архив.zip","replace_existing":true}})";
  auto in_args = webview::Payload::from_bytes_in_arguments(archive, header, R"(["args","file_bytes"])");
  ASSERT_TRUE(in_args);
  // Taken before the read, because reading moves the content out of the payload.
  const char* const held_at = in_args->content().data();
  ArgumentReader reader("vault_import", *in_args);
  vault::ImportArgs import;
  std::string failure;
  ASSERT_TRUE(reader.read("args", import, failure)) << failure;
  EXPECT_EQ(import.file_bytes, archive);
  // Handed over, not copied: the archive is held once, wherever it goes.
  EXPECT_EQ(import.file_bytes.data(), held_at);
  // The read uses the bytes up, so one payload can fill its place only once.
  EXPECT_TRUE(in_args->content().empty());
  EXPECT_EQ(import.file_name, "архив.zip");
  EXPECT_TRUE(import.replace_existing);
  // Absent from the header, so it takes its default, just as it would in a payload of plain JSON.
  EXPECT_FALSE(import.allow_different_vault_id);

  // Here the bytes are a whole argument, so the path has a single key. The target is a byte vector
  // instead of a string, hence the comparison by content and not by address, and n is still read
  // from the JSON beside it.
  auto alone = webview::Payload::from_bytes_in_arguments(archive, R"({"data":[],"n":2})", R"(["data"])");
  ASSERT_TRUE(alone);
  // The reader needs no entry in the command table: "x" is not the name of a real command.
  ArgumentReader bytes_reader("x", *alone);
  std::vector<std::uint8_t> data;
  std::int64_t n = 0;
  ASSERT_TRUE(bytes_reader.read("data", data, failure) && bytes_reader.read("n", n, failure)) << failure;
  EXPECT_EQ(data, std::vector<std::uint8_t>(archive.begin(), archive.end()));
  EXPECT_EQ(n, 2);

  struct Refused {
    const char* bytes_at;
    const char* error;
  };
  // The first two paths are well formed but lead nowhere useful: file_name holds text, and
  // file_bytes has nothing beneath it. The last two are valid JSON but not a list with at least
  // one key.
  for (const auto& [bytes_at, error] : {
           Refused{R"(["args","file_name"])", "the bytes of the call have no place there"},
           Refused{R"(["args","file_bytes","x"])", "the bytes of the call have no place there"},
           Refused{R"([])", "the place of the call's bytes is unreadable"},
           Refused{R"("args")", "the place of the call's bytes is unreadable"},
       }) {
    auto payload = webview::Payload::from_bytes_in_arguments(archive, header, bytes_at);
    // Building the payload succeeds even with an unusable path, which is judged only when the
    // argument is read.
    ASSERT_TRUE(payload) << bytes_at;
    ArgumentReader refusing("vault_import", *payload);
    vault::ImportArgs ignored;
    EXPECT_FALSE(refusing.read("args", ignored, failure)) << bytes_at;
    EXPECT_EQ(failure, std::string("invalid args `args` for command `vault_import`: ") + error) << bytes_at;
  }
  // Text that does not parse as JSON, in the header or in the path, already fails here, before
  // there is any reader.
  EXPECT_FALSE(webview::Payload::from_bytes_in_arguments(archive, "{", R"(["args"])"));
  EXPECT_FALSE(webview::Payload::from_bytes_in_arguments(archive, "{}", "[args"));
}

TEST(CommandArguments, ComeBeforeTheStateWhichSomeCommandsNeverLookUp) {
  // With no state at all, an answer about arguments proves that they were read first, and a
  // success proves that the command never asked for the state.
  InvokeHarness harness(nullptr);
  const char* missing_state =
      "state not managed for field `state` on command `{}`. You must call `.manage()` before using this command";
  // fmt checks format strings at compile time; this one is held in a variable, so it has to be
  // passed through fmt::runtime.
  EXPECT_EQ(harness.invoke("get_status").body, fmt::format(fmt::runtime(missing_state), "get_status"));
  EXPECT_EQ(harness.invoke("cancel_sync").body, fmt::format(fmt::runtime(missing_state), "cancel_sync"));
  EXPECT_EQ(harness.invoke("dds_get_accounts").body, fmt::format(fmt::runtime(missing_state), "dds_get_accounts"));
  // "a" and "b" are no dates, yet they pass: the argument step checks only that they are strings,
  // and the call then fails on the missing state.
  EXPECT_EQ(harness.invoke("get_reputation_abc", R"({"dateFrom":"a","dateTo":"b"})").body,
            fmt::format(fmt::runtime(missing_state), "get_reputation_abc"));
  expect_answers(harness, {
      {"notifications_list", "{}",
       "invalid args `unreadOnly` for command `notifications_list`: command notifications_list missing required key unreadOnly"},
  });
  // Commands that take no state answer without one; the validation probes the folder it is given.
  EXPECT_TRUE(harness.invoke("first_time_get_default_path").ok);
  const quillon::testing::TempFolder folder;
  EXPECT_TRUE(harness.invoke("first_time_validate_path", R"({"path":")" + (folder.path() / "x").string() + "\"}").ok);
}

// "…" of the texts below: "invalid args `<key>` for command `<command>`".
TEST(CommandArguments, VaultAndReviewRecordsAreReadByTheirTables) {
  // The built vault commands run on a vault folder of their own.
  quillon::testing::TempFolder vault;
  std::filesystem::create_directories(vault.path() / "data");
  auto state = state_with_database();
  // Set before the calls below, some of which get past their arguments and run their bodies on
  // this folder.
  state->vault_root = vault.path();
  // A record may come as an object or as a list in field order: [[1,2]] fills file_bytes and gets
  // as far as the import itself, which refuses the two bytes as no archive. Errors inside a record
  // still name only the outer key. Records are stricter than the payload around them: a repeated
  // field is an error, where a repeated argument counts with its later value. replace_existing may
  // be left out but not be null, and a GC policy, once given, needs both limits.
  InvokeHarness harness(state);
  // The reviews first: a failed import reopens the live file in place of the test's database.
  expect_answers(harness, {
      {"list_reviews", "{}",
       "invalid args `filter` for command `list_reviews`: command list_reviews missing required key filter"},
      {"list_reviews", R"({"filter":{"rating":4.5}})",
       "invalid args `filter` for command `list_reviews`: invalid type: floating point `4.5`, expected i32"},
      {"list_reviews", R"({"filter":{"rating":2147483648}})",
       "invalid args `filter` for command `list_reviews`: invalid value: integer `2147483648`, expected i32"},
      {"list_reviews", R"({"filter":[null,null,null,null,null,null,null]})",
       "invalid args `filter` for command `list_reviews`: invalid length 7, expected struct ReviewFilter with 11 elements"},
      {"list_reviews", R"({"filter":{}})", nullptr},

      {"vault_create_snapshot", "{}",
       "invalid args `args` for command `vault_create_snapshot`: command vault_create_snapshot missing required key args"},
      {"vault_create_snapshot", R"({"args":null})",
       "invalid args `args` for command `vault_create_snapshot`: invalid type: null, expected struct CreateSnapshotArgs"},
      {"vault_create_snapshot", R"({"args":[]})",
       "invalid args `args` for command `vault_create_snapshot`: invalid length 0, expected struct CreateSnapshotArgs "
       "with 1 element"},

      {"vault_import", R"({"args":{"file_bytes":[1,256]}})",
       "invalid args `args` for command `vault_import`: invalid value: integer `256`, expected u8"},
      {"vault_import", R"({"args":{"file_bytes":[-1]}})",
       "invalid args `args` for command `vault_import`: invalid value: integer `-1`, expected u8"},
      {"vault_import", R"({"args":{"file_bytes":[],"replace_existing":null}})",
       "invalid args `args` for command `vault_import`: invalid type: null, expected a boolean"},
      {"vault_import", R"({"args":{}})", "invalid args `args` for command `vault_import`: missing field `file_bytes`"},
      {"vault_import", R"({"args":{"file_bytes":[],"file_bytes":[]}})",
       "invalid args `args` for command `vault_import`: duplicate field `file_bytes`"},
      {"vault_import", R"({"args":[]})",
       "invalid args `args` for command `vault_import`: invalid length 0, expected struct ImportArgs with 4 elements"},
      {"vault_import", R"({"args":[[1,2]]})", "ZIP error: Not a zip archive"},

      {"vault_export", "{}", nullptr},
      {"vault_export", R"({"args":null})", nullptr},
      {"vault_export", R"({"args":[true,1]})",
       "invalid args `args` for command `vault_export`: invalid length 2, expected fewer elements in array"},

      {"vault_gc_snapshots", R"({"args":{"policy":{"max_auto_snapshots":3}}})",
       "invalid args `args` for command `vault_gc_snapshots`: missing field `max_total_size_bytes`"},
      {"vault_gc_snapshots", R"({"args":{"policy":[3]}})",
       "invalid args `args` for command `vault_gc_snapshots`: invalid length 1, expected struct GcPolicyOverride "
       "with 2 elements"},

  });
}

// Reads one value in the mode for command arguments, without a harness or a command. A failed read
// is recorded and gives a default T, so the checks after it still run; T must therefore be default
// constructible.
template <class T>
T read_argument(std::string_view text) {
  auto read = json::read<T>(text, json::Use::arguments);
  // The streamed part is evaluated only when the check fails, so error() is not called on a
  // successful read.
  EXPECT_TRUE(read.has_value()) << text << ": " << read.error().text();
  return read.value_or(T{});
}

TEST(CommandArgumentRecords, LeftOutValuesTakeTheirDefaults) {
  // The outer list is the record and the inner one its first field, so the numbers 1 and 2 become
  // the bytes 01 and 02. The three fields after it are left out.
  const auto import = read_argument<vault::ImportArgs>("[[1,2]]");
  EXPECT_EQ(import.file_bytes, "\x01\x02");
  EXPECT_EQ(import.file_name, "");
  EXPECT_FALSE(import.replace_existing);
  EXPECT_FALSE(import.allow_different_vault_id);
  // In an object the order is free: file_name comes before file_bytes here, though file_bytes is
  // first in the list form. 255 is the largest byte value; 256 is refused in the test above.
  const auto full = read_argument<vault::ImportArgs>(
      R"({"file_name":"a.zip","file_bytes":[255],"allow_different_vault_id":true,"replace_existing":true})");
  EXPECT_EQ(full.file_bytes, "\xff");
  EXPECT_EQ(full.file_name, "a.zip");
  EXPECT_TRUE(full.replace_existing);
  EXPECT_TRUE(full.allow_different_vault_id);

  // A list must still have its one element, even a null: [] is refused for this record in the test
  // above.
  for (const char* text : {"{}", R"({"note":null})", "[null]"}) {
    EXPECT_FALSE(read_argument<vault::CreateSnapshotArgs>(text).note.has_value()) << text;
  }
  EXPECT_EQ(read_argument<vault::CreateSnapshotArgs>(R"({"note":"до импорта"})").note, "до импорта");

  // Unlike the snapshot record, this one accepts an empty list. The check allows for both
  // outcomes, no record at all or one with include_raw false, since they mean the same.
  for (const char* text : {"null", "{}", "[]"}) {
    const auto args = read_argument<std::optional<vault::ExportArgs>>(text);
    EXPECT_FALSE(args.has_value() && args->include_raw) << text;
  }
  EXPECT_TRUE(read_argument<vault::ExportArgs>("[true]").include_raw);

  EXPECT_FALSE(read_argument<vault::GcSnapshotsArgs>("{}").policy.has_value());
  EXPECT_FALSE(read_argument<vault::GcSnapshotsArgs>(R"({"policy":null})").policy.has_value());
  // The unknown key x is skipped inside a nested record as well.
  const auto policy =
      read_argument<vault::GcSnapshotsArgs>(R"({"policy":{"max_auto_snapshots":3,"max_total_size_bytes":10,"x":1}})")
          .policy;
  ASSERT_TRUE(policy.has_value());
  EXPECT_EQ(policy->max_auto_snapshots, 3u);
  EXPECT_EQ(policy->max_total_size_bytes, 10u);

  // Nine nulls are enough although the record has 11 fields, so the last two may be missing from a
  // list; the seven nulls in the test above are too few.
  for (const char* text : {"{}", "[null,null,null,null,null,null,null,null,null]",
                           R"({"date_from":null,"date_to":null,"rating":null,"is_answered":null,"nm_id":null,)"
                           R"("search_text":null,"limit":null,"offset":null,"rating_max":null})"}) {
    const auto filter = read_argument<reputation::ReviewFilter>(text);
    // The fields are optionals, so this tests whether a value is present, not what it is: an
    // is_answered of false would fail the check too.
    EXPECT_FALSE(filter.date_from || filter.date_to || filter.rating || filter.is_answered || filter.nm_id ||
                 filter.search_text || filter.limit || filter.offset || filter.rating_max)
        << text;
  }
  // The values sit at the edges. The rating is the lowest i32, and 9007199254740993 is 2^53 + 1,
  // which a double would round to 9007199254740992, so the id must be read as an integer
  // throughout. A negative offset is accepted, as reading checks the type and not the meaning.
  const auto filter = read_argument<reputation::ReviewFilter>(
      R"({"date_from":"2025-01-01","rating":-2147483648,"is_answered":false,"nm_id":9007199254740993,"offset":-1})");
  EXPECT_EQ(filter.date_from, "2025-01-01");
  EXPECT_EQ(filter.rating, -2147483648);
  // An empty optional does not equal false, so this also proves that the value was set.
  EXPECT_EQ(filter.is_answered, false);
  EXPECT_EQ(filter.nm_id, 9007199254740993);
  EXPECT_EQ(filter.offset, -1);
}

}  // namespace
}  // namespace quillon::app
