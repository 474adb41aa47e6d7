#include "platform/webview/server.h"

#include "platform/webview/connection_server.h"
#include "platform/webview/connection_workers.h"
#include "platform/webview/hangup_watch.h"
#include "platform/webview/request_guard.h"

#include "core/time/clock.h"

#include <httplib.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <optional>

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

std::optional<std::uint64_t> parse_event_id(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The HTTP layer compresses plain bodies by itself; a body of known length from a provider it
// sends as it is, which keeps the stored brotli bytes from being encoded twice and large answers
// from being copied. `after_sent` runs once the body has gone out or failed to.
void send_unencoded(httplib::Response& response, std::string body, std::string_view content_type,
                    std::function<void()> after_sent = nullptr) {
  auto shared = std::make_shared<std::string>(std::move(body));
  response.set_content_provider(
      shared->size(), std::string(content_type),
      [shared](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(shared->data() + offset, length);
      },
      [after_sent = std::move(after_sent)](bool) {
        if (after_sent) after_sent();
      });
}

void refuse(httplib::Response& response) {
  response.status = 403;
  response.set_header("Connection", "close");
  send_unencoded(response, "Forbidden", "text/plain; charset=utf-8");
}

// Where the build puts the files it names after their content.
constexpr std::string_view kHashedAssets = "/assets/";

// A comment line: readers skip it, and writing it finds a connection that has gone.
constexpr std::string_view kHeartbeat = ":\n\n";

}  // namespace

struct ShellServer::Impl {
  const AssetTable& assets;
  IpcRoute ipc;
  std::shared_ptr<EventHub> hub;
  ServerOptions options;
  ConnectionServer server;
  // Declared after the hub: its thread, which closes streams, ends first.
  HangupWatch hangups;
  std::optional<RequestGuard> guard;
  int port = 0;
  // The socket the HTTP layer listens on, seen while it sets it up.
  socket_t listening = INVALID_SOCKET;
  std::atomic<bool> running{false};
  std::atomic<bool> stop_requested{false};
  std::atomic<std::uint64_t> answered_bytes{0};

