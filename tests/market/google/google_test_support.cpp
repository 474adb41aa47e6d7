/*
 * Plays the browser's side of a sign-in over raw loopback sockets and builds the settings that
 * point the application at the fake. Opening a consent URL records it and starts a thread, which
 * visits the URL, takes the path out of the redirect, sends the test's request line to the
 * listener and stores the reply under the mutex. Asking for the reply joins that thread first, so
 * the answer is complete by then. The fixture starts the fake and picks a port before it sets the
 * environment variables that carry both.
 */
#include "tests/market/google/google_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "market/google/google_hosts.h"
#include "market/google/oauth_client.h"

namespace quillon::market::testing {
namespace {

int connect_loopback(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// The listener binds after the opener returned: try for a few seconds.
int connect_when_listening(int port) {
  // 1000 tries with pauses of 5 ms make about five seconds; after that the caller gets -1.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (const int socket = connect_loopback(port); socket >= 0) return socket;
    std::this_thread::sleep_for(5ms);
  }
  return -1;
}

std::string read_until_closed(int socket) {
  std::string received;
  char chunk[4096];
  while (true) {
    const ssize_t count = ::recv(socket, chunk, sizeof chunk, 0);
    // Zero means the peer closed and a negative count is an error; both end the reading, so a
    // connection dropped without an answer gives an empty string.
    if (count <= 0) return received;
    received.append(chunk, static_cast<std::size_t>(count));
  }
}

}  // namespace

int free_loopback_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays zero in the bind, so the system picks a free one and getsockname reads it back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}

FakeBrowser::~FakeBrowser() { finish(); }

void FakeBrowser::finish() {
  // The thread uses this object's members, and destroying a std::thread that is still joinable
  // ends the process, so the destructor comes through here too.
  if (visit_.joinable()) visit_.join();
}

std::string FakeBrowser::reply() {
  finish();
  const std::lock_guard lock{mutex_};
  return reply_;
}

std::vector<std::string> FakeBrowser::opened_urls() {
  const std::lock_guard lock{mutex_};
  return opened_;
}

std::expected<void, std::string> FakeBrowser::open(const std::string& consent_url) {
  {
    const std::lock_guard lock{mutex_};
    opened_.push_back(consent_url);
  }
  // The visit needs its own thread: the listener binds only after this opener has returned, so
  // waiting for it here would never succeed.
  visit_ = std::thread([this, consent_url] {
    // libcurl hands the Location header on as sent (httplib's client would decode it).
    auto transport = CurlTransport::create({.user_agent = "browser", .timeout = 10s}).value();
    const auto answer = transport->perform({.method = HttpMethod::get, .url = consent_url, .headers = {}, .body = {}});
    if (!answer || answer->status != 302) return;
    const std::string location = answer->header("Location").value_or("");
    const std::string target = location.substr(location.find('/', location.find("//") + 2));
    const auto query = consent_url.substr(consent_url.find('?') + 1);
    const std::string state = form_value(form_decode(query), "state").value_or("");
    int silent = -1;
    // Connected before the real request and closed only after the reply was read, so the listener
    // has to get past it.
    if (silent_first_) silent = connect_when_listening(port_);
    const int socket = connect_when_listening(port_);
    if (socket < 0) return;
    const std::string line = line_(target, state);
    ::send(socket, line.data(), line.size(), MSG_NOSIGNAL);
    std::string reply = read_until_closed(socket);
    ::close(socket);
    if (silent >= 0) ::close(silent);
    const std::lock_guard lock{mutex_};
    reply_ = std::move(reply);
  });
  return {};
}

GoogleTest::GoogleTest()
    : fake_(fakes::FakeGoogle::start().value()),
      redirect_port_(free_loopback_port()) {
  const auto set = [this](const char* name, const std::string& value) {
    env_.push_back(std::make_unique<quillon::testing::ScopedEnv>(name, value.c_str()));
  };
  set(google_base_url_variable, fake_->base_url());
  set(google_redirect_port_variable, std::to_string(redirect_port_));
  set(google_client_id_variable, fake_->options().client_id);
  set(google_client_secret_variable, fake_->options().client_secret);
}

GoogleTest::~GoogleTest() = default;

TokenFiles GoogleTest::files() const {
  return TokenFiles{.encrypted = folder() / "token.enc", .legacy = folder() / "token.json", .key = [] {
                      return std::expected<TokenKey, std::string>{test_key};
                    }};
}

GoogleSignIn GoogleTest::sign_in(FakeBrowser& browser, RedirectWait wait) const {
  // The opener holds a reference, so the browser must outlive the returned value.
  return GoogleSignIn{
      .files = files(), .open_url = [&browser](const std::string& url) { return browser.open(url); }, .wait = wait};
}

}  // namespace quillon::market::testing
