// Which names the dispatcher claims.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/dispatch/command_table.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::app {
namespace {

using testing::InvokeHarness;

// Compares the dispatcher's table with a plain text list of names and modes, then checks that
// lookup accepts exact names only. The first test walks both lists by index, so order counts as
// well as content, and it pins the totals too. Adding, moving or switching a command therefore
// means changing the table, the list and sometimes the totals together.
struct ListedCommand {
  std::string name;
  Run run;
};

// The list that the interface's tests share: "<name> sync|async" per line, "#" comments, blank lines.
std::vector<ListedCommand> listed_commands() {
  std::ifstream file(std::filesystem::path(QUILLON_TESTS_APP_DIR).parent_path() / "fixtures" / "commands.txt");
  std::vector<ListedCommand> commands;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    std::string name;
    std::string run;
    fields >> name >> run;
    // Any second word but "async", even a missing one, counts as sync, so a misspelt mode is
    // noticed only where the table says async.
    commands.push_back({name, run == "async" ? Run::async : Run::sync});
  }
  return commands;
}

TEST(CommandTable, HoldsExactlyTheListedCommandsInOrderEachOnce) {
  const auto listed = listed_commands();
  ASSERT_EQ(listed.size(), 216u);
  const auto table = command_table();
  // Stops here on a mismatch, because the loop indexes both lists with one counter.
  ASSERT_EQ(table.size(), listed.size());
  std::set<std::string_view> names;
  std::size_t asynchronous = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, listed[i].name) << "entry " << i;
    EXPECT_EQ(table[i].run, listed[i].run) << table[i].name;
    EXPECT_TRUE(names.insert(table[i].name).second) << "twice: " << table[i].name;
    // Compares addresses: lookup must return the table's own entry, not a copy.
    EXPECT_EQ(find_command(table[i].name), &table[i]);
    if (table[i].run == Run::async) ++asynchronous;
  }
  EXPECT_EQ(asynchronous, 20u);
}

TEST(CommandTable, MatchesNamesExactly) {
  InvokeHarness harness;
  for (const char* name : {"Get_status", " get_status", "get_status ", "", "sync_dat", "sync_data_range2", "GET_STATUS"}) {
    EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
    const auto call = harness.start(name);
    EXPECT_FALSE(call->claimed()) << '"' << name << '"';
    EXPECT_EQ(call->reply_count(), 0u);
  }
  // The name is quoted untrimmed, so a leading space or an empty name leaves two spaces in a row.
  EXPECT_EQ(harness.invoke("Get_status").body, "Command Get_status not found");
  EXPECT_EQ(harness.invoke(" get_status").body, "Command  get_status not found");
  EXPECT_EQ(harness.invoke("get_status ").body, "Command get_status  not found");
  EXPECT_EQ(harness.invoke("").body, "Command  not found");

  // The exact name gets past lookup and fails later, on its arguments.
  EXPECT_TRUE(harness.invoke("sync_data").body.starts_with("invalid args `loadSizes` for command `sync_data`: "));
}

}  // namespace
}  // namespace quillon::app
