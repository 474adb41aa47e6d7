#pragma once

#include "platform/webview/assets.h"

#include <expected>
#include <memory>
#include <string>

namespace quillon::webview {

// The page's origin: a loopback HTTP server that answers GET with the embedded assets. A client
// that accepts br gets the stored bytes as they are; any other gets them decoded.
class AssetServer {
 public:
  explicit AssetServer(const AssetTable& table);
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  // Binds 127.0.0.1 on `port` (0: the system chooses) and answers the bound port.
  std::expected<int, std::string> bind(int port);
  // Serves until stop(); call after a successful bind().
  void run();
  // Safe from any thread, also before run() has started.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::string launch_address(int port);

}  // namespace quillon::webview
