#pragma once
// The client of one marketplace host: every request of the endpoint operations goes through
// send_with_retry, or send_and_read for a request whose answer must read as a record; both keep the
// host's rate limit and its endpoints' published limits, retry failures with growing pauses, wait
// out 429 answers and turn every failure into a MarketplaceError. Every wait ends on the
// configuration's stop flag, which then fails the request with Stopped. Copies share the
// connections and the rate-limit window.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "market/errors/marketplace_error.h"
#include "market/http/client_config.h"
#include "market/http/endpoint_limits.h"
#include "market/http/http_types.h"
#include "market/http/rate_limiter.h"

namespace quillon::market {

class CurlTransport;

// Which failures a request may be sent again after. A request that must not arrive twice (an answer
// to a buyer) is repeated only where the server surely did not take it (surely_not_taken): after a
// 429 answer, or when no connection could be made. A timeout, an answer cut off or a 5xx status ends
// it at once; another 4xx ends every request, since a repeat would only be refused again.
enum class Resend { after_any_failure, only_when_not_taken };

// Whether a failed request surely left nothing done on the server: it never reached the server, or
// the server refused it with a 4xx status (429 included). After a timeout, an answer cut off, a 3xx
// or a 5xx status the server may have done what was asked.
bool surely_not_taken(const MarketplaceError& failure);

// Whether a reader's failure says the answer did not read: its body broke off (HttpClientBuildError,
// ResponseReadError) or is no JSON (Parse). Such an answer is asked again; any other failure of a
// reader is final: a well-formed answer that is not the endpoint's record (NotTheRecord) would come
// back the same, and a 2xx status the operation does not take is its answer.
bool is_unreadable_answer(const MarketplaceError& failure);

class BaseAdapter {
 public:
  const ClientConfig& config() const { return config_; }
  // Null when the configuration switched the rate limit off.
  const RateLimiter* rate_limiter() const { return rate_limiter_.get(); }
  // Null when the configuration has no endpoint limits or switched the rate limit off.
  const EndpointLimits* endpoint_limits() const { return endpoint_limits_.get(); }

  // Waits `duration` through the active clock, as an operation does between its pages, chunks and
  // polls; false when the configuration's stop flag ended the wait (at once when it is set).
  bool wait(std::chrono::nanoseconds duration) const;
  // The configuration's stop flag is set.
  bool stopped() const;

  // The answer of the first attempt with a status from 200 to 299; the caller reads its body. Runs
  // on the calling thread; every pause goes through the active clock.
  std::expected<HttpResponse, MarketplaceError> send_with_retry(
      HttpMethod method, std::string_view url, const HeaderMap& headers, std::optional<std::string_view> body = {},
      Resend resend = Resend::after_any_failure) const;

  // The request and the reading of its 2xx answer as one attempt: `read` (taking the HttpResponse&&)
  // gives the record or a MarketplaceError; an answer that does not read (is_unreadable_answer) is
  // asked again with the tries and pauses of a transport failure, and after the last try its error
  // is the outcome. A request marked Resend::only_when_not_taken is never asked again after a 2xx
  // answer, read or not: the server took it.
  template <class Reader>
  auto send_and_read(const HttpRequest& request, Reader read, Resend resend = Resend::after_any_failure) const
      -> std::expected<typename std::invoke_result_t<Reader&, HttpResponse&&>::value_type, MarketplaceError>;

  std::string build_query(std::string_view url, const QueryParams& params) const;

 private:
  // Takes a 2xx answer: nothing once the operation took it, else why it could not.
  using AnswerTaker = std::function<std::optional<MarketplaceError>(HttpResponse&&)>;

  // The attempts of one request until `take` takes an answer or the tries are used up.
  std::expected<void, MarketplaceError> send_until_taken(const HttpRequest& request, Resend resend,
                                                         const AnswerTaker& take) const;

  friend std::expected<BaseAdapter, MarketplaceError> create_base_adapter(ClientConfig config);
  BaseAdapter(ClientConfig config, std::shared_ptr<CurlTransport> transport, std::shared_ptr<RateLimiter> limiter,
              std::shared_ptr<const EndpointLimits> endpoint_limits);

  // Waits for the request's endpoint bucket, then for the host's window; the endpoint's entry (or
  // null) for EndpointLimits::answered, or Stopped when the stop flag ended a wait.
  std::expected<const EndpointLimit*, MarketplaceError> take_slots(HttpMethod method, std::string_view url) const;

  ClientConfig config_;
  std::shared_ptr<CurlTransport> transport_;
  std::shared_ptr<RateLimiter> rate_limiter_;
  std::shared_ptr<const EndpointLimits> endpoint_limits_;
};

// Fails with HttpClientBuildError when the HTTP client cannot be built, or when `base_url` is neither
// https nor plain http to a loopback host (the token must not travel in clear text to another machine).
std::expected<BaseAdapter, MarketplaceError> create_base_adapter(ClientConfig config);

template <class Reader>
auto BaseAdapter::send_and_read(const HttpRequest& request, Reader read, Resend resend) const
    -> std::expected<typename std::invoke_result_t<Reader&, HttpResponse&&>::value_type, MarketplaceError> {
  using Record = typename std::invoke_result_t<Reader&, HttpResponse&&>::value_type;
  std::optional<Record> record;
  auto taken = send_until_taken(request, resend, [&](HttpResponse&& answer) -> std::optional<MarketplaceError> {
    auto read_record = read(std::move(answer));
    if (!read_record) return std::move(read_record.error());
    record.emplace(std::move(*read_record));
    return std::nullopt;
  });
  if (!taken) return std::unexpected(std::move(taken.error()));
  return std::move(*record);
}

}  // namespace quillon::market
