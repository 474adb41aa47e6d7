/*
 * Builds a headless shell and runs it on a thread that lives as long as the object.
 */
#include "bench/support/serving_shell.h"

#include <cstdlib>
#include <stdexcept>

namespace quillon::bench {

ServingShell::ServingShell(webview::InvokeHandler handler, webview::ServerOptions options, const ServingSetup& setup) {
  // Set before the shell is built, so that it can find the benchmark's own data folder.
  setenv("XDG_DATA_HOME", data_home_.path().c_str(), 1);
  webview::ShellBuilder builder(runtime_);
  if (setup.assemble) setup.assemble(builder);
  webview::LaunchOptions launch{webview::LaunchMode::headless, 0, options};
  launch.return_memory_when_idle = setup.return_memory_when_idle;
  auto built = builder.invoke_handler(std::move(handler)).build({&no_assets_, "com.quillon.bench", {}, {}}, launch);
  if (!built) throw std::runtime_error(built.error());
  shell_ = std::move(*built);
  serving_ = std::thread([this] { shell_->run(); });
}

ServingShell::~ServingShell() {
  // quit() must come before join(), which waits for run() to return.
  shell_->quit();
  serving_.join();
}

httplib::Headers ServingShell::cookie() const {
  // The key is what follows "key=" in the launch address; 4 is that prefix's length.
  const std::string& address = shell_->launch_address();
  return {{"Cookie", "quillon_" + std::to_string(port()) + "=" + address.substr(address.find("key=") + 4)}};
}

}  // namespace quillon::bench
