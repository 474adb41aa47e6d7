#pragma once
// A plug-in of the shell: commands of its own that the page may call ("plugin:<name>|<command>",
// once the permission table grants them), and services it puts into the application handle for
// native code.

#include "platform/webview/app_handle.h"
#include "platform/webview/call.h"
#include "platform/webview/event_loop.h"

#include <optional>
#include <string_view>

namespace quillon::webview {

class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;
  // A granted command of this plug-in, answered on the calling thread; nothing when this shell
  // does not provide it.
  virtual std::optional<Answer> call(std::string_view command, const Payload& arguments) = 0;
  // Once, while the shell is built; `window` is null when there is none.
  virtual void install(AppHandle& app, ShellWindow* window) {
    (void)app;
    (void)window;
  }
};

}  // namespace quillon::webview
