// Saving a template file into Downloads and opening a file with the system.

#include <gtest/gtest.h>

#include "tests/app/support/invoke_harness.h"
#include "tests/app/support/working_folder.h"
#include "tests/support/system_test_support.h"

namespace quillon::app::test {
namespace {

namespace fs = std::filesystem;

// Sends save_template_file and open_file_in_system as JSON through the dispatcher and checks both
// the answer and what reached the disk. HOME points into a temporary folder and USERPROFILE is
// unset, so Downloads resolves inside that folder. The harness gets nullptr where a state could
// go, because neither command is given a database here. The members build on one another, so their
// order matters.
class FileCommandsTest : public ::testing::Test {
 protected:
  webview::Answer invoke(std::string_view command, std::string_view payload) { return harness_.invoke(command, payload); }

  fs::path home() const { return folder_.path() / "h"; }
  fs::path downloads() const { return home() / "Downloads"; }

  // Declared before home_, which takes its value from this folder's path.
  quillon::testing::TempFolder folder_;
  quillon::testing::ScopedEnv home_{"HOME", (folder_.path() / "h").c_str()};
  // USERPROFILE is preferred to HOME, so one inherited from the machine would send the saved files
  // there.
  quillon::testing::ScopedEnv profile_{"USERPROFILE", nullptr};
  testing::InvokeHarness harness_{nullptr};
};

TEST_F(FileCommandsTest, TemplateLandsInDownloadsWhateverFoldersItsNameCarries) {
  for (const std::string_view name : {"../x/tpl.xlsx", R"(..\\x\\tpl.xlsx)"}) {
    // Each name starts with no home folder, so the command has to create Downloads itself and the
    // first file can't satisfy the second check.
    fs::remove_all(home());
    // 80 and 75 are the ASCII codes of "PK", the text read back below.
    const auto answer = invoke("save_template_file", R"({"data":[80,75],"filename":")" + std::string(name) + R"("})");
    ASSERT_TRUE(answer.ok) << name << ": " << answer.body;
    EXPECT_EQ(answer.body, "\"" + (downloads() / "tpl.xlsx").native() + "\"") << name;
    EXPECT_EQ(quillon::testing::read_text(downloads() / "tpl.xlsx"), "PK") << name;
  }
}

TEST_F(FileCommandsTest, NameWithoutAFinalPartWritesNothing) {
  for (const std::string_view name : {"", ".", "..", "a/.."}) {
    const auto answer = invoke("save_template_file", R"({"data":[1],"filename":")" + std::string(name) + R"("})");
    ASSERT_FALSE(answer.ok) << name;
    EXPECT_TRUE(answer.body.starts_with("Ошибка записи файла: ")) << name << ": " << answer.body;
  }
  // is_empty throws for a missing folder, so Downloads must exist even though each write was
  // refused.
  EXPECT_TRUE(fs::is_empty(downloads()));
}

TEST_F(FileCommandsTest, DownloadsFolderFollowsUserProfileThenHome) {
  const fs::path profile = folder_.path() / "u";
  {
    quillon::testing::ScopedEnv user_profile{"USERPROFILE", profile.c_str()};
    const auto answer = invoke("save_template_file", R"({"data":[],"filename":"a.csv"})");
    EXPECT_EQ(answer.body, "\"" + (profile / "Downloads" / "a.csv").native() + "\"");
  }
  // The inner USERPROFILE has ended with its block, so neither variable is set now.
  quillon::testing::ScopedEnv no_home{"HOME", nullptr};
  const auto answer = invoke("save_template_file", R"({"data":[],"filename":"a.csv"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "Не удалось определить папку Загрузки");
}

TEST_F(FileCommandsTest, OpeningAFileRecordsItsAbsolutePath) {
  const fs::path record = folder_.path() / "record.jsonl";
  quillon::testing::ScopedEnv recording{"QUILLON_PLATFORM_RECORD", record.c_str()};
  const auto missing = invoke("open_file_in_system", R"({"path":"/nonexistent"})");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.body, "Не удалось открыть файл: No such file or directory");

  // Spaces, an ampersand and quotes would be split or interpreted by a shell; the record must hold
  // them unchanged.
  const fs::path odd = folder_.path() / "d" / "a b & 'c'.csv";
  fs::create_directories(odd.parent_path());
  quillon::testing::write_text(odd, "x");
  const auto opened = invoke("open_file_in_system", R"({"path":")" + odd.native() + R"("})");
  ASSERT_TRUE(opened.ok) << opened.body;
  EXPECT_EQ(opened.body, "null");

  testing::ScopedWorkingFolder here(folder_.path() / "d");
  // A bare name with a leading dash could be read as an option; the absolute path avoids that.
  quillon::testing::write_text("-x.csv", "x");
  ASSERT_TRUE(invoke("open_file_in_system", R"({"path":"-x.csv"})").ok);
  EXPECT_EQ(quillon::testing::read_text(record),
            R"({"call":"open_path","path":")" + odd.native() + "\"}\n" + R"({"call":"open_path","path":")" +
                (folder_.path() / "d" / "-x.csv").native() + "\"}\n");
}

}  // namespace
}  // namespace quillon::app::test
