#include "bench/support/serving_shell.h"

#include <cstdlib>
#include <stdexcept>

namespace quillon::bench {

ServingShell::ServingShell(webview::InvokeHandler handler, webview::ServerOptions options) {
  setenv("XDG_DATA_HOME", data_home_.path().c_str(), 1);
  auto built = webview::ShellBuilder(runtime_)
                   .invoke_handler(std::move(handler))
                   .build({&no_assets_, "com.quillon.bench", {}, {}}, {webview::LaunchMode::headless, 0, options});
  if (!built) throw std::runtime_error(built.error());
  shell_ = std::move(*built);
  serving_ = std::thread([this] { shell_->run(); });
}

ServingShell::~ServingShell() {
  shell_->quit();
  serving_.join();
}

httplib::Headers ServingShell::cookie() const {
  const std::string& address = shell_->launch_address();
  return {{"Cookie", "quillon_" + std::to_string(port()) + "=" + address.substr(address.find("key=") + 4)}};
}

}  // namespace quillon::bench
