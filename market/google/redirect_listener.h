#pragma once
// The one-shot listener on 127.0.0.1 that receives Google's redirect after the consent page. It
// serves connections one at a time: a connection that closes, fails, or sends no request line within
// the connection wait is closed and the next one is taken (a browser may open a speculative
// connection it never uses); the first request line that arrives ends the wait. The whole wait is
// bounded on the core clock. The first line is read through an 8192-byte buffer; nothing after it.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "market/errors/google_auth_error.h"

namespace quillon::market {

struct RedirectWait {
  std::chrono::nanoseconds total = std::chrono::minutes{10};
  std::chrono::nanoseconds per_connection = std::chrono::seconds{10};
};

// The connection whose request line arrived; closed when dropped.
class RedirectConnection {
 public:
  explicit RedirectConnection(int socket, std::string line) : socket_(socket), line_(std::move(line)) {}
  ~RedirectConnection();
  RedirectConnection(RedirectConnection&& other) noexcept;
  RedirectConnection& operator=(RedirectConnection&&) = delete;

  // The request line as received, its line feed included when one came.
  const std::string& request_line() const { return line_; }
  // Writes the fixed page in one piece; `TokenIo` with the system's text when it cannot.
  std::expected<void, GoogleAuthError> answer_page();

 private:
  int socket_;
  std::string line_;
};

class RedirectListener {
 public:
  // `RedirectListener` (detail "Сервер 127.0.0.1:<port> не доступен") when the port cannot be bound.
  static std::expected<RedirectListener, GoogleAuthError> bind(std::uint16_t port);
  ~RedirectListener();
  RedirectListener(RedirectListener&& other) noexcept;
  RedirectListener& operator=(RedirectListener&&) = delete;

  // The first connection with a request line; `RedirectRead` ("Ошибка чтения запроса: Connection timed
  // out") when none came in time, `RedirectListener` ("Не удалось создать TcpStream") when accepting fails.
  std::expected<RedirectConnection, GoogleAuthError> wait_for_request(RedirectWait wait = {});

 private:
  explicit RedirectListener(int socket) : socket_(socket) {}
  int socket_;
};

// The page of the answer: status line, one header line, an empty line and the document.
const std::string& redirect_answer_page();

}  // namespace quillon::market
