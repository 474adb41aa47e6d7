/*
 * Checks how the bootstrap file is located, written, read back and resolved to an outcome such as
 * first time, vault missing, vault empty or ready. The tests work in the fixture's home folder,
 * where the file lies below .config: resolve_text() plants a text there and runs
 * resolve_bootstrap() on it, while the write tests compare the bytes on disk. Errors are compared
 * by their message, in full or by its start. The home folder begins empty, so a test that ends by
 * finding it empty shows that a lookup, a read or a refused write left nothing behind.
 */
#include "vault/bootstrap.h"

#include <regex>

#include <gtest/gtest.h>

#include "tests/vault/vault_test_support.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::ScopedEnv;
using testing::write_text;
using Outcome = VaultResolution::Outcome;

class BootstrapFile : public VaultFilesTest {
 protected:
  // The place used while XDG_CONFIG_HOME is unset. It is spelled out rather than taken from
  // bootstrap_path(), so a change of the real location makes the tests fail.
  fs::path bootstrap_file() const { return home() / ".config" / "com.quillon.app" / "bootstrap.json"; }

  // Writes `text` as the bootstrap file and resolves it.
  std::expected<VaultResolution, VaultError> resolve_text(std::string_view text) {
    // write_text() neither makes folders nor reports a failure: without this the text would be
    // lost and the resolution would see no file.
    fs::create_directories(bootstrap_file().parent_path());
    write_text(bootstrap_file(), text);
    return resolve_bootstrap();
  }

  // The active id and the entry's id are separate, so that a caller can let them differ or leave
  // the first empty. Nothing is escaped: a quote or backslash in the path would break the JSON.
  static std::string one_entry(std::string_view active, std::string_view id, const fs::path& path) {
    return "{\"bootstrap_version\":1,\"active_vault_id\":\"" + std::string(active) + "\",\"vaults\":[{\"id\":\"" +
           std::string(id) + "\",\"path\":\"" + path.string() +
           "\",\"name\":\"n\",\"created_at\":\"2025-01-01T00:00:00Z\",\"app_version_at_create\":\"0.1.0\"}]}";
  }
};

