/*
 * Runs an HTTP server on loopback that plays the marketplace from fixtures. Starting it loads the
 * routes and scripts before it listens; from then on one catch-all handler sends "/__fake/" paths
 * to the controls and logs and answers everything else. An answer is chosen in a fixed order:
 * token, general failure, limits, faults, scripts, routes. One mutex guards the log, scripts,
 * faults, limits and revocation count, and the private helpers that touch them expect their caller
 * to hold it. Two condition variables let delayed and held answers wait without blocking other
 * requests, and end those waits at shutdown.
 */
#include "tests/fakes/fake_wb/fake_wb.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/time/clock.h"
#include "tests/fakes/fake_wb/advert_days.h"
#include "tests/fakes/fake_wb/answer_check.h"
#include "tests/fakes/fake_wb/change_pages.h"
#include "tests/fakes/fake_wb/feedback_pages.h"
#include "tests/fakes/loopback_server.h"

namespace quillon::fakes {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // The characters are taken as unsigned char because std::tolower is undefined for negative
  // values. Texts of different length are unequal.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

CannedAnswer text_answer(int status, std::string text) {
  return CannedAnswer{.status = status, .body = std::move(text), .headers = {{"Content-Type", "text/plain"}}};
}

// The answer of a control that takes a setting: {} once it is taken, else 400 with why not.
void answer_setting(const std::expected<void, std::string>& taken, httplib::Response& response) {
  if (!taken) {
    response.status = 400;
    response.set_content(taken.error(), "text/plain");
    return;
  }
  response.set_content("{}", "application/json");
}

// The request's headers without the addresses that httplib adds among them.
std::map<std::string, std::string> received_headers(const httplib::Request& request) {
  static constexpr std::string_view added[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : request.headers) {
    // A header sent more than once keeps the first value met, since emplace leaves an existing key
    // alone.
    if (std::ranges::find(added, name) == std::end(added)) headers.emplace(name, value);
  }
  return headers;
}

}  // namespace

std::filesystem::path default_wb_fixtures() { return QUILLON_FAKE_WB_FIXTURES; }

// Searches one by one because the map's own lookup is case-sensitive, while HTTP header names are
// not.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

const json::RecordTable& RecordedRequest::json_table() {
  using namespace json::fields;
  // `status` and `at_ms` are not known when the record is made; answer_for fills them in on the
  // logged copy.
  static const json::RecordTable table{"RecordedRequest",
                                       {
                                           field<&RecordedRequest::method>("method"),
                                           field<&RecordedRequest::role>("role"),
                                           field<&RecordedRequest::target>("target"),
                                           field<&RecordedRequest::query>("query"),
                                           field<&RecordedRequest::headers>("headers"),
                                           field<&RecordedRequest::body>("body"),
                                           field<&RecordedRequest::status>("status", defaulted),
                                           field<&RecordedRequest::at_ms>("at_ms", defaulted),
                                       }};
  return table;
}

FakeWb::FakeWb(FakeWbOptions options) : options_(std::move(options)) {
  if (options_.limits) limits_.emplace(*options_.limits);
}

// Fails with a text when the routes, a script or the port cannot be had. The half-built object is
// then destroyed, which is why the destructor checks for a missing server and an unjoinable
// listener.
std::expected<std::unique_ptr<FakeWb>, std::string> FakeWb::start(FakeWbOptions options) {
  std::unique_ptr<FakeWb> fake{new FakeWb(std::move(options))};
  const auto routes_text = read_fixture(fake->options_.fixtures, "routes.json");
  if (!routes_text) return std::unexpected("fake_wb: no routes.json in " + fake->options_.fixtures.string());
  auto routes = json::read<std::vector<FakeRoute>>(*routes_text, json::Use::stored_data);
  if (!routes) return std::unexpected("fake_wb: routes.json: " + routes.error().text());
  fake->routes_ = std::move(*routes);
  for (const FakeScript& script : fake->options_.scripts) {
    if (auto added = fake->script(script); !added) return std::unexpected(added.error());
  }

  fake->server_ = std::make_unique<httplib::Server>();
  // A raw pointer will do: the object stays at its heap address when the unique_ptr is moved out,
  // and the destructor stops the server and joins the listener before any member goes.
  FakeWb* self = fake.get();
  const auto handler = [self](const httplib::Request& request, httplib::Response& response) {
    self->handle(request, response);
  };
  // Every path of every method the marketplace's hosts take (a pre-routing handler would run before
  // the body is read).
  fake->server_->Get(".*", handler).Post(".*", handler).Put(".*", handler).Patch(".*", handler).Delete(".*", handler);
  auto port = start_loopback_server(*fake->server_, fake->options_.port, fake->listener_, "fake_wb");
  if (!port) return std::unexpected(port.error());
  fake->port_ = *port;
  return fake;
}

