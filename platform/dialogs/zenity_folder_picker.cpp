/*
 * Runs zenity as a child process and turns its exit code and output into a folder answer.
 */
#include "platform/dialogs/zenity_folder_picker.h"

#include "platform/process.h"
#include "platform/runtime/one_shot.h"

namespace quillon::dialogs {

namespace {

constexpr int kCancelled = 1;

// zenity starts in the folder of --filename; the final "/" makes the folder itself that place.
std::string as_starting_place(const std::filesystem::path& folder) {
  std::string text = folder.string();
  // "/data" becomes "/data/"; an empty folder stays empty instead of turning into the root "/".
  if (!text.empty() && !text.ends_with('/')) text += '/';
  return text;
}

}  // namespace

FolderAnswer ZenityFolderPicker::pick_folder(const FolderRequest& request) {
  auto run = platform::run_program({"zenity", "--file-selection", "--directory", "--title", request.title,
                                    "--filename", as_starting_place(request.starting_folder)});
  // Must precede the failure test, which would otherwise report a cancel, also a nonzero exit, as
  // an error.
  if (run && run->exit_code == kCancelled) return std::nullopt;
  if (!run || run->exit_code != 0) return std::unexpected(dialog_channel_error(runtime::ChannelClosed::text));
  // Drops the newline that zenity prints after the path; without one, find gives npos and substr
  // keeps the whole text.
  std::string chosen = run->standard_output.substr(0, run->standard_output.find('\n'));
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

}  // namespace quillon::dialogs
