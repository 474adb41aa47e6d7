/*
 * Serves fake OAuth and Sheets answers over loopback HTTP from state held in memory. One handler
 * receives the registered methods; handle sends control paths aside unlogged, records the rest and
 * picks the route. A consent stores a code with its challenge, token trades that code for tokens,
 * and sheets accepts the access tokens issued this way before it reads or changes the stored
 * cells. Server threads and the test share this state under mutex_, which is not recursive, so a
 * function that holds it must call the helpers that expect it held, not the public methods that
 * lock it.
 */
#include "tests/fakes/fake_google/fake_google.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "core/json/json.h"
#include "core/json/value.h"
#include "market/google/oauth_client.h"
#include "tests/fakes/loopback_server.h"

namespace quillon::fakes {
namespace {

using json::Value;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A body that cannot be written goes out as {} with the status unchanged.
void answer_json(httplib::Response& response, int status, const Value& body) {
  response.status = status;
  response.set_content(json::write(body).value_or("{}"), "application/json");
}

// The HTTP status is repeated as the number in error.code, while error.status carries the name, so
// a 404 has both 404 and NOT_FOUND in its body.
void service_error(httplib::Response& response, int status, std::string_view code, const std::string& message) {
  answer_json(response, status,
              Value::Object{{"error", Value::Object{{"code", status}, {"message", message}, {"status", std::string{code}}}}});
}

// Grant errors are flat, with error as plain text, unlike the nested object of service_error. The
// status is 400 even when the client credentials are what failed.
void grant_error(httplib::Response& response, const std::string& description) {
  answer_json(response, 400, Value::Object{{"error", "invalid_grant"}, {"error_description", description}});
}

// The status names and messages of Google's published error answers.
struct ServiceFailure {
  // Both views point at string literals, so they stay valid after service_failure returns.
  std::string_view name;
  std::string_view message;
};

// Names the failure for a scripted status. One without its own case, such as 503, still goes out
// as HTTP 503 but with the name INTERNAL.
ServiceFailure service_failure(int status) {
  switch (status) {
    case 400:
      return {"INVALID_ARGUMENT", "Unable to parse range: T!A1"};
    case 401:
      return {"UNAUTHENTICATED",
              "Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie or other "
              "valid authentication credential."};
    case 403:
      return {"PERMISSION_DENIED", "The caller does not have permission"};
    case 404:
      return {"NOT_FOUND", "Requested entity was not found."};
    case 429:
      return {"RESOURCE_EXHAUSTED",
              "Quota exceeded for quota metric 'Write requests' and limit 'Write requests per minute per user' of "
              "service 'sheets.googleapis.com' for consumer 'project_number:4c122a060'."};
    default:
      return {"INTERNAL", "Internal error encountered."};
  }
}

using CellRows = std::vector<std::vector<FakeCell>>;
using Renderer = std::function<Value(const FakeCell&)>;

// Trailing empty cells and rows are not returned.
CellRows trimmed(CellRows rows) {
  // The rows come in by value, so the stored tab keeps its empty cells. Cells must be trimmed
  // before rows, because a row of nulls counts as empty only after its cells are gone: [[a, null],
  // [null]] becomes [[a]]. Empty rows and cells with content after them stay, which keeps
  // positions right.
  for (auto& row : rows) {
    while (!row.empty() && row.back().value.is_null()) row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Builds a nested list of the caller's type by calling render on each cell that trimming leaves,
// inner nulls included, so a value's index is still its column.
template <class Rows, class Render>
Rows rendered(const CellRows& rows, const Render& render) {
  Rows out;
  for (const auto& row : trimmed(rows)) {
    auto& cells = out.emplace_back();
    for (const FakeCell& cell : row) cells.push_back(render(cell));
  }
  return out;
}

// Has the same signature as kept_value, which lets control choose between the two in one
// conditional expression.
Value display_value(const FakeCell& cell) { return formatted_value(cell); }
// What the tests look at when they ask for values: dates stay readable.
Value kept_value(const FakeCell& cell) { return unformatted_value(cell, true); }

// The rendering a values.get asks for; none for options the service does not know.
std::optional<Renderer> read_renderer(const std::string& value_option, const std::string& date_option) {
  // The date option is checked before the value option, so an unknown one is refused even with
  // FORMATTED_VALUE, which otherwise ignores it.
  if (date_option != "" && date_option != "SERIAL_NUMBER" && date_option != "FORMATTED_STRING") return std::nullopt;
  if (value_option == "" || value_option == "FORMATTED_VALUE") return Renderer{display_value};
  if (value_option != "UNFORMATTED_VALUE") return std::nullopt;
  const bool dates_as_text = date_option == "FORMATTED_STRING";
  // The flag is captured by value because the renderer is used after this function has returned.
  return Renderer{[dates_as_text](const FakeCell& cell) { return unformatted_value(cell, dates_as_text); }};
}

// The rendered rows are a temporary list, so each can be moved into its Value instead of copied.
Value::Array json_rows(const CellRows& rows, const Renderer& render) {
  Value::Array list;
  for (auto& row : rendered<std::vector<Value::Array>>(rows, render)) list.emplace_back(std::move(row));
  return list;
}

// Gathers six bits per character and emits a byte whenever eight are waiting. For "YTpi" the count
// goes 6, 12 (emits 'a', 4 left), 10 (emits ':', 2 left), 8 (emits 'b'), giving "a:b". Decoding
// ends at the first character outside the alphabet, which is how '=' padding is handled.
std::string base64_decode(std::string_view text) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    const auto index = alphabet.find(c);
    if (index == std::string_view::npos) break;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Bits already emitted remain higher up in the buffer, and the mask removes them.
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace

FakeGoogle::FakeGoogle(FakeGoogleOptions options) : options_(std::move(options)) {}

// The constructor is private, so make_unique cannot reach it and the object is created with new. A
// failed start returns the error, and the destructor then cleans up the half-started fake.
std::expected<std::unique_ptr<FakeGoogle>, std::string> FakeGoogle::start(FakeGoogleOptions options) {
  std::unique_ptr<FakeGoogle> fake{new FakeGoogle(std::move(options))};
  fake->server_ = std::make_unique<httplib::Server>();
  // The handler keeps a raw pointer. It stays valid when the unique_ptr is moved to the caller,
  // since the object itself does not move, and the destructor joins the listener before any member
  // goes away.
  FakeGoogle* self = fake.get();
  const auto handler = [self](const httplib::Request& request, httplib::Response& response) {
    self->handle(request, response);
  };
  fake->server_->Get(".*", handler).Post(".*", handler).Put(".*", handler);
  auto port = start_loopback_server(*fake->server_, fake->options_.port, fake->listener_, "fake_google");
  if (!port) return std::unexpected(port.error());
  fake->port_ = *port;
  return fake;
}

// The server has to stop before the join, which otherwise waits for a listener that is still
// serving. Skipping the join would end the program, as destroying a joinable std::thread calls
// std::terminate.
FakeGoogle::~FakeGoogle() {
  if (server_) server_->stop();
  if (listener_.joinable()) listener_.join();
}

std::string FakeGoogle::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Adding an id that exists replaces that spreadsheet with its tabs, cells and sharing.
void FakeGoogle::add_spreadsheet(const std::string& id, std::vector<std::pair<std::string, FakeRows>> tabs,
                                 bool shared) {
  const std::lock_guard lock{mutex_};
  Spreadsheet sheet{.tabs = {}, .shared = shared};
  for (auto& [title, rows] : tabs) {
    CellRows cells;
    for (const auto& row : rows) {
      auto& kept = cells.emplace_back();
      // Parsed by the same function as a PUT, so "12,5%" given here becomes a percent cell, just
      // as it would when sent by a client.
      for (const std::string& text : row) kept.push_back(user_entered(text));
    }
    sheet.tabs.push_back({title, std::move(cells)});
  }
  spreadsheets_[id] = std::move(sheet);
}

// The pointer leads into spreadsheets_, so it may be used only while the caller still holds the
// lock. Of tabs with equal titles the first one wins.
const FakeGoogle::Tab* FakeGoogle::find_tab(const std::string& id, const std::string& title) const {
  const auto sheet = spreadsheets_.find(id);
  if (sheet == spreadsheets_.end()) return nullptr;
  const auto found = std::ranges::find_if(sheet->second.tabs, [&](const Tab& tab) { return tab.title == title; });
  return found == sheet->second.tabs.end() ? nullptr : &*found;
}

std::optional<FakeRows> FakeGoogle::tab(const std::string& id, const std::string& title) const {
  const std::lock_guard lock{mutex_};
  const Tab* found = find_tab(id, title);
  if (found == nullptr) return std::nullopt;
  // Rendering copies the cells under the lock, so the result stays valid whatever later requests
  // write.
  return rendered<FakeRows>(found->rows, formatted_value);
}

std::optional<FakeValueRows> FakeGoogle::tab_values(const std::string& id, const std::string& title) const {
  const std::lock_guard lock{mutex_};
  const Tab* found = find_tab(id, title);
  if (found == nullptr) return std::nullopt;
  return rendered<FakeValueRows>(found->rows, kept_value);
}

// An unknown id gives an empty list, the same as a spreadsheet without tabs.
std::vector<std::string> FakeGoogle::tab_titles(const std::string& id) const {
  const std::lock_guard lock{mutex_};
  std::vector<std::string> titles;
  if (const auto sheet = spreadsheets_.find(id); sheet != spreadsheets_.end()) {
    for (const Tab& tab : sheet->second.tabs) titles.push_back(tab.title);
  }
  return titles;
}

// Only takes the lock around new_access_token. The two are separate because token issues one while
// it already holds the mutex, and locking again there would deadlock.
std::string FakeGoogle::issue_access_token() {
  const std::lock_guard lock{mutex_};
  return new_access_token();
}

// The counter goes up before use, so the first token ends in 1. Tokens are not removed from the
// set, so each is accepted for as long as the fake lives.
std::string FakeGoogle::new_access_token() {
  std::string token = "ya29.fake-access-" + std::to_string(++issued_);
  access_tokens_.insert(token);
  return token;
}

void FakeGoogle::set_consent_answer(ConsentAnswer answer) {
  const std::lock_guard lock{mutex_};
  consent_answer_ = answer;
}

// Serves one consent: the redirect takes the code out, and the consent after it gets a generated
// one unless this is called again.
void FakeGoogle::set_next_code(std::string code) {
  const std::lock_guard lock{mutex_};
  next_code_ = std::move(code);
}

void FakeGoogle::set_refresh_issues_refresh_token(bool issues) {
  const std::lock_guard lock{mutex_};
  refresh_issues_refresh_token_ = issues;
}

void FakeGoogle::fail_sheets_call(std::size_t nth, int status) {
  const std::lock_guard lock{mutex_};
  // The key is an absolute call number. After 4 calls, nth 1 stores 5, which sheets reaches on its
  // next call. An nth of 0 would store a number already passed, and a second script for the same
  // call replaces the first.
  sheets_failures_[sheets_calls_ + nth] = status;
}

void FakeGoogle::fail_next_grant() {
  const std::lock_guard lock{mutex_};
  fail_next_grant_ = true;
}

std::vector<GoogleRequest> FakeGoogle::requests() const {
  const std::lock_guard lock{mutex_};
  return log_;
}

// Includes exchanges that were then refused for a bad code, verifier or redirect, but not those
// turned away earlier for their client credentials or by fail_next_grant.
std::vector<std::vector<std::string>> FakeGoogle::code_exchanges() const {
  const std::lock_guard lock{mutex_};
  return exchanges_;
}

void FakeGoogle::handle(const httplib::Request& request, httplib::Response& response) {
  // Control requests leave before the recording below, so driving the fake from outside does not
  // show up in requests().
  if (request.path.starts_with("/__fake/")) {
    control(request, response);
    return;
  }
  {
    // The block ends the lock before routing, because the route functions lock the same mutex
    // themselves.
    const std::lock_guard lock{mutex_};
    GoogleRequest recorded{.method = request.method, .path = request.path, .query = {}, .headers = {}, .body = request.body};
    // The query is kept as sent, still percent-encoded, while the path above is the decoded one.
    if (const auto mark = request.target.find('?'); mark != std::string::npos) recorded.query = request.target.substr(mark + 1);
    for (const auto& [name, value] : request.headers) {
      // The HTTP library adds these four entries to the headers itself; the client did not send
      // them.
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
        // emplace keeps the first value when a header name is repeated.
        recorded.headers.emplace(name, value);
      }
    }
    log_.push_back(std::move(recorded));
  }
  if (request.method == "GET" && request.path == "/accounts/o/oauth2/v2/auth") {
    consent(request, response);
  } else if (request.method == "POST" && request.path == "/oauth2/token") {
    token(request, response);
  } else if (request.path.starts_with("/sheets/v4/spreadsheets/")) {
    sheets(request, response);
  } else {
    response.status = 404;
    response.set_content("fake_google: no route " + request.method + " " + request.path, "text/plain");
  }
}

void FakeGoogle::consent(const httplib::Request& request, httplib::Response& response) {
  const auto mark = request.target.find('?');
  // Decoded from the raw target because the library's own parameter map sorts by name, and the
  // check below depends on the order sent.
  const Pairs pairs = market::form_decode(mark == std::string::npos ? "" : request.target.substr(mark + 1));
  static const std::vector<std::string> keys{"response_type", "client_id", "state", "code_challenge",
                                             "code_challenge_method", "redirect_uri", "scope"};
  std::vector<std::string> given;
  for (const auto& pair : pairs) given.push_back(pair.first);
  const auto value = [&](std::string_view key) { return market::form_value(pairs, key).value_or(""); };
  const std::string redirect = value("redirect_uri");
  // The key list must match exactly, so a missing, extra, repeated or reordered parameter is
  // refused. This happens before any state changes, so a preset code is still there for the next
  // valid request.
  if (given != keys || value("response_type") != "code" || value("code_challenge_method") != "S256" ||
      value("client_id") != options_.client_id || !redirect.starts_with("http://127.0.0.1:")) {
    response.status = 400;
    response.set_content("fake_google: a consent request out of order or with wrong values", "text/plain");
    return;
  }
  const std::lock_guard lock{mutex_};
  // Taking the preset code also clears it. The generated form contains '+', which reads as a space
  // in form data, so the code goes through form_encode before it joins the URL.
  const std::string code = std::exchange(next_code_, std::nullopt).value_or("4/0fake+code/" + std::to_string(codes_.size() + 1));
  // Stored whatever answer is chosen below, so a denied consent also uses up the preset code.
  // Token later compares the challenge and the redirect with these.
  codes_[code] = {value("code_challenge"), redirect};
  std::string location = redirect + "/?";
  switch (consent_answer_) {
    case ConsentAnswer::code:
      location += "code=" + market::form_encode(code) + "&state=" + market::form_encode(value("state"));
      break;
    case ConsentAnswer::access_denied:
      location += "error=access_denied&state=" + market::form_encode(value("state"));
      break;
    // The code itself is good here and only the state differs, so a client has to notice the state
    // to refuse the answer.
    case ConsentAnswer::wrong_state:
      location += "code=" + market::form_encode(code) + "&state=other";
      break;
    case ConsentAnswer::no_state:
      location += "code=" + market::form_encode(code);
      break;
  }
  location += "&scope=" + market::form_encode(value("scope"));
  response.status = 302;
  response.set_header("Location", location);
}

void FakeGoogle::token(const httplib::Request& request, httplib::Response& response) {
  const Pairs form = market::form_decode(request.body);
  const auto value = [&](std::string_view key) { return market::form_value(form, key).value_or(""); };
  std::string id = value("client_id");
  std::string secret = value("client_secret");
  // Credentials in a Basic header replace those from the form. The split is at the first colon, so
  // "a:b:c" gives id "a" and secret "b:c"; without a colon the secret is empty.
  if (const auto basic = request.get_header_value("Authorization"); basic.starts_with("Basic ")) {
    const std::string pair = base64_decode(basic.substr(6));
    id = pair.substr(0, pair.find(':'));
    secret = pair.find(':') == std::string::npos ? "" : pair.substr(pair.find(':') + 1);
  }
  const std::lock_guard lock{mutex_};
  if (id != options_.client_id || secret != options_.client_secret) return grant_error(response, "Unauthorized client");
  // Checked after the credentials, so a request from the wrong client does not use up the scripted
  // failure. It comes before the exchange, so the code stays valid for a retry.
  if (std::exchange(fail_next_grant_, false)) return grant_error(response, "Bad Request");
  Value::Object answer{{"expires_in", 3599}, {"token_type", "Bearer"},
                       {"scope", "https://www.googleapis.com/auth/spreadsheets https://www.googleapis.com/auth/drive.readonly"}};
  if (value("grant_type") == "authorization_code") {
    const auto issued = codes_.find(value("code"));
    // Recorded before the checks, so a test can also see what a refused exchange sent.
    exchanges_.push_back({value("code"), value("code_verifier"), value("redirect_uri")});
    // The end test must come first, since the other two read through the iterator. The verifier
    // passes when its PKCE challenge equals the one stored at consent.
    if (issued == codes_.end() || market::pkce_challenge(value("code_verifier")) != issued->second.challenge ||
        value("redirect_uri") != issued->second.redirect_uri) {
      return grant_error(response, "Malformed auth code.");
    }
    // Erased only on success: a failed attempt can be repeated, while a second use of an exchanged
    // code is refused as malformed.
    codes_.erase(issued);
    // Refresh tokens are not removed from the set, so its size plus one is a number not used
    // before: 1, then 2.
    const std::string refresh = "1//fake-refresh-" + std::to_string(refresh_tokens_.size() + 1);
    refresh_tokens_.insert(refresh);
    answer["refresh_token"] = refresh;
  } else if (value("grant_type") == "refresh_token") {
    if (!refresh_tokens_.contains(value("refresh_token"))) return grant_error(response, "Token has been expired or revoked.");
    // The refresh token just used remains valid alongside a newly issued one.
    if (refresh_issues_refresh_token_) {
      const std::string refresh = "1//fake-refresh-" + std::to_string(refresh_tokens_.size() + 1);
      refresh_tokens_.insert(refresh);
      answer["refresh_token"] = refresh;
    }
  } else {
    return answer_json(response, 400, Value::Object{{"error", "unsupported_grant_type"}});
  }
  answer["access_token"] = new_access_token();
  answer_json(response, 200, answer);
}

void FakeGoogle::sheets(const httplib::Request& request, httplib::Response& response) {
  const std::lock_guard lock{mutex_};
  // Counted before authorization, so a call refused with 401 also moves fail_sheets_call's
  // numbering on. The lock above is held to the end, which makes each call atomic and keeps the
  // references into the tabs valid.
  const std::size_t call = ++sheets_calls_;
  const std::string authorization = request.get_header_value("Authorization");
  if (!authorization.starts_with("Bearer ") || !access_tokens_.contains(authorization.substr(7))) {
    return service_error(response, 401, "UNAUTHENTICATED", "Request had invalid authentication credentials.");
  }
  // A scripted failure answers before the spreadsheet is looked up, so the call changes no cells.
  if (const auto scripted = sheets_failures_.find(call); scripted != sheets_failures_.end()) {
    const int status = scripted->second;
    sheets_failures_.erase(scripted);
    const ServiceFailure failure = service_failure(status);
    return service_error(response, status, failure.name, std::string{failure.message});
  }
  std::string rest = request.path.substr(std::string_view{"/sheets/v4/spreadsheets/"}.size());
  // The id ends at the first '/' or ':'. "abc/values/T!A1" gives "abc" and "/values/T!A1", and
  // "abc:batchUpdate" gives "abc" and ":batchUpdate". With neither, the remainder is set to empty
  // explicitly, because substr would throw on npos.
  const auto id_end = rest.find_first_of("/:");
  const std::string id = rest.substr(0, id_end);
  rest = id_end == std::string::npos ? "" : rest.substr(id_end);
  const auto sheet = spreadsheets_.find(id);
  if (sheet == spreadsheets_.end()) return service_error(response, 404, "NOT_FOUND", "Requested entity was not found.");
  if (!sheet->second.shared) {
    return service_error(response, 403, "PERMISSION_DENIED", "The caller does not have permission");
  }
  auto& tabs = sheet->second.tabs;
  if (rest.empty() && request.method == "GET") {
    Value::Array list;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      // Position serves as both id and index. New tabs are appended, so a tab keeps its number
      // until add_spreadsheet replaces the spreadsheet.
      list.emplace_back(Value::Object{{"properties", Value::Object{{"sheetId", static_cast<std::int64_t>(i)},
                                                                   {"title", tabs[i].title},
                                                                   {"index", static_cast<std::int64_t>(i)}}}});
    }
    return answer_json(response, 200, Value::Object{{"spreadsheetId", id}, {"sheets", std::move(list)}});
  }
  // An empty body is read as {}, which lets reads and clears without one through.
  const auto body = json::read<Value>(request.body.empty() ? "{}" : request.body, json::Use::stored_data);
  if (!body) return service_error(response, 400, "INVALID_ARGUMENT", "Invalid JSON payload received.");
  if (rest == ":batchUpdate" && request.method == "POST") {
    // Expects a requests array of addSheet objects with text titles; std::get and at throw on any
    // other shape.
    const auto& requests = std::get<Value::Array>(std::get<Value::Object>(body->data).at("requests").data);
    for (const Value& add : requests) {
      const auto& properties = std::get<Value::Object>(std::get<Value::Object>(add.data).at("addSheet").data).at("properties");
      const std::string title = std::get<std::string>(std::get<Value::Object>(properties.data).at("title").data);
      // Each tab is appended before the next request is checked, so a title repeated within one
      // batch is refused too.
      if (std::ranges::any_of(tabs, [&](const Tab& tab) { return tab.title == title; })) {
        return service_error(response, 400, "INVALID_ARGUMENT",
                             "Invalid requests[0].addSheet: A sheet with the name \"" + title + "\" already exists.");
      }
      tabs.push_back({title, {}});
    }
    return answer_json(response, 200, Value::Object{{"spreadsheetId", id}});
  }
  if (!rest.starts_with("/values/")) return service_error(response, 404, "NOT_FOUND", "no such call");
  // Drops the 8 characters of "/values/", and below the 6 of ":clear": "/values/T!A1:clear"
  // becomes range "T!A1" and title "T". What follows '!' is only echoed back; reads cover the
  // whole tab and writes start at its first cell.
  std::string range = rest.substr(8);
  const bool clear = range.ends_with(":clear");
  if (clear) range.resize(range.size() - 6);
  const std::string title = range.substr(0, range.find('!'));
  const auto tab = std::ranges::find_if(tabs, [&](const Tab& t) { return t.title == title; });
  if (tab == tabs.end()) return service_error(response, 400, "INVALID_ARGUMENT", "Unable to parse range: " + range);
  if (clear && request.method == "POST") {
    // Values go, formats stay.
    for (auto& row : tab->rows) {
      // The format left behind affects later writes: 0.125 put into a cleared percent cell
      // displays as "12,5%".
      for (FakeCell& cell : row) cell.value = nullptr;
    }
    return answer_json(response, 200, Value::Object{{"spreadsheetId", id}, {"clearedRange", range}});
  }
  if (request.method == "GET") {
    const auto render = read_renderer(request.get_param_value("valueRenderOption"),
                                      request.get_param_value("dateTimeRenderOption"));
    if (!render) return service_error(response, 400, "INVALID_ARGUMENT", "Invalid render option");
    Value::Object answer{{"range", range}, {"majorDimension", "ROWS"}};
    // A tab without content gets an answer with no values member at all, so clients must take its
    // absence as no rows.
    if (auto rows = json_rows(tab->rows, *render); !rows.empty()) answer["values"] = std::move(rows);
    return answer_json(response, 200, answer);
  }
  if (request.method == "PUT") {
    const auto& values = std::get<Value::Array>(std::get<Value::Object>(body->data).at("values").data);
    // The tab and its rows grow to fit but do not shrink. One row sent to a three-row tab leaves
    // the other two as they were.
    if (tab->rows.size() < values.size()) tab->rows.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto& sent = std::get<Value::Array>(values[i].data);
      auto& row = tab->rows[i];
      if (row.size() < sent.size()) row.resize(sent.size());
      for (std::size_t j = 0; j < sent.size(); ++j) {
        // A plain number typed into a cell keeps the cell's format, as a percent cell stays one.
        FakeCell entered = user_entered(sent[j]);
        // The old format must be read before the assignment below replaces the cell. A 45292 put
        // into a date cell thus displays as 2024-01-01.
        if (entered.format == CellFormat::automatic && entered.value.get_if<double>() != nullptr) {
          entered.format = row[j].format;
        }
        row[j] = std::move(entered);
      }
    }
    return answer_json(response, 200, Value::Object{{"spreadsheetId", id}, {"updatedRange", range}});
  }
  // A POST to a range without ":clear" ends up here.
  service_error(response, 404, "NOT_FOUND", "no such call");
}

// Runs without the lock, because the public methods it calls take it themselves.
void FakeGoogle::control(const httplib::Request& request, httplib::Response& response) {
  if (request.method == "POST" && request.path == "/__fake/spreadsheet") {
    const auto body = json::read<Value>(request.body, json::Use::stored_data);
    // Unreadable JSON, a body that is not an object, and a missing or non-text id each lead to a
    // null pointer, and so to the same 400.
    const auto* object = body ? body->get_if<Value::Object>() : nullptr;
    const auto id = object != nullptr && object->contains("id") ? object->at("id").get_if<std::string>() : nullptr;
    if (id == nullptr) {
      response.status = 400;
      response.set_content("fake_google: {\"id\":…} needed", "text/plain");
      return;
    }
    // The new spreadsheet is shared and has no tabs, so a client must add one before it can write.
    // Reusing an id empties it.
    add_spreadsheet(*id);
    response.set_content("{}", "application/json");
  } else if (request.method == "POST" && request.path == "/__fake/fail_sheets") {
    // {"nth": N, "status": S}: the Nth Sheets call from now answers S.
    const auto body = json::read<Value>(request.body, json::Use::stored_data);
    const auto* object = body ? body->get_if<Value::Object>() : nullptr;
    // Gives none for a missing key and for a value not held as an integer.
    const auto number = [object](const char* key) -> std::optional<std::int64_t> {
      if (object == nullptr || !object->contains(key)) return std::nullopt;
      const auto* value = object->at(key).get_if<std::int64_t>();
      return value ? std::optional{*value} : std::nullopt;
    };
    const auto nth = number("nth");
    const auto status = number("status");
    // An nth below 1 would name a call already counted, and a negative one would turn huge in the
    // unsigned cast.
    if (!nth || !status || *nth < 1) {
      response.status = 400;
      response.set_content("fake_google: {\"nth\":…,\"status\":…} needed", "text/plain");
      return;
    }
    fail_sheets_call(static_cast<std::size_t>(*nth), static_cast<int>(*status));
    response.set_content("{}", "application/json");
  } else if (request.method == "GET" && request.path == "/__fake/tab") {
    // ?render=UNFORMATTED_VALUE gives the values, otherwise the displayed texts.
    const Renderer render = request.get_param_value("render") == "UNFORMATTED_VALUE" ? kept_value : display_value;
    std::optional<Value::Array> rows;
    {
      // find_tab needs the lock, and the rows are copied out before it is released, so the answer
      // is written without holding it.
      const std::lock_guard lock{mutex_};
      if (const Tab* found = find_tab(request.get_param_value("spreadsheet"), request.get_param_value("tab"))) {
        rows = json_rows(found->rows, render);
      }
    }
    // The status tells a missing tab, 404, from an empty one, 200; the body is an empty array in
    // both cases.
    answer_json(response, rows ? 200 : 404, rows.value_or(Value::Array{}));
  } else if (request.method == "GET" && request.path == "/__fake/requests") {
    Value::Array list;
    // Works on a copy of the log, so requests arriving meanwhile do not disturb the loop.
    for (const GoogleRequest& recorded : requests()) {
      Value::Object headers;
      for (const auto& [name, value] : recorded.headers) headers[name] = value;
      list.emplace_back(Value::Object{{"method", recorded.method}, {"path", recorded.path}, {"query", recorded.query},
                                      {"headers", std::move(headers)}, {"body", recorded.body}});
    }
    answer_json(response, 200, list);
  } else {
    response.status = 404;
    response.set_content("fake_google: no control " + request.path, "text/plain");
  }
}

}  // namespace quillon::fakes
