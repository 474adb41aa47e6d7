#pragma once
// The shell as the application serves it (headless, its own data folder), answering calls with a
// benchmark's handler on a thread of its own until the object goes; and the page's cookie.

#include "bench/support/temp_folder.h"
#include "platform/runtime/runtime.h"
#include "platform/webview/shell.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quillon::bench {

// What a benchmark adds to the shell before it is built (the managed state), and whether the shell
// gives freed memory back when idle, as the application's does.
struct ServingSetup {
  std::function<void(webview::ShellBuilder&)> assemble;
  bool return_memory_when_idle = true;
};

class ServingShell {
 public:
  // Throws when the shell cannot be built: a benchmark has nothing to measure then.
  explicit ServingShell(webview::InvokeHandler handler, webview::ServerOptions options = {},
                        const ServingSetup& setup = {});
  ~ServingShell();
  ServingShell(const ServingShell&) = delete;
  ServingShell& operator=(const ServingShell&) = delete;

  int port() const { return shell_->port(); }
  // The Cookie header that lets a request in.
  httplib::Headers cookie() const;

 private:
  TempFolder data_home_{"quillon-bench-data"};
  runtime::Runtime runtime_;
  const webview::AssetTable no_assets_{};
  std::unique_ptr<webview::Shell> shell_;
  std::thread serving_;
};

}  // namespace quillon::bench
