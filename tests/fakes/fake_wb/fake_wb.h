#pragma once
// A loopback fake of the marketplace's seller API hosts for tests. With QUILLON_WB_BASE_URL set to
// its base_url(), the host of role R is base_url() + "/" + R, and the fake reads the role from the
// first path segment. It answers from the route table (routes.json in the fixtures folder), lets
// tests script answers in front of it (429, 500, slow, truncated, malformed), spoils the answers
// of a route with a fault (faults.h), holds an answer until another request came, revokes the
// token after a number of requests, and records every request. The same behaviour is reachable
// over HTTP under /__fake/ (see fake_wb_main.cpp).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/json/fwd.h"
#include "tests/fakes/fake_wb/faults.h"
#include "tests/fakes/fake_wb/limits.h"
#include "tests/fakes/fake_wb/request_match.h"
#include "tests/fakes/fake_wb/script.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quillon::fakes {

// The fixtures of the source tree.
std::filesystem::path default_wb_fixtures();

struct FakeWbOptions {
  int port = 0;  // 0: the system chooses
  std::filesystem::path fixtures = default_wb_fixtures();
  // When set, any other Authorization than the token or "Bearer " + token gets 401 (errors/401.json).
  std::optional<std::string> token;
  std::vector<FakeScript> scripts;
  // The enforcing mode: the published limits (limits.json).
  std::optional<std::vector<FakeLimit>> limits;
  // A marketplace that is down: every authorised request gets this status, whatever scripts and
  // routes say.
  std::optional<int> fail_every_request;
};

struct RecordedRequest {
  std::string method;
  std::string role;
  std::string target;  // raw, as received, role segment and query included
  std::string query;   // raw, after "?"
  std::map<std::string, std::string> headers;
  std::string body;
  int status = 0;  // of the answer given
  // Arrival on the scaled monotonic time the limits count in, in milliseconds; only the spans
  // between requests mean anything.
  std::int64_t at_ms = 0;

  // Compared without letter case.
  std::optional<std::string> header(std::string_view name) const;

  static const json::RecordTable& json_table();
};

class FakeWb {
 public:
  static std::expected<std::unique_ptr<FakeWb>, std::string> start(FakeWbOptions options = {});
  ~FakeWb();
  FakeWb(const FakeWb&) = delete;
  FakeWb& operator=(const FakeWb&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string base_url() const;

  // Puts the script's answers in front of the routes for its requests, after earlier scripts.
  std::expected<void, std::string> script(const FakeScript& script);
  // The same from the JSON text that POST /__fake/script takes.
  std::expected<void, std::string> script_json(std::string_view text);
  // Spoils the answers of the fault's route, after earlier faults: the first fault that matches a
  // request applies to it. Fails with a text as check_fault does.
  std::expected<void, std::string> fault(const FakeFault& fault);
  // The same from the JSON text that POST /__fake/fault takes.
  std::expected<void, std::string> fault_json(std::string_view text);
  // After `requests` more authorised requests, every request of every route answers 401
  // (errors/401.json), as a marketplace that revoked the token does.
  void revoke_token_after(std::uint64_t requests);
  // The same from the JSON text that POST /__fake/revoke_token takes: {"after": N}.
  std::expected<void, std::string> revoke_token_json(std::string_view text);
  // In order of arrival.
  std::vector<RecordedRequest> requests() const;
  // Clears the scripts, the faults, the revocation, the request log and the limits' buckets.
  void reset();

 private:
  struct ActiveScript {
    FakeScript match;
    std::vector<CannedAnswer> answers;  // one per request, in order
    std::size_t next = 0;
  };

  explicit FakeWb(FakeWbOptions options);
  void handle(const httplib::Request& request, httplib::Response& response);
  void handle_control(std::string_view path, const httplib::Request& request, httplib::Response& response);
  CannedAnswer answer_for(const RequestKey& key, const RecordedRequest& recorded);
  std::optional<CannedAnswer> scripted_answer(const RequestKey& key);
  std::optional<CannedAnswer> routed_answer(const RequestKey& key, const RecordedRequest& recorded);
  // Notes the request against the route's limit; the refusal when it is over it.
  std::optional<LimitRefusal> over_route_limit(std::size_t route, const FakeRoute& limits,
                                               const RecordedRequest& recorded);
  bool authorized(const RecordedRequest& recorded) const;
  // Counts an authorised request against the revocation; true once the token is revoked.
  bool token_revoked();
  // The fault the request meets, used up once its times are.
  std::optional<FakeFault> take_fault(const RequestKey& key);
  CannedAnswer fixture_answer(int status, const std::string& fixture) const;
  // A status fault's answer: errors/<status>.json when the fixtures hold it.
  CannedAnswer fault_status_answer(int status) const;
  // The page of a review or question list that the request asks for, or the marketplace's refusal.
  CannedAnswer feedback_page_answer(CannedAnswer whole, const RequestKey& key,
                                    std::optional<std::uint64_t> length) const;
  // The page of a change list that the request's `dateFrom` asks for.
  CannedAnswer changed_since_answer(CannedAnswer whole, const RequestKey& key) const;
  // The advertising statistics of the days the request asks for (advert_days.h).
  CannedAnswer advert_days(CannedAnswer whole, const RequestKey& key) const;
  CannedAnswer refusal_answer(const LimitRefusal& refusal) const;
  // Waits, the lock held by `lock`, until a request of `path` is in the log; false when it never came.
  bool wait_for_request(std::unique_lock<std::mutex>& lock, std::string_view path);
  void send(const CannedAnswer& answer, httplib::Response& response);

  FakeWbOptions options_;
  std::vector<FakeRoute> routes_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;

  mutable std::mutex mutex_;
  std::vector<ActiveScript> scripts_;
  struct ActiveFault {
    FakeFault fault;
    std::optional<std::uint32_t> left;  // requests; none: every one
  };
  std::vector<ActiveFault> faults_;
  std::optional<std::uint64_t> requests_until_revoked_;
  std::vector<RecordedRequest> log_;
  std::optional<FakeLimits> limits_;
  // Per route and Authorization value, the times of the requests of the last minute, on the
  // scaled monotonic time the limits count in.
  std::map<std::pair<std::size_t, std::string>, std::vector<time::MonotonicInstant>> recent_;
  bool stopping_ = false;
  std::condition_variable stopped_;
  std::condition_variable logged_;  // a request came into the log
};

}  // namespace quillon::fakes