FakeWb::~FakeWb() {
  {
    // Set under the mutex so that a waiter cannot test `stopping_`, miss the notification and
    // sleep on. Both conditions are notified before the server is stopped, so that handlers in a
    // delay or a held answer finish early instead of holding up the join.
    const std::lock_guard lock{mutex_};
    stopping_ = true;
  }
  stopped_.notify_all();
  logged_.notify_all();
  if (server_) server_->stop();
  if (listener_.joinable()) listener_.join();
}

std::string FakeWb::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Resolves the answers before taking the lock, so a bad one adds nothing and fixture reading does
// not block requests.
std::expected<void, std::string> FakeWb::script(const FakeScript& script) {
  ActiveScript active{.match = script, .answers = {}, .next = 0};
  for (const FakeAnswer& answer : script.answers) {
    auto canned = resolve_answer(answer, options_.fixtures);
    if (!canned) return std::unexpected(canned.error());
    // An answer with a repeat of 3 becomes three entries, so scripted_answer needs only one
    // position. A repeat of 0 adds none.
    active.answers.insert(active.answers.end(), answer.repeat, *canned);
  }
  // scripted_answer reads an entry before it tests for the end, so an empty script must not get
  // in.
  if (active.answers.empty()) return std::unexpected(std::string{"fake_wb: a script needs at least one answer"});
  const std::lock_guard lock{mutex_};
  scripts_.push_back(std::move(active));
  return {};
}

std::expected<void, std::string> FakeWb::script_json(std::string_view text) {
  auto script = json::read<FakeScript>(text, json::Use::stored_data);
  if (!script) return std::unexpected(script.error().text());
  // `this->` is needed because the local variable hides the method's name.
  return this->script(*script);
}

std::expected<void, std::string> FakeWb::fault(const FakeFault& fault) {
  if (auto checked = check_fault(fault); !checked) return checked;
  const std::lock_guard lock{mutex_};
  // The second member counts the uses left; without a number the fault stays until reset.
  faults_.push_back({fault, fault.times});
  return {};
}

std::expected<void, std::string> FakeWb::fault_json(std::string_view text) {
  auto fault = json::read<FakeFault>(text, json::Use::stored_data);
  if (!fault) return std::unexpected(fault.error().text());
  return this->fault(*fault);
}

// Replaces an earlier count. With 0 the very next request that carries the right token is refused.
void FakeWb::revoke_token_after(std::uint64_t requests) {
  const std::lock_guard lock{mutex_};
  requests_until_revoked_ = requests;
}

std::expected<void, std::string> FakeWb::revoke_token_json(std::string_view text) {
  auto revocation = json::read<FakeRevocation>(text, json::Use::stored_data);
  if (!revocation) return std::unexpected(revocation.error().text());
  revoke_token_after(revocation->after);
  return {};
}

std::vector<RecordedRequest> FakeWb::requests() const {
  const std::lock_guard lock{mutex_};
  return log_;
}

// Returns to the state of a fake without scripts: those given in the options are dropped too and
// not loaded again, while routes and options stay.
void FakeWb::reset() {
  const std::lock_guard lock{mutex_};
  scripts_.clear();
  faults_.clear();
  requests_until_revoked_.reset();
  log_.clear();
  recent_.clear();
  if (limits_) limits_->reset();
}

void FakeWb::handle(const httplib::Request& request, httplib::Response& response) {
  const std::string_view target = request.target;
  // Controls branch off before anything is logged, so they need no token, use up no limit or fault
  // and do not show in the request list.
  if (target.starts_with("/__fake/")) {
    handle_control(target, request, response);
    return;
  }
  const RequestKey key = request_key(request.method, target);
  RecordedRequest recorded{
      .method = request.method,
      .role = key.role,
      .target = request.target,
      .query = key.query,
      .headers = received_headers(request),
      .body = request.body,
  };
  const CannedAnswer answer = answer_for(key, recorded);
  send(answer, response);
}

