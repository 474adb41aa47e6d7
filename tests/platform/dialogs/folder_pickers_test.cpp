/*
 * Tests the ways to ask for a folder: a picker with a scripted answer, one that runs zenity, and
 * the function that chooses between them. The zenity cases put a stub program on PATH, so no
 * dialog opens, and then compare the answer or the arguments the stub received. The environment
 * changes are scoped, so each test has to hold them while it picks.
 */
#include "platform/dialogs/folder_pickers.h"
#include "platform/dialogs/zenity_folder_picker.h"
#include "tests/platform/support/stub_programs.h"
#include "tests/support/system_test_support.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::dialogs;
using namespace quillon::testing;

namespace {

const FolderRequest kRequest{"Выберите папку для Vault", "/home/u/Documents/Quillon"};

// An answer has three outcomes: a folder, a cancelled dialog (an empty optional) or an error.
// Comparing with these two also rules out the error.
FolderAnswer picked(const std::string& folder) { return std::optional<std::string>(folder); }
const FolderAnswer kCancelled = std::optional<std::string>();

}  // namespace

TEST(FolderPicker, ScriptedAnswersAndKeepsTheRequests) {
  ScriptedFolderPicker chosen("/tmp/vault");
  EXPECT_EQ(chosen.pick_folder(kRequest), picked("/tmp/vault"));
  ASSERT_EQ(chosen.requests().size(), 1u);
  EXPECT_EQ(chosen.requests()[0].title, kRequest.title);
  EXPECT_EQ(chosen.requests()[0].starting_folder, kRequest.starting_folder);
  EXPECT_EQ(ScriptedFolderPicker(std::nullopt).pick_folder(kRequest), kCancelled);
}

TEST(FolderPicker, ZenityRunsWithSeparateArguments) {
  StubPrograms stubs;
  // PATH holds the stub folder alone, so a real zenity on the machine cannot be started.
  ScopedEnv path("PATH", stubs.folder().c_str());
  stubs.add("zenity", "/home/u/Новая папка\n");
  // The newline that ends the program's output is not part of the folder, while the space inside
  // the name is kept.
  EXPECT_EQ(ZenityFolderPicker().pick_folder(kRequest), picked("/home/u/Новая папка"));
  EXPECT_EQ(stubs.arguments("zenity"),
            (std::vector<std::string>{"--file-selection", "--directory", "--title", "Выберите папку для Vault",
                                      "--filename", "/home/u/Documents/Quillon/", ""}));
}

TEST(FolderPicker, ZenityCancelAndFailure) {
  StubPrograms stubs;
  ScopedEnv path("PATH", stubs.folder().c_str());
  // Exit code 1 means that the user cancelled; another failing code, such as 5 below, is an error.
  stubs.add("zenity", "", 1);
  EXPECT_EQ(ZenityFolderPicker().pick_folder(kRequest), kCancelled);
  stubs.add("zenity", "", 5);
  EXPECT_EQ(ZenityFolderPicker().pick_folder(kRequest).error(), "dialog channel error: channel closed");
}

TEST(FolderPicker, TheChoiceWithoutAWindow) {
  StubPrograms stubs;
  ScopedEnv path("PATH", stubs.folder().c_str());
  {
    ScopedEnv no_fake(fake_folder_pick_variable, nullptr);
    // With neither a window nor zenity a picker is still returned, and the error comes only from
    // picking.
    EXPECT_EQ(choose_folder_picker(nullptr)->pick_folder(kRequest).error(), "dialog channel error: channel closed");
    stubs.add("zenity", "/picked\n");
    EXPECT_EQ(choose_folder_picker(nullptr)->pick_folder(kRequest), picked("/picked"));
    auto window = std::make_shared<ScriptedFolderPicker>("/from/window");
    // A window's picker is preferred although the zenity stub is now on PATH.
    EXPECT_EQ(choose_folder_picker(window), window);
  }
  ScopedEnv fake(fake_folder_pick_variable, "/fake/answer");
  EXPECT_EQ(choose_folder_picker(nullptr)->pick_folder(kRequest), picked("/fake/answer"));
  ScopedEnv cancel(fake_folder_pick_variable, "");
  EXPECT_EQ(choose_folder_picker(nullptr)->pick_folder(kRequest), kCancelled);
}
