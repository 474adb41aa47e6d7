/*
 * Checks how the application data, documents and downloads folders are derived from environment
 * variables and the user-dirs.dirs file. The fixture points HOME at an empty temporary folder and
 * clears the XDG variables, and tests then override single variables in inner scopes or write the
 * file. The expected results are plain paths, or nullopt where no usable HOME is left to build on.
 */
#include "platform/system/known_folders.h"

#include <gtest/gtest.h>

#include "tests/support/system_test_support.h"

namespace quillon::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::write_text;

// Each test gets its own HOME and no XDG folder variables.
class KnownFolders : public ::testing::Test {
 protected:
  void write_user_dirs(std::string_view lines) {
    fs::create_directories(home_.path() / ".config");
    write_text(home_.path() / ".config" / "user-dirs.dirs", lines);
  }

  // Must be declared before home_variable_, whose initialiser reads its path; members are
  // initialised in order of declaration.
  TempFolder home_;
  ScopedEnv home_variable_{"HOME", home_.path().c_str()};
  ScopedEnv config_variable_{"XDG_CONFIG_HOME", nullptr};
  ScopedEnv data_variable_{"XDG_DATA_HOME", nullptr};
};

TEST_F(KnownFolders, ApplicationDataFollowTheXdgVariablesElseHome) {
  EXPECT_EQ(roaming_app_data_dir(), home_.path() / ".config");
  EXPECT_EQ(local_app_data_dir(), home_.path() / ".local" / "share");
  {
    ScopedEnv config{"XDG_CONFIG_HOME", "/x/config"};
    ScopedEnv data{"XDG_DATA_HOME", "/x/data"};
    EXPECT_EQ(roaming_app_data_dir(), fs::path{"/x/config"});
    EXPECT_EQ(local_app_data_dir(), fs::path{"/x/data"});
  }
  // An empty or relative value counts as unset, so both folders fall back to HOME.
  for (const char* unusable : {"", "relative/config"}) {
    ScopedEnv config{"XDG_CONFIG_HOME", unusable};
    ScopedEnv data{"XDG_DATA_HOME", unusable};
    EXPECT_EQ(roaming_app_data_dir(), home_.path() / ".config") << unusable;
    EXPECT_EQ(local_app_data_dir(), home_.path() / ".local" / "share") << unusable;
  }
}

TEST_F(KnownFolders, DocumentsAndDownloadsDefaultUnderHome) {
  EXPECT_EQ(documents_dir(), home_.path() / "Documents");
  EXPECT_EQ(downloads_dir(), home_.path() / "Downloads");
  // The defaults are names only: neither call may create Documents or Downloads.
  EXPECT_TRUE(fs::is_empty(home_.path())) << "asking creates nothing";
}

TEST_F(KnownFolders, DocumentsComeFromUserDirs) {
  const fs::path& h = home_.path();
  struct Case {
    const char* lines;
    fs::path documents;
  };
  // Each case gives the file's whole text and the folder expected. Indented lines count, an
  // escaped quote is unescaped, and the later of two entries wins. In the last case $HOMEX must
  // not be taken for $HOME followed by an X, nor a longer key for XDG_DOCUMENTS_DIR.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n", h / "Документы"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n",
       h / "Мои документы"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", h / "a\"b"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\n", h / "second"},
      // HOME itself is what the tool answers when nothing is configured.
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", h / "Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", h / "Documents"},
      // Forms the file does not know, and other keys, are passed over.
      {"#XDG_DOCUMENTS_DIR=\"$HOME/commented\"\n", h / "Documents"},
      {"XDG_DOCUMENTS_DIR=relative\nXDG_DOCUMENTS_DIR=\"relative\"\n", h / "Documents"},
      {"XDG_DOCUMENTS_DIRX=\"$HOME/other\"\nXDG_DOCUMENTS_DIR=\"$HOMEX/other\"\n", h / "Documents"},
  };
  // The cases run in one process under one HOME, so documents_dir() has to read the file anew on
  // each call; a cached first answer would fail the second case.
  for (const Case& c : cases) {
    write_user_dirs(c.lines);
    EXPECT_EQ(documents_dir(), c.documents) << c.lines;
  }
}

TEST_F(KnownFolders, UserDirsAreReadFromTheConfigurationFolder) {
  TempFolder config;
  write_text(config.path() / "user-dirs.dirs",
             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n");
  // Only the place of the file moves: $HOME inside it still stands for HOME, so Docs is expected
  // under home_ and not under config.
  ScopedEnv variable{"XDG_CONFIG_HOME", config.path().c_str()};
  EXPECT_EQ(documents_dir(), home_.path() / "Docs");
  EXPECT_EQ(downloads_dir(), home_.path() / "Загрузки");
}

TEST_F(KnownFolders, NothingWithoutAUsableHome) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not let
  // it be deduced.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
    ScopedEnv home{"HOME", unusable};
    EXPECT_EQ(roaming_app_data_dir(), std::nullopt);
    EXPECT_EQ(local_app_data_dir(), std::nullopt);
    EXPECT_EQ(documents_dir(), std::nullopt);
    EXPECT_EQ(downloads_dir(), std::nullopt);
  }
  ScopedEnv home{"HOME", nullptr};
  // An absolute XDG_CONFIG_HOME is enough for the configuration folder even without HOME, but the
  // documents folder still needs HOME.
  ScopedEnv config{"XDG_CONFIG_HOME", "/x/config"};
  EXPECT_EQ(roaming_app_data_dir(), fs::path{"/x/config"});
  EXPECT_EQ(documents_dir(), std::nullopt);
}

}  // namespace
}  // namespace quillon::platform