// Logs the request, picks its answer and completes the log entry, all under one lock except while
// a held answer waits. The first source in the lambda that applies decides, and a source not
// reached is not used up.
CannedAnswer FakeWb::answer_for(const RequestKey& key, const RecordedRequest& recorded) {
  std::unique_lock lock{mutex_};
  // An index and not a reference, because other requests may grow the log and move its entries
  // while a held answer waits.
  const std::size_t entry = log_.size();
  log_.push_back(recorded);
  // Announced before the answer is chosen, so a request that is refused still releases an answer
  // held for its path.
  logged_.notify_all();
  const time::MonotonicInstant now = time::active_clock().scaled_monotonic_now();
  log_[entry].at_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::optional<FakeFault> fault;
  CannedAnswer answer = [&] {
    // The order of the two tests counts: a request without the right token does not reach
    // token_revoked and so does not lower its count.
    if (!authorized(recorded) || token_revoked()) return fixture_answer(401, "errors/401.json");
    if (options_.fail_every_request) return text_answer(*options_.fail_every_request, "fake_wb: down");
    if (limits_) {
      if (auto refusal = limits_->admit(key, recorded.header("Authorization").value_or(""), now)) {
        return refusal_answer(*refusal);
      }
    }
    // Taken only after admission, so a request refused for its token or a limit leaves the fault
    // for a later one. A fault without a status lets the usual answer be built and acts on it in
    // spoil_answer below.
    fault = take_fault(key);
    if (fault && fault->status) {
      CannedAnswer refused = fault_status_answer(static_cast<int>(*fault->status));
      if (fault->detail) give_detail(refused, *fault->detail);
      return refused;
    }
    if (auto scripted = scripted_answer(key)) {
      // A script may hold the whole list and have it cut to the request's page; `list_length` is
      // tested first when both settings are present.
      if (scripted->list_length) return feedback_page_answer(*scripted, key, scripted->list_length);
      if (scripted->changed_since_rows) return changed_since_answer(std::move(*scripted), key);
      return std::move(*scripted);
    }
    if (auto routed = routed_answer(key, recorded)) return std::move(*routed);
    return text_answer(404, "fake_wb: no route " + key.method + " " + key.role + " " + key.path);
  }();
  if (fault) spoil_answer(answer, *fault);
  if (answer.held_until && !wait_for_request(lock, *answer.held_until)) {
    answer = text_answer(504, "fake_wb: held in vain for " + *answer.held_until);
  }
  // Written last, so the log shows the status after any spoiling or a hold that ran out as 504.
  log_[entry].status = answer.status;
  return answer;
}

// Waits with the lock released, so that the awaited request can be logged. The whole log counts,
// earlier requests and the held one's own entry included.
bool FakeWb::wait_for_request(std::unique_lock<std::mutex>& lock, std::string_view path) {
  const auto came = [&] {
    return std::ranges::any_of(log_, [&](const RecordedRequest& logged) {
      return request_key(logged.method, logged.target).path == path;
    });
  };
  // The second came() tells an arrival from a shutdown, as both end the wait.
  return logged_.wait_for(lock, held_answer_limit, [&] { return stopping_ || came(); }) && came();
}

// Counts down as it tests, so it must run once per request. After a count of 2 two requests pass
// (2 to 1, 1 to 0) and the later ones are refused until a reset or a new count.
bool FakeWb::token_revoked() {
  if (!requests_until_revoked_) return false;
  if (*requests_until_revoked_ == 0) return true;
  --*requests_until_revoked_;
  return false;
}

