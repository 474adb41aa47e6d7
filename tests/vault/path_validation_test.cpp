/*
 * Runs vault path validation on real folders and compares its whole JSON answer, so the order of
 * keys and findings counts too. Each test builds a tree in a temporary folder, validates one path
 * and often looks at the disk afterwards. The write probe comes first, and its failure ends the
 * check. Cloud folders are errors, while network shares and non-empty folders are only warnings.
 * For a path that does not exist yet the probe uses the parent, creating it if needed, but never
 * the path itself.
 */
#include "vault/path_validation.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/support/system_test_support.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_text;

std::string validated(const fs::path& path) { return *json::write(validate_vault_path(path)); }

constexpr std::string_view no_findings = R"({"errors":[],"warnings":[]})";

TEST(PathValidation, EmptyFolderIsFitAndStaysEmpty) {
  TempFolder tmp;
  EXPECT_EQ(validated(tmp.path()), no_findings);
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(PathValidation, CloudFoldersAreMatchedCaseSensitivelyInListOrder) {
  TempFolder tmp;
  // The path matches two providers, yet only one is reported: the first in the provider list.
  // "OneDrive - Corp" also shows that a folder name need not equal the provider's name.
  const fs::path both = tmp.path() / "OneDrive - Corp" / "Dropbox" / "v";
  EXPECT_EQ(validated(both), R"({"errors":[{"kind":"cloud_folder","provider":"OneDrive"}],"warnings":[]})");
  EXPECT_TRUE(fs::is_directory(both.parent_path())) << "the probe went into the parent";
  EXPECT_FALSE(fs::exists(both));
  // The probe has to clean up after itself, or the checked folder would no longer be empty.
  EXPECT_TRUE(fs::is_empty(both.parent_path()));

  EXPECT_EQ(validated(tmp.path() / "onedrive"), no_findings);
  EXPECT_EQ(validated(tmp.path() / "Яндекс.Диск" / "v"),
            R"({"errors":[{"kind":"cloud_folder","provider":"Яндекс.Диск"}],"warnings":[]})");
}

TEST(PathValidation, UnwritableFolderStopsTheCheck) {
  TempFolder tmp;
  write_text(tmp.path() / "f", "x");
  // "f" is a regular file, so no folder can be made below it, whatever rights the test runs with.
  const fs::path below_file = tmp.path() / "f" / "sub";
  EXPECT_EQ(validated(below_file),
            R"({"errors":[{"kind":"not_writable","path":")" + below_file.string() + R"("}],"warnings":[]})");
  // Nothing after the probe is looked at, not even the cloud name.
  const fs::path cloud_below_file = tmp.path() / "f" / "Dropbox";
  EXPECT_EQ(validated(cloud_below_file),
            R"({"errors":[{"kind":"not_writable","path":")" + cloud_below_file.string() + R"("}],"warnings":[]})");
  EXPECT_EQ(validated(""), R"({"errors":[{"kind":"not_writable","path":""}],"warnings":[]})");
}

TEST(PathValidation, InvalidBytesOfThePathAreReplacedInTheAnswer) {
  TempFolder tmp;
  write_text(tmp.path() / "f", "x");
  // The byte FF is never valid in UTF-8 and could not be written as JSON text; U+FFFD, the bytes
  // EF BF BD, takes its place. The end of the expected text is an ordinary literal because a raw
  // one would not read these escapes.
  EXPECT_EQ(validated(tmp.path() / "f" / "\xFF"),
            R"({"errors":[{"kind":"not_writable","path":")" + (tmp.path() / "f").string() +
                "/\xEF\xBF\xBD\"}],\"warnings\":[]}");
}

TEST(PathValidation, MissingParentChainIsCreated) {
  TempFolder tmp;
  const fs::path deep = tmp.path() / "a" / "b" / "v";
  EXPECT_EQ(validated(deep), no_findings);
  EXPECT_TRUE(fs::is_directory(deep.parent_path()));
  EXPECT_FALSE(fs::exists(deep));
}

TEST(PathValidation, DoubleSlashIsANetworkShare) {
  TempFolder tmp;
  // The temporary path already starts with a slash, so one more makes it "//...".
  EXPECT_EQ(validated("/" + tmp.path().string()), R"({"errors":[],"warnings":[{"kind":"network_drive"}]})");
  EXPECT_EQ(validated(tmp.path().string() + "/\\\\server"), no_findings) << "only at the start";
}

TEST(PathValidation, FolderWithOtherEntriesIsNonEmptyUnlessItHoldsData) {
  const std::string non_empty = R"({"errors":[],"warnings":[{"kind":"non_empty"}]})";
  {
    TempFolder tmp;
    write_text(tmp.path() / ".hidden", "");
    EXPECT_EQ(validated(tmp.path()), non_empty);
  }
  {
    TempFolder tmp;
    // A folder named "data" silences the warning even with other entries beside it; a plain file
    // of that name, as in the last block, does not.
    fs::create_directory(tmp.path() / "data");
    write_text(tmp.path() / "other", "");
    EXPECT_EQ(validated(tmp.path()), no_findings);
  }
  {
    TempFolder tmp;
    write_text(tmp.path() / "data", "");
    EXPECT_EQ(validated(tmp.path()), non_empty);
  }
}

}  // namespace
}  // namespace quillon::vault