  Impl(const AssetTable& table, IpcRoute route, std::shared_ptr<EventHub> events, ServerOptions server_options)
      : assets(table), ipc(std::move(route)), hub(std::move(events)), options(server_options) {
    server.new_task_queue = [steady = options.worker_threads, largest = options.largest_worker_threads,
                             linger = options.worker_linger] { return new ConnectionWorkers(steady, largest, linger); };
    server.set_keep_alive_timeout(options.keep_alive.count());
    server.set_read_timeout(options.read_timeout.count());
    // The HTTP layer's default also sets SO_REUSEPORT, with which a second server (another start
    // of the application) could bind the same port and take half of the page's requests.
    server.set_socket_options([this](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listening = socket;
    });
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      return screen(request, response);
    });
    server.Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
      stream_events(request, response);
    });
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      serve_asset(request, response);
    });
    server.Post(R"(/ipc/(.*))", [this](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) { call(request, response, reader); });
  }

  httplib::Server::HandlerResponse screen(const httplib::Request& request, httplib::Response& response) {
    const std::string host = request.get_header_value("Host");
    const std::string origin = request.get_header_value("Origin");
    const std::string cookie = request.get_header_value("Cookie");
    const std::string key = request.get_param_value("key");
    switch (guard->check({request.method, request.path, host, origin, cookie, key})) {
      case Verdict::allowed:
        return httplib::Server::HandlerResponse::Unhandled;
      case Verdict::launch:
        response.status = 303;
        response.set_header("Location", "/");
        response.set_header("Set-Cookie", guard->set_cookie());
        response.set_header("Cache-Control", "no-store");
        return httplib::Server::HandlerResponse::Handled;
      case Verdict::refused:
        break;
    }
    refuse(response);
    return httplib::Server::HandlerResponse::Handled;
  }

  void serve_asset(const httplib::Request& request, httplib::Response& response) {
    auto asset = lookup_decoded_asset(assets, request.path);
    if (!asset) {
      response.status = 404;
      return;
    }
    response.set_header("Vary", "Accept-Encoding");
    // The build names each script and stylesheet after a hash of its content, so a name never
    // changes its bytes: the browser keeps them, and with them the scripts' compiled code, instead
    // of fetching and compiling the interface again at every page load. The page itself, and an
    // unknown path answered with it, are asked again each time.
    if (request.path.starts_with(kHashedAssets) && assets.find(request.path) != nullptr) {
      response.set_header("Cache-Control", "max-age=31536000, immutable");
    }
    if (accepts_brotli(request)) {
      response.set_header("Content-Encoding", "br");
      send_unencoded(response, std::string(asset->brotli_bytes), asset->content_type);
    } else {
      send_unencoded(response, std::move(asset->bytes), asset->content_type);
    }
  }

  void call(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
    IpcRequest ipc_request;
    ipc_request.command = request.matches[1];
    ipc_request.page = request.get_header_value(page_header);
    ipc_request.body_is_bytes = request.get_header_value("Content-Type").starts_with("application/octet-stream");
    ipc_request.arguments = request.get_header_value(arguments_header);
    ipc_request.bytes_at = request.get_header_value(bytes_at_header);
    // Up to a limit: the length is the sender's word, and a larger body still grows as it comes.
    constexpr std::uint64_t kLargestReserve = std::uint64_t{1} << 30;
    ipc_request.body.reserve(std::min(request.get_header_value<std::uint64_t>("Content-Length"), kLargestReserve));
    // Read straight into the string that the call then owns: an archive of hundreds of megabytes
    // is not copied on its way to the command.
    reader([&](const char* data, size_t size) {
      ipc_request.body.append(data, size);
      return true;
    });
    if (auto seen = parse_event_id(request.get_header_value(seen_header)); seen && !ipc_request.page.empty()) {
      hub->acknowledge(ipc_request.page, *seen);
    }
    HttpAnswer answer = ipc(std::move(ipc_request));
    answered_bytes += answer.body.size();
    response.status = answer.status;
    send_unencoded(response, std::move(answer.body), answer.content_type, std::move(answer.after_sent));
  }

  void stream_events(const httplib::Request& request, httplib::Response& response) {
    auto last_seen = parse_event_id(request.get_header_value("Last-Event-ID"));
    if (auto after = parse_event_id(request.get_param_value("after")); after && (!last_seen || *after > *last_seen)) {
      last_seen = after;
    }
    auto stream = hub->open(request.get_param_value("page"), last_seen);
    response.set_header("Cache-Control", "no-cache");
    // A page that went away ends its stream at once, not at the next write that fails.
    const std::uint64_t watched = hangups.watch(ConnectionServer::this_connection(), [stream] { stream->close(); });
    const auto heartbeat = options.heartbeat;
    response.set_chunked_content_provider(
        "text/event-stream",
        [stream, heartbeat](size_t, httplib::DataSink& sink) {
          auto frames = stream->next(heartbeat);
          if (!frames) {
            sink.done();
            return true;
          }
          const std::string_view text = frames->empty() ? kHeartbeat : std::string_view(*frames);
          if (!sink.write(text.data(), text.size())) {
            stream->close();
            return false;
          }
          return true;
        },
        [this, stream, watched](bool) {
          hangups.forget(watched);
          stream->close();
        });
  }
};

ShellServer::ShellServer(const AssetTable& assets, IpcRoute ipc, std::shared_ptr<EventHub> hub, ServerOptions options)
    : impl_(std::make_unique<Impl>(assets, std::move(ipc), std::move(hub), options)) {}

ShellServer::~ShellServer() { stop(); }

std::expected<int, std::string> ShellServer::bind(int port) {
  const bool bound = port == 0 ? (impl_->port = impl_->server.bind_to_any_port("127.0.0.1")) > 0
                               : impl_->server.bind_to_port("127.0.0.1", port);
  if (!bound) return std::unexpected(fmt::format("cannot listen on 127.0.0.1:{}", port));
  // The HTTP layer queues only five connections that wait to be accepted. A page opens several at
  // once, and while a busy small machine has not yet run the accept loop the kernel drops the
  // others' handshakes: each then waits a second or more for its retry, and a burst of calls
  // seems to hang. The system's own limit leaves them queued instead.
  ::listen(impl_->listening, SOMAXCONN);
  if (port != 0) impl_->port = port;
  impl_->guard.emplace(impl_->port, make_launch_key());
  return impl_->port;
}

std::string ShellServer::launch_address() const { return impl_->guard->launch_address(); }

std::uint64_t ShellServer::answered_bytes() const { return impl_->answered_bytes; }

void ShellServer::run() {
  impl_->running = true;
  if (!impl_->stop_requested) impl_->server.listen_after_bind();
  impl_->running = false;
}

void ShellServer::stop() {
  impl_->stop_requested = true;
  impl_->hub->close_all();
  // Idle connections close now, not when their keep-alive runs out.
  impl_->server.stop_connections();
  // The server may be between run() and its accept loop, where a single stop would be missed.
  while (impl_->running) {
    impl_->server.stop();
    time::active_clock().pause(std::chrono::milliseconds(10));
  }
}

}  // namespace quillon::webview