TEST_F(BootstrapFile, LocationsFollowTheKnownFolders) {
  EXPECT_EQ(bootstrap_path(), bootstrap_file());
  EXPECT_EQ(default_vault_dir(), home() / "Documents" / "Quillon");
  {
    // Replaces the whole .config part, for this block only; the destructor puts the old state back
    // before the next checks.
    ScopedEnv config{"XDG_CONFIG_HOME", "/x"};
    EXPECT_EQ(bootstrap_path(), fs::path{"/x/com.quillon.app/bootstrap.json"});
  }
  // A user-dirs.dirs file decides the documents folder: $HOME in it is expanded, and the named
  // folder need not exist.
  fs::create_directories(home() / ".config");
  write_text(home() / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
  EXPECT_EQ(default_vault_dir(), home() / "Документы" / "Quillon");
  // The test takes away just what it made itself; remove() fails on a folder that is not empty, so
  // anything else left here would show.
  fs::remove(home() / ".config" / "user-dirs.dirs");
  fs::remove(home() / ".config");
  EXPECT_TRUE(fs::is_empty(home()));

  ScopedEnv no_home{"HOME", nullptr};
  const std::string no_folder = "Could not determine OS config directory for bootstrap.json";
  EXPECT_EQ(bootstrap_path().error().message(), no_folder);
  EXPECT_EQ(default_vault_dir().error().message(), no_folder);
  EXPECT_EQ(resolve_bootstrap().error().message(), no_folder);
}

TEST_F(BootstrapFile, NewBootstrapIsWrittenInItsExactForm) {
  const fs::path vault = home() / "Documents" / "Quillon";
  const Bootstrap bootstrap = new_bootstrap(vault, "Основной", "0.1.0");
  // new_bootstrap() makes its one vault the active one, so the same random id is expected twice in
  // the text.
  const std::string id = bootstrap.active_vault_id;
  ASSERT_TRUE(write_bootstrap(*bootstrap_path(), bootstrap).has_value());
  // Compared byte for byte: the order of the keys, two spaces of indent, null written out,
  // Cyrillic left as UTF-8 and no newline at the end. created_at is a constant here, so the test
  // needs a clock that stands at that instant.
  EXPECT_EQ(read_text(bootstrap_file()),
            "{\n"
            "  \"bootstrap_version\": 1,\n"
            "  \"vaults\": [\n"
            "    {\n"
            "      \"id\": \"" + id + "\",\n"
            "      \"path\": \"" + vault.string() + "\",\n"
            "      \"name\": \"Основной\",\n"
            "      \"created_at\": \"2025-01-10T08:00:00Z\",\n"
            "      \"last_opened_at\": null,\n"
            "      \"app_version_at_create\": \"0.1.0\"\n"
            "    }\n"
            "  ],\n"
            "  \"active_vault_id\": \"" + id + "\"\n"
            "}");
  EXPECT_FALSE(fs::exists(bootstrap_file().string() + ".tmp"));
  EXPECT_FALSE(fs::exists(vault)) << "the vault folder is not the bootstrap's to create";
}

TEST_F(BootstrapFile, NewIdsAreRandomVersionFourUuids) {
  // The third group opens with the version, 4; the fourth with 8, 9, a or b, since its two top
  // bits are fixed to 10. Capitals do not match.
  const std::regex uuid_v4{"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"};
  const std::string first = new_bootstrap("/v", "n", "0.1.0").vaults.at(0).id;
  const std::string second = new_bootstrap("/v", "n", "0.1.0").vaults.at(0).id;
  EXPECT_TRUE(std::regex_match(first, uuid_v4)) << first;
  EXPECT_TRUE(std::regex_match(second, uuid_v4)) << second;
  EXPECT_NE(first, second);
}

TEST_F(BootstrapFile, RefusedWritesTouchNothing) {
  // The byte FF occurs in no UTF-8 text, so this path cannot be written as JSON.
  Bootstrap unwritable_path = new_bootstrap("/v/\xFF", "n", "0.1.0");
  auto written = write_bootstrap(*bootstrap_path(), unwritable_path);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().message().starts_with("JSON error: ")) << written.error().message();

  Bootstrap foreign_active = new_bootstrap("/v", "n", "0.1.0");
  foreign_active.active_vault_id = "x";
  EXPECT_EQ(write_bootstrap(*bootstrap_path(), foreign_active).error().message(),
            "Invalid bootstrap.json: active_vault_id 'x' does not match any vault in the list");

  Bootstrap too_new = new_bootstrap("/v", "n", "0.1.0");
  too_new.bootstrap_version = 2;
  EXPECT_EQ(write_bootstrap(*bootstrap_path(), too_new).error().message(),
            "Unsupported bootstrap.json version: file has v2, app understands up to v1");
  // Not even .config has appeared, so each of the three refusals comes before the folders are
  // made.
  EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(BootstrapFile, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(write_bootstrap(*bootstrap_path(), new_bootstrap("/v", "n", "0.1.0")).has_value());
  const std::string before = read_text(bootstrap_file());
  const fs::path temporary = bootstrap_file().string() + ".tmp";
  // Unlike permissions taken away, a folder in this place stops the superuser too.
  fs::create_directory(temporary);  // the temporary file cannot be written
  auto written = write_bootstrap(*bootstrap_path(), new_bootstrap("/w", "n", "0.1.0"));
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().message().starts_with("IO error at " + temporary.string() + ": "));
  // The old file gives way only to a finished temporary one, so a failure before that point leaves
  // its bytes as they were.
  EXPECT_EQ(read_text(bootstrap_file()), before);
}

