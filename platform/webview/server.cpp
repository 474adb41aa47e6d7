#include "platform/webview/server.h"

#include <httplib.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace quillon::webview {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "br" among the comma-separated codings of Accept-Encoding, unless its q-value is zero.
bool accepts_brotli(const httplib::Request& request) {
  const std::string header = request.get_header_value("Accept-Encoding");
  std::string_view rest = header;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view coding = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const auto semicolon = coding.find(';');
    if (trim(coding.substr(0, semicolon)) != "br") continue;
    if (semicolon == std::string_view::npos) return true;
    const std::string_view parameter = trim(coding.substr(semicolon + 1));
    return !parameter.starts_with("q=") || std::strtod(std::string(parameter.substr(2)).c_str(), nullptr) > 0;
  }
  return false;
}

}  // namespace

struct AssetServer::Impl {
  const AssetTable& table;
  httplib::Server server;
  int port = 0;
  std::atomic<bool> running{false};
  std::atomic<bool> stop_requested{false};

  explicit Impl(const AssetTable& assets) : table(assets) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      serve(request, response);
    });
  }

  void serve(const httplib::Request& request, httplib::Response& response) {
    auto asset = lookup_decoded_asset(table, request.path);
    if (!asset) {
      response.status = 404;
      return;
    }
    response.set_header("Vary", "Accept-Encoding");
    if (accepts_brotli(request)) {
      response.set_header("Content-Encoding", "br");
      send_unencoded(response, std::string(asset->brotli_bytes), asset->content_type);
    } else {
      send_unencoded(response, std::move(asset->bytes), asset->content_type);
    }
  }

  // The HTTP layer compresses plain bodies by itself; a body of known length from a provider it
  // sends as it is, which keeps the stored brotli bytes from being encoded twice.
  static void send_unencoded(httplib::Response& response, std::string body, std::string_view content_type) {
    auto shared = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(
        shared->size(), std::string(content_type),
        [shared](size_t offset, size_t length, httplib::DataSink& sink) {
          return sink.write(shared->data() + offset, length);
        });
  }
};

AssetServer::AssetServer(const AssetTable& table) : impl_(std::make_unique<Impl>(table)) {}

AssetServer::~AssetServer() = default;

std::expected<int, std::string> AssetServer::bind(int port) {
  const bool bound = port == 0 ? (impl_->port = impl_->server.bind_to_any_port("127.0.0.1")) > 0
                               : impl_->server.bind_to_port("127.0.0.1", port);
  if (!bound) return std::unexpected(fmt::format("cannot listen on 127.0.0.1:{}", port));
  if (port != 0) impl_->port = port;
  return impl_->port;
}

void AssetServer::run() {
  impl_->running = true;
  if (!impl_->stop_requested) impl_->server.listen_after_bind();
  impl_->running = false;
}

void AssetServer::stop() {
  impl_->stop_requested = true;
  // The server may be between run() and its accept loop, where a single stop would be missed.
  while (impl_->running) {
    impl_->server.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string launch_address(int port) { return fmt::format("http://127.0.0.1:{}/", port); }

}  // namespace quillon::webview
