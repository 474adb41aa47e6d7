#pragma once
// A loopback fake of Google's OAuth endpoints and the Sheets API v4 for tests. With
// QUILLON_GOOGLE_BASE_URL set to its base_url(), the consent page is /accounts/o/oauth2/v2/auth, the
// token endpoint /oauth2/token and the Sheets root /sheets/. Spreadsheets live in memory (id → tabs
// in order → rows of cells kept as a Russian-locale sheet keeps them, see sheet_cells.h); a read-back
// renders them per its valueRenderOption. Every request is recorded; control routes under /__fake/
// serve the standalone executable (see fake_google_main.cpp).

#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json/value.h"
#include "tests/fakes/fake_google/sheet_cells.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quillon::fakes {

struct FakeGoogleOptions {
  int port = 0;
  std::string client_id = "quillon-test.apps.googleusercontent.com";
  std::string client_secret = "fake-client-secret";
};

struct GoogleRequest {
  std::string method;
  std::string path;  // decoded
  std::string query;
  std::map<std::string, std::string> headers;
  std::string body;
};

// How the consent page redirects.
enum class ConsentAnswer { code, access_denied, wrong_state, no_state };

using FakeRows = std::vector<std::vector<std::string>>;
using FakeValueRows = std::vector<std::vector<json::Value>>;

class FakeGoogle {
 public:
  static std::expected<std::unique_ptr<FakeGoogle>, std::string> start(FakeGoogleOptions options = {});
  ~FakeGoogle();
  FakeGoogle(const FakeGoogle&) = delete;
  FakeGoogle& operator=(const FakeGoogle&) = delete;

  std::string base_url() const;
  const FakeGoogleOptions& options() const { return options_; }

  // A spreadsheet with these tabs, each text taken as typed by a user; an unshared one answers 403
  // to every token.
  void add_spreadsheet(const std::string& id, std::vector<std::pair<std::string, FakeRows>> tabs = {},
                       bool shared = true);
  // The tab's rows as the service would display them; none when there is no such tab.
  std::optional<FakeRows> tab(const std::string& id, const std::string& title) const;
  // The tab's values as an unformatted read-back gives them (dates as their displayed text).
  std::optional<FakeValueRows> tab_values(const std::string& id, const std::string& title) const;
  std::vector<std::string> tab_titles(const std::string& id) const;

  // An access token the Sheets routes accept, as a grant would issue it.
  std::string issue_access_token();
  void set_consent_answer(ConsentAnswer answer);
  // The code that the next consent redirect carries (a fresh one otherwise).
  void set_next_code(std::string code);
  // Whether a refresh grant also issues a new refresh token (it does not by default).
  void set_refresh_issues_refresh_token(bool issues);
  // The nth Sheets call from now (1 = the next) answers `status` with a service error.
  void fail_sheets_call(std::size_t nth, int status);
  // The next token grant answers 400 invalid_grant.
  void fail_next_grant();

  std::vector<GoogleRequest> requests() const;
  // The code exchanges received: (code, verifier, redirect_uri).
  std::vector<std::vector<std::string>> code_exchanges() const;

 private:
  struct Tab {
    std::string title;
    std::vector<std::vector<FakeCell>> rows;
  };
  struct Spreadsheet {
    std::vector<Tab> tabs;
    bool shared = true;
  };
  struct IssuedCode {
    std::string challenge;
    std::string redirect_uri;
  };

  explicit FakeGoogle(FakeGoogleOptions options);
  void handle(const httplib::Request& request, httplib::Response& response);
  void consent(const httplib::Request& request, httplib::Response& response);
  void token(const httplib::Request& request, httplib::Response& response);
  void sheets(const httplib::Request& request, httplib::Response& response);
  void control(const httplib::Request& request, httplib::Response& response);
  std::string new_access_token();  // callers hold mutex_
  const Tab* find_tab(const std::string& id, const std::string& title) const;  // callers hold mutex_

  FakeGoogleOptions options_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;

  mutable std::mutex mutex_;
  std::vector<GoogleRequest> log_;
  std::map<std::string, Spreadsheet> spreadsheets_;
  std::map<std::string, IssuedCode> codes_;
  std::set<std::string> access_tokens_;
  std::set<std::string> refresh_tokens_;
  std::vector<std::vector<std::string>> exchanges_;
  ConsentAnswer consent_answer_ = ConsentAnswer::code;
  std::optional<std::string> next_code_;
  bool refresh_issues_refresh_token_ = false;
  bool fail_next_grant_ = false;
  std::map<std::size_t, int> sheets_failures_;  // call number → status
  std::size_t sheets_calls_ = 0;
  std::size_t issued_ = 0;
};

}  // namespace quillon::fakes