TEST_F(BootstrapFile, EmptyListIsWrittenAsEmptyArray) {
  Bootstrap empty;
  // The active id is held against the list only when the list has entries: "gone" matches nothing
  // and is still written, while "x" beside one vault is refused.
  empty.active_vault_id = "gone";
  ASSERT_TRUE(write_bootstrap(*bootstrap_path(), empty).has_value());
  EXPECT_EQ(read_text(bootstrap_file()),
            "{\n  \"bootstrap_version\": 1,\n  \"vaults\": [],\n  \"active_vault_id\": \"gone\"\n}");
}

TEST_F(BootstrapFile, NoFileIsFirstTimeAndCreatesNothing) {
  auto resolution = resolve_bootstrap();
  ASSERT_TRUE(resolution.has_value());
  EXPECT_EQ(resolution->outcome, Outcome::first_time);
  EXPECT_EQ(outcome_name(resolution->outcome), "first_time");
  EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(BootstrapFile, UnreadableFilesGiveTheirErrors) {
  const fs::path v = home() / "v";
  struct Case {
    std::string text;
    std::string message_start;
    std::string names;  // a text the message must contain
  };
  // The rest of a complete entry, so that the case with the doubled `id` fails for that key and
  // not for a missing one.
  const std::string entry_tail = R"("name":"n","created_at":"2025-01-01T00:00:00Z","app_version_at_create":"0")";
  // The first case has an empty list, which under version 1 would resolve to first_time: the
  // version is judged before the content.
  const Case cases[] = {
      {R"({"bootstrap_version":2,"vaults":[],"active_vault_id":""})",
       "Unsupported bootstrap.json version: file has v2, app understands up to v1", ""},
      {one_entry("x", "y", v), "Invalid bootstrap.json: active_vault_id 'x' does not match any vault in the list", ""},
      {R"({"bootstrap_version":1,"active_vault_id":"y","vaults":[{"id":"y","path":"/v","name":"n","app_version_at_create":"0"}]})",
       "JSON error: ", "`created_at`"},
      {R"({"bootstrap_version":1,"active_vault_id":"y","vaults":[{"id":"y","id":"y","path":"/v",)" + entry_tail + "}]}",
       "JSON error: ", "`id`"},
      {R"({"bootstrap_version":"1","vaults":[],"active_vault_id":""})", "JSON error: invalid type: ", ""},
      {"{", "JSON error: ", ""},
      {R"({"bootstrap_version":1,"vaults":[],"active_vault_id":""} x)", "JSON error: ", ""},
  };
  for (const Case& c : cases) {
    auto resolution = resolve_text(c.text);
    ASSERT_FALSE(resolution) << c.text;
    const std::string message = resolution.error().message();
    EXPECT_TRUE(message.starts_with(c.message_start)) << message;
    // An empty `names` is found at position 0, so those cases check only the start of the message.
    EXPECT_NE(message.find(c.names), std::string::npos) << message;
  }
}

TEST_F(BootstrapFile, ReadErrorsOtherThanAbsenceNameThePath) {
  // Such an error must not pass for absence, or a user who has a vault would be treated as a
  // first-time one.
  fs::create_directories(bootstrap_file());  // a folder where the file should be
  auto resolution = resolve_bootstrap();
  ASSERT_FALSE(resolution);
  EXPECT_TRUE(resolution.error().message().starts_with("IO error at " + bootstrap_file().string() + ": "));

  // A file where a folder on the way should be is the same as no file.
  write_text(home() / "plain", "x");
  // Three answers are kept apart: an error, a success without a value for no file, and a success
  // holding the bootstrap.
  auto read = read_bootstrap(home() / "plain" / "bootstrap.json");
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->has_value());
}

