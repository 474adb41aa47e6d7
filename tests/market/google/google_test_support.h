#pragma once
// What the Google tests share: the fake Google on loopback with every address pointed at it, a
// redirect port of the test's own, the client credentials, token files in a temporary folder under
// a test key, the console captured, and a "browser" that visits the consent page at the fake and
// sends a request line to the application's listener.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/time/clock.h"
#include "market/google/oauth.h"
#include "market/google/token_store.h"
#include "tests/fakes/fake_google/fake_google.h"
#include "tests/support/system_test_support.h"

namespace quillon::market::testing {

using namespace std::chrono_literals;

inline const TokenKey test_key = derive_token_key("test machine");
inline const TokenKey other_machine_key = derive_token_key("another machine");

// Wall time stands at a chosen second; pauses really wait, so the listener can be reached.
class FrozenWallClock final : public time::Clock {
 public:
  explicit FrozenWallClock(std::int64_t unix_seconds) : seconds_(unix_seconds) {}
  time::Now now() override { return {time::UtcInstant{std::chrono::seconds{seconds_.load()}}, {}}; }
  time::MonotonicInstant monotonic_now() override { return std::chrono::steady_clock::now(); }
  void pause(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
  time::PauseEnd pause(std::chrono::nanoseconds duration, const time::CancelFlag& cancel) override {
    return cancel.wait_for(duration) ? time::PauseEnd::cancelled : time::PauseEnd::elapsed;
  }
  void advance(std::chrono::seconds by) { seconds_ += by.count(); }

 private:
  std::atomic<std::int64_t> seconds_;
};

// A port nobody listens on right now.
int free_loopback_port();

// Plays the user's browser: visits the consent URL at the fake (which remembers the code and the
// challenge), then sends `line(redirect target, state)` to the listener and keeps the reply.
class FakeBrowser {
 public:
  using Line = std::function<std::string(const std::string& redirect_target, const std::string& state)>;
  // The redirect the fake asked for, as the browser sends it.
  static std::string follow(const std::string& target, const std::string&) { return "GET " + target + " HTTP/1.1\r\n"; }

  FakeBrowser(int listener_port, Line line, bool silent_connection_first = false)
      : port_(listener_port), line_(std::move(line)), silent_first_(silent_connection_first) {}
  ~FakeBrowser();

  // The opener of the sign-in.
  std::expected<void, std::string> open(const std::string& consent_url);
  void finish();  // waits for the visit to end
  std::string reply();
  std::vector<std::string> opened_urls();

 private:
  int port_;
  Line line_;
  bool silent_first_;
  std::thread visit_;
  std::mutex mutex_;
  std::string reply_;
  std::vector<std::string> opened_;
};

class GoogleTest : public ::testing::Test {
 protected:
  GoogleTest();
  ~GoogleTest() override;

  fakes::FakeGoogle& fake() { return *fake_; }
  int redirect_port() const { return redirect_port_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  TokenFiles files() const;
  GoogleSignIn sign_in(FakeBrowser& browser, RedirectWait wait = {5s, 2s}) const;
  std::vector<std::string> out_lines() const { return console_.lines(console::Stream::out); }

 private:
  std::unique_ptr<fakes::FakeGoogle> fake_;
  int redirect_port_;
  quillon::testing::TempFolder folder_;
  std::vector<std::unique_ptr<quillon::testing::ScopedEnv>> env_;
  console::Capture console_;
};

}  // namespace quillon::market::testing
