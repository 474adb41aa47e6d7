/*
 * Takes TCP connections on the loopback address until one delivers the first line of an HTTP
 * request, then hands that open connection over so the answer page can be sent on it. The waiting
 * thread sleeps on a cancel flag while a second thread accepts, and a third reads from the current
 * connection. The result, the stop mark and the descriptor being read are shared under one mutex.
 * Blocked socket calls are ended by shutting their socket down, and each thread is joined before
 * the state it uses goes out of scope.
 */
#include "market/google/redirect_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/time/cancel_flag.h"
#include "core/time/clock.h"

namespace quillon::market {
namespace {

using E = GoogleAuthError;

constexpr std::size_t read_buffer_size = 8192;

// What the waiting thread and the serving thread share.
struct Waiting {
  // Guards `current`, `stopping` and `outcome`. The cancel flag `done` is set after `outcome` is
  // filled.
  std::mutex mutex;
  int current = -1;  // the connection being read, so that a stop can wake its read
  bool stopping = false;
  std::optional<std::expected<RedirectConnection, GoogleAuthError>> outcome;
  time::CancelFlag done;
};

// The first line, its line feed included, or the first 8192 bytes without one; none when the
// connection closes or fails first. A shutdown of the socket ends it too.
std::optional<std::string> read_request_line(int socket) {
  std::string received;
  char chunk[read_buffer_size];
  // Each recv asks only for the room left, so the total never passes 8192: with 8000 bytes held,
  // at most 192 more are requested.
  while (received.size() < read_buffer_size) {
    const ssize_t count = ::recv(socket, chunk, read_buffer_size - received.size(), 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    received.append(chunk, static_cast<std::size_t>(count));
    if (const auto end = received.find('\n'); end != std::string::npos) return received.substr(0, end + 1);
  }
  return received;
}

// The request line of `socket` when it comes within `limit`; the socket is shut down otherwise.
std::optional<std::string> request_line_within(int socket, std::chrono::nanoseconds limit) {
  // The reader thread writes into this local, so the join below must come before it is moved out
  // or destroyed.
  struct Reading {
    std::optional<std::string> line;
    time::CancelFlag finished;
  } reading;
  std::thread reader([&reading, socket] {
    reading.line = read_request_line(socket);
    reading.finished.set();
  });
  // The limit covers the whole line, not each recv, so a peer sending a byte at a time cannot
  // extend it. The shutdown makes a blocked recv return, without which the join would hang.
  if (time::active_clock().pause(limit, reading.finished) == time::PauseEnd::elapsed) {
    ::shutdown(socket, SHUT_RDWR);
  }
  reader.join();
  return std::move(reading.line);
}

void serve(int listener, RedirectWait wait, Waiting& shared) {
  while (true) {
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // Saved at once, because locking the mutex may change errno.
    const int accept_error = errno;
    {
      const std::lock_guard lock{shared.mutex};
      // Tested before the accept error: shutting the listener down makes accept fail, and that
      // must end the loop quietly instead of being recorded as an outcome.
      if (shared.stopping) {
        if (connection >= 0) ::close(connection);
        return;
      }
      if (connection < 0) {
        // An interrupted call, or a peer that gave up before being accepted, says nothing about
        // the listener, so the loop accepts again.
        if (accept_error == EINTR || accept_error == ECONNABORTED) continue;
        shared.outcome.emplace(std::unexpected(E::RedirectListener{"Не удалось создать TcpStream"}));
        shared.done.set();
        return;
      }
      shared.current = connection;
    }
    auto line = request_line_within(connection, wait.per_connection);
    // Held until the descriptor is handed over or closed. Otherwise the waiting thread could shut
    // down a number already closed and reused for something else.
    const std::lock_guard lock{shared.mutex};
    shared.current = -1;
    if (line && !shared.stopping) {
      shared.outcome.emplace(RedirectConnection(connection, std::move(*line)));
      shared.done.set();
      return;
    }
    ::close(connection);
    if (shared.stopping) return;
  }
}

}  // namespace

RedirectConnection::~RedirectConnection() {
  if (socket_ >= 0) ::close(socket_);
}

// The source keeps -1, so exactly one object closes the descriptor.
RedirectConnection::RedirectConnection(RedirectConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), line_(std::move(other.line_)) {}

std::expected<void, GoogleAuthError> RedirectConnection::answer_page() {
  const std::string& page = redirect_answer_page();
  std::size_t sent = 0;
  while (sent < page.size()) {
    // One send may take only part of the page, so the loop goes on from `sent`. MSG_NOSIGNAL turns
    // a browser that has gone away into an error return instead of a SIGPIPE that would end the
    // process.
    const ssize_t count = ::send(socket_, page.data() + sent, page.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(E::TokenIo{std::strerror(errno)});
    sent += static_cast<std::size_t>(count);
  }
  return {};
}

std::expected<RedirectListener, GoogleAuthError> RedirectListener::bind(std::uint16_t port) {
  const auto refused = [port] {
    return std::unexpected(E::RedirectListener{"Сервер 127.0.0.1:" + std::to_string(port) + " не доступен"});
  };
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return refused();
  // Owns the descriptor from here on, so the refusal below closes it too.
  RedirectListener listener{socket};
  // Lets a new sign-in bind while an earlier one's connection lingers in TIME_WAIT; a port that
  // another program listens on is still refused.
  const int reuse = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 8) != 0) {
    return refused();
  }
  return listener;
}

RedirectListener::~RedirectListener() {
  if (socket_ >= 0) ::close(socket_);
}

RedirectListener::RedirectListener(RedirectListener&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}

std::expected<RedirectConnection, GoogleAuthError> RedirectListener::wait_for_request(RedirectWait wait) {
  Waiting shared;
  std::thread server([this, wait, &shared] { serve(socket_, wait, shared); });
  time::active_clock().pause(wait.total, shared.done);
  {
    // The outcome decides, not the way the pause ended: a request line recorded just as the time
    // ran out is still returned. After a timeout the listening socket is shut down, so this
    // listener accepts nothing more.
    const std::lock_guard lock{shared.mutex};
    if (!shared.outcome) {
      shared.stopping = true;
      // Wakes a blocked accept, and a read in progress.
      ::shutdown(socket_, SHUT_RDWR);
      if (shared.current >= 0) ::shutdown(shared.current, SHUT_RDWR);
    }
  }
  server.join();
  if (shared.outcome) return std::move(*shared.outcome);
  return std::unexpected(E::RedirectRead{"Ошибка чтения запроса: Connection timed out"});
}

const std::string& redirect_answer_page() {
  // No length header is sent, so the browser takes the closing of the connection as the end of the
  // document.
  static const std::string page =
      "HTTP/1.1 200 OK\r\n"
      "content-type: text/html; charset=UTF-8\r\n"
      "\r\n"
      "<html><head><style>"
      "body { background: #f0f0f0; display: flex; justify-content: center; align-items: center; "
      "height: 100vh; margin: 0; font-family: Arial, sans-serif; } "
      ".message { background: #ffffff; padding: 30px 50px; border-radius: 12px; "
      "box-shadow: 0 4px 10px rgba(0, 0, 0, 0.1); text-align: center; color: #2e7d32; font-size: 24px; }"
      "</style></head><body><div class=\"message\">Авторизация Google завершена!<br>Вы можете закрыть данное окно."
      "</div></body></html>";
  return page;
}

}  // namespace quillon::market