std::optional<FakeFault> FakeWb::take_fault(const RequestKey& key) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->fault.matches(key)) continue;
    // Copied before the erase below, which destroys the entry. The first match in the order of
    // adding wins.
    FakeFault fault = it->fault;
    if (it->left && --*it->left == 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

// Prefers the fixture named after the status, such as errors/503.json for 503, and falls back to a
// plain text, so a fault may use a status that has no fixture.
CannedAnswer FakeWb::fault_status_answer(int status) const {
  const std::string fixture = "errors/" + std::to_string(status) + ".json";
  if (auto body = read_fixture(options_.fixtures, fixture)) return CannedAnswer{.status = status, .body = std::move(*body)};
  return text_answer(status, "fake_wb: fault");
}

CannedAnswer FakeWb::refusal_answer(const LimitRefusal& refusal) const {
  CannedAnswer answer = fixture_answer(429, "errors/429.json");
  answer.headers["X-Ratelimit-Retry"] = std::to_string(refusal.retry_seconds);
  answer.headers["X-Ratelimit-Limit"] = std::to_string(refusal.limit);
  answer.headers["X-Ratelimit-Reset"] = std::to_string(refusal.reset_seconds);
  return answer;
}

bool FakeWb::authorized(const RecordedRequest& recorded) const {
  // Without a configured token every request is let in; with one, both the bare token and its
  // "Bearer " form are taken.
  if (!options_.token) return true;
  const auto given = recorded.header("Authorization");
  return given && (*given == *options_.token || *given == "Bearer " + *options_.token);
}

std::optional<CannedAnswer> FakeWb::scripted_answer(const RequestKey& key) {
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    const FakeScript& match = it->match;
    if (!key_matches(match.method, match.role, match.path, match.query ? &*match.query : nullptr, key)) continue;
    // Hands out the answers in order. With two of them `next` goes 0, 1, 2, and at 2 the script is
    // removed, so the next request falls to a later matching script or to the routes.
    CannedAnswer answer = it->answers[it->next++];
    if (it->next == it->answers.size()) scripts_.erase(it);
    return answer;
  }
  return std::nullopt;
}

// The first route that matches decides alone, so in routes.json a narrow route must stand before a
// broader one that also matches.
std::optional<CannedAnswer> FakeWb::routed_answer(const RequestKey& key, const RecordedRequest& recorded) {
  for (std::size_t index = 0; index < routes_.size(); ++index) {
    const FakeRoute& route = routes_[index];
    if (!key_matches(route.method, route.role, route.path, route.query ? &*route.query : nullptr, key)) continue;
    // Counted before the checks below, so a malformed request uses up the route's allowance too.
    if (auto refusal = over_route_limit(index, route, recorded)) return refusal_answer(*refusal);
    if (route.check == "feedback_answer") {
      if (auto refusal = refuse_feedback_answer(recorded.header("Content-Type"), recorded.header("Authorization"),
                                                recorded.body)) {
        return fixture_answer(refusal->status, refusal->fixture);
      }
    }
    if (route.check == "public_card_request" &&
        !is_public_card_request(key.query, recorded.header("Authorization") || recorded.header("Cookie"))) {
      return text_answer(400, "bad card request");
    }
    if (route.check == "paged_report") {
      if (auto refusal = refuse_paged_report(key.query)) return fixture_answer(refusal->status, refusal->fixture);
    }
    // A route without a fixture answers with its status and an empty body.
    if (!route.fixture) return CannedAnswer{.status = static_cast<int>(route.status), .body = {}, .headers = {}};
    if (route.check == "feedbacks_page") {
      return feedback_page_answer(fixture_answer(static_cast<int>(route.status), *route.fixture), key, std::nullopt);
    }
    if (route.check == "advert_days") return advert_days(fixture_answer(static_cast<int>(route.status), *route.fixture), key);
    return fixture_answer(static_cast<int>(route.status), *route.fixture);
  }
  return std::nullopt;
}

// Keeps a sliding window of one minute for each pair of route and Authorization value; requests
// without that header share one window.
std::optional<LimitRefusal> FakeWb::over_route_limit(std::size_t route, const FakeRoute& limits,
                                                     const RecordedRequest& recorded) {
  if (!limits.per_minute) return std::nullopt;
  constexpr std::chrono::minutes window{1};
  const time::MonotonicInstant now = time::active_clock().scaled_monotonic_now();
  auto& times = recent_[{route, recorded.header("Authorization").value_or("")}];
  std::erase_if(times, [&](auto at) { return now - at >= window; });
  // Only admitted requests are remembered, so retrying while refused does not lengthen the wait.
  if (times.size() < *limits.per_minute) {
    times.push_back(now);
    return std::nullopt;
  }
  const auto seconds_until = [&](time::MonotonicInstant at) {
    return static_cast<std::uint64_t>(std::chrono::ceil<std::chrono::seconds>(at + window - now).count());
  };
  // With a limit of 2, requests at 0 s and 10 s and a third at 15.5 s, the oldest leaves in 44.5 s
  // and the newest in 54.5 s: retry is 45, reset 55.
  return LimitRefusal{.retry_seconds = std::max<std::uint64_t>(seconds_until(times.front()), 1),
                      .limit = *limits.per_minute,
                      .reset_seconds = seconds_until(times.back())};
}