TEST_F(BootstrapFile, LenientPartsOfTheFormAreRead) {
  const std::string versions[] = {"0", "1"};
  for (const std::string& version : versions) {
    // Only versions above 1 are refused, so 0 passes. The unmatched "x" is no error beside an
    // empty list.
    auto resolution = resolve_text(R"({"bootstrap_version":)" + version + R"(,"vaults":[],"active_vault_id":"x"})");
    ASSERT_TRUE(resolution.has_value()) << version;
    EXPECT_EQ(resolution->outcome, Outcome::first_time);
  }
  // The listed vault's folder exists, yet an empty active id gives first_time, and its mismatch
  // with "y" is not reported.
  auto empty_active = resolve_text(one_entry("", "y", home()));
  ASSERT_TRUE(empty_active.has_value());
  EXPECT_EQ(empty_active->outcome, Outcome::first_time);
}

TEST_F(BootstrapFile, MissingLastOpenedIsNullAndUnknownKeysAreIgnored) {
  fs::create_directories(bootstrap_file().parent_path());
  write_text(bootstrap_file(),
             R"({"extra":[1,{"a":2}],"bootstrap_version":1,"active_vault_id":"y","vaults":[{"id":"y","path":"/v",)"
             R"("name":"n","created_at":"2025-01-01T00:00:00.5Z","app_version_at_create":"0","future":true}]})");
  auto read = read_bootstrap(bootstrap_file());
  ASSERT_TRUE(read.has_value() && read->has_value());
  const Bootstrap& bootstrap = **read;
  ASSERT_EQ(bootstrap.vaults.size(), 1u);
  EXPECT_EQ(bootstrap.vaults[0].last_opened_at, std::nullopt);
  EXPECT_EQ(bootstrap.vaults[0].created_at, instant("2025-01-01T00:00:00.5Z"));
  ASSERT_TRUE(write_bootstrap(bootstrap_file(), bootstrap).has_value());
  const std::string text = read_text(bootstrap_file());
  EXPECT_NE(text.find("\"last_opened_at\": null"), std::string::npos);
  // Unknown keys are skipped on reading and not carried along, so reading a file and writing it
  // back drops them.
  EXPECT_EQ(text.find("future"), std::string::npos);
}

TEST_F(BootstrapFile, ResolutionTestsOnlyExistence) {
  const fs::path v = home() / "vault";
  // Each call writes the same file anew, so only the folders made between the calls change the
  // outcome.
  auto resolved = [&] { return resolve_text(one_entry("y", "y", v)); };

  auto missing = resolved();
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->outcome, Outcome::vault_missing);
  EXPECT_EQ(missing->vault_path, v);
  EXPECT_EQ(missing->vault_id, "y");

  fs::create_directories(v);
  EXPECT_EQ(resolved()->outcome, Outcome::vault_empty);
  fs::create_directories(v / "data");
  EXPECT_EQ(resolved()->outcome, Outcome::vault_empty);

  fs::create_directories(v / "data" / "primary.db");  // even a folder counts
  auto ready = resolved();
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(ready->outcome, Outcome::ready);
  EXPECT_EQ(ready->vault_path, v);
  EXPECT_EQ(ready->vault_id, "y");
  EXPECT_TRUE(fs::is_empty(v / "data" / "primary.db"));
}

TEST_F(BootstrapFile, FirstEntryWithTheActiveIdIsUsed) {
  // Only the second folder exists: vault_missing with the first path shows that the search ends at
  // the first match and does not move on to a vault that is there. Two entries may share an id,
  // whereas a key doubled within one entry is an error.
  fs::create_directories(home() / "second");
  auto resolution = resolve_text(
      R"({"bootstrap_version":1,"active_vault_id":"y","vaults":[)"
      R"({"id":"y","path":")" + (home() / "first").string() +
      R"(","name":"a","created_at":"2025-01-01T00:00:00Z","app_version_at_create":"0"},)"
      R"({"id":"y","path":")" + (home() / "second").string() +
      R"(","name":"b","created_at":"2025-01-01T00:00:00Z","app_version_at_create":"0"}]})");
  ASSERT_TRUE(resolution.has_value());
  EXPECT_EQ(resolution->outcome, Outcome::vault_missing);
  EXPECT_EQ(resolution->vault_path, home() / "first");
}

}  // namespace
}  // namespace quillon::vault