CannedAnswer FakeWb::feedback_page_answer(CannedAnswer whole, const RequestKey& key,
                                          std::optional<std::uint64_t> length) const {
  // Refused before the cut, and then nothing of `whole` is used. Otherwise only the body is
  // replaced, so the status, headers and delay of a scripted answer survive.
  if (auto refusal = refuse_feedback_page(key.path, key.query)) return fixture_answer(refusal->status, refusal->fixture);
  auto page = feedback_page(whole.body, key.query, length);
  if (!page) return text_answer(500, page.error());
  whole.body = std::move(*page);
  return whole;
}

CannedAnswer FakeWb::advert_days(CannedAnswer whole, const RequestKey& key) const {
  auto days = advert_days_answer(whole.body, key.query);
  if (!days) return text_answer(500, days.error());
  whole.body = std::move(*days);
  return whole;
}

CannedAnswer FakeWb::changed_since_answer(CannedAnswer whole, const RequestKey& key) const {
  // Needs `changed_since_rows` to be set, which answer_for tests before calling.
  auto page = changed_since_page(whole.body, key.query, *whole.changed_since_rows);
  if (!page) return text_answer(500, page.error());
  whole.body = std::move(*page);
  return whole;
}

CannedAnswer FakeWb::fixture_answer(int status, const std::string& fixture) const {
  auto body = read_fixture(options_.fixtures, fixture);
  // A missing fixture shows up as a 500 that names it, not as an empty answer.
  if (!body) return text_answer(500, "fake_wb: no fixture " + fixture);
  return CannedAnswer{.status = status, .body = std::move(*body), .headers = {}};
}

void FakeWb::send(const CannedAnswer& answer, httplib::Response& response) {
  if (answer.delay_ms > 0) {
    // Must be entered without the mutex held; answer_for has released it by now. The wait gives it
    // up again, so other requests are served during the delay, and shutdown cuts the delay short.
    std::unique_lock lock{mutex_};
    stopped_.wait_for(lock, std::chrono::milliseconds{answer.delay_ms}, [this] { return stopping_; });
  }
  response.status = answer.status;
  std::string content_type = "application/json";
  for (const auto& [name, value] : answer.headers) {
    if (same_name(name, "Content-Type")) {
      // Kept aside because the content provider below takes the type as an argument.
      content_type = value;
    } else {
      response.set_header(name, value);
    }
  }
  if (answer.body.empty()) return;
  // A content provider of fixed length: the bytes go out exactly as given, never compressed, and a
  // truncated answer breaks off after `limit` bytes of the declared length.
  auto body = std::make_shared<const std::string>(answer.body);
  // With a body of 100 bytes and `truncate_after` 40 the limit is 40 while 100 are declared; a
  // value beyond the body is capped to its size. The provider shares ownership of the copied body
  // because httplib calls it after this method has returned.
  const std::size_t limit = std::min<std::uint64_t>(answer.truncate_after.value_or(body->size()), body->size());
  response.set_content_provider(body->size(), content_type,
                                [body, limit](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  // Returning false makes httplib give up the answer, which is how
                                  // the client sees it break off. An untruncated body ends before
                                  // this is reached.
                                  if (offset >= limit) return false;
                                  sink.write(body->data() + offset, std::min(length, limit - offset));
                                  return true;
                                });
}

void FakeWb::handle_control(std::string_view path, const httplib::Request& request, httplib::Response& response) {
  // The path is compared whole, query included, so a control with anything after its name gets the
  // 404 below.
  if (request.method == "POST" && path == "/__fake/script") {
    answer_setting(script_json(request.body), response);
  } else if (request.method == "POST" && path == "/__fake/fault") {
    answer_setting(fault_json(request.body), response);
  } else if (request.method == "POST" && path == "/__fake/revoke_token") {
    answer_setting(revoke_token_json(request.body), response);
  } else if (request.method == "GET" && path == "/__fake/requests") {
    auto text = json::write(requests());
    response.set_content(text ? *text : "[]", "application/json");
  } else if (request.method == "POST" && path == "/__fake/reset") {
    reset();
    response.set_content("{}", "application/json");
  } else {
    response.status = 404;
    response.set_content("fake_wb: no control " + std::string{path}, "text/plain");
  }
}

}  // namespace quillon::fakes
