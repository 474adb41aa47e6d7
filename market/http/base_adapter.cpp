/*
 * Sends requests to one host with pacing, retries and error mapping. create_base_adapter checks
 * the address and builds the transport and limiters. send_with_retry and the header's
 * send_and_read both run through send_until_taken and differ in the callback that takes a 2xx
 * answer. Each attempt waits for its slots, performs the request, reports to the endpoint limits,
 * and then ends the request or goes on to another try. The stop flag is checked before each
 * attempt and ends the pauses between them.
 */
#include "market/http/base_adapter.h"

#include <chrono>

#include <fmt/format.h>

#include "core/console.h"
#include "core/text/truncate.h"
#include "core/time/clock.h"
#include "market/http/base_url_check.h"
#include "market/http/build_query.h"
#include "market/http/curl_transport.h"
#include "market/http/status_text.h"

namespace quillon::market {
namespace {

// The 429 line quotes at most this many bytes of the body, cut on a character boundary.
constexpr std::size_t quoted_429_body_bytes = 200;
// A refused answer's body, whose message alone reaches the merchant, is kept in the console for
// support up to this many characters.
constexpr std::size_t quoted_refusal_chars = 2000;

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }
bool is_client_error(std::uint16_t status) { return status >= 400 && status <= 499; }

// The path below the host of a URL built on `base_url`, without its query; empty for another URL.
std::string_view path_below(std::string_view base_url, std::string_view url) {
  if (!url.starts_with(base_url)) return {};
  url.remove_prefix(base_url.size());
  return url.substr(0, url.find('?'));
}

}  // namespace

BaseAdapter::BaseAdapter(ClientConfig config, std::shared_ptr<CurlTransport> transport,
                         std::shared_ptr<RateLimiter> limiter, std::shared_ptr<const EndpointLimits> endpoint_limits)
    : config_(std::move(config)),
      transport_(std::move(transport)),
      rate_limiter_(std::move(limiter)),
      endpoint_limits_(std::move(endpoint_limits)) {}

std::expected<BaseAdapter, MarketplaceError> create_base_adapter(ClientConfig config) {
  if (auto checked = check_base_url(config.base_url); !checked) {
    return std::unexpected(MarketplaceError::HttpClientBuildError{checked.error()});
  }
  auto transport = CurlTransport::create(
      {.user_agent = config.user_agent, .timeout = std::chrono::seconds{config.timeout_secs}});
  if (!transport) return std::unexpected(MarketplaceError::HttpClientBuildError{transport.error()});
  // Both limiters are built before the return below moves the configuration away. A null pointer
  // is what makes take_slots skip that wait.
  auto limiter = config.rate_limit_enabled ? std::make_shared<RateLimiter>() : nullptr;
  auto endpoint_limits = config.rate_limit_enabled && !config.endpoint_limits.empty()
                             ? std::make_shared<const EndpointLimits>(config.endpoint_limits)
                             : nullptr;
  return BaseAdapter{std::move(config), std::move(*transport), std::move(limiter), std::move(endpoint_limits)};
}

std::expected<HttpResponse, MarketplaceError> BaseAdapter::send_with_retry(HttpMethod method, std::string_view url,
                                                                           const HeaderMap& headers,
                                                                           std::optional<std::string_view> body,
                                                                           Resend resend) const {
  // Filled by the callback, which never refuses an answer. So when send_until_taken succeeds, this
  // holds the response and can be dereferenced.
  std::optional<HttpResponse> kept;
  auto taken = send_until_taken(http_request(method, url, headers, body), resend, [&](HttpResponse&& answer) -> std::optional<MarketplaceError> {
    kept.emplace(std::move(answer));
    return std::nullopt;
  });
  if (!taken) return std::unexpected(std::move(taken.error()));
  return std::move(*kept);
}

std::expected<void, MarketplaceError> BaseAdapter::send_until_taken(const HttpRequest& request, Resend resend,
                                                                    const AnswerTaker& take) const {
  // max_retries counts the repeats after the first try: 3 allows four attempts, and 0 still sends
  // once.
  const std::uint64_t last_attempt = config_.max_retries;
  std::optional<MarketplaceError> last_failure;
  for (std::uint64_t attempt = 0; attempt <= last_attempt; ++attempt) {
    // Slots are taken anew for every attempt, so repeats count against the limits like first
    // tries.
    const auto paced = take_slots(request.method, request.url);
    if (!paced) return std::unexpected(paced.error());
    auto answer = transport_->perform(request);
    // Called whether or not the transport got an answer, before the result is sorted, so no branch
    // below can skip it.
    if (endpoint_limits_) endpoint_limits_->answered(*paced);
    if (!answer) {
      // not_sent travels with the error because surely_not_taken later decides by it whether a
      // request that must not arrive twice may be repeated.
      last_failure = MarketplaceError::HttpClientBuildError{std::move(answer.error().text), answer.error().not_sent};
    } else if (is_success(answer->status)) {
      auto refused = take(std::move(*answer));
      if (!refused) return {};
      // The answer has been moved into the callback, so only its error is left to judge. An
      // unreadable answer falls through to the retry check below; any other refusal is final.
      if (!is_unreadable_answer(*refused)) return std::unexpected(std::move(*refused));
      last_failure = std::move(*refused);
    } else {
      const std::uint16_t status = answer->status;
      // A body that breaks off counts as empty; the status still decides.
      std::string text = answer->text().value_or(std::string{});
      if (status == 429) {
        console::err_line(fmt::format("   ⏳ 429 Too Many Requests (попытка {}/{}): {}", attempt + 1, last_attempt + 1,
                                      text::truncate_to_bytes(text, quoted_429_body_bytes)));
        last_failure = MarketplaceError::Http{status, std::move(text)};
        if (attempt < last_attempt) {
          // Grows by 20 seconds a try: 20, 40, 60. The last attempt does not wait, since nothing
          // follows it.
          const std::uint64_t wait_seconds = 20 * (attempt + 1);
          console::err_line(fmt::format("   🛑 Ожидание {} сек перед повторной попыткой...", wait_seconds));
          if (!wait(std::chrono::seconds{wait_seconds})) return std::unexpected(MarketplaceError::Stopped{});
        }
        // Skips the resend check and the shorter pause below, as the wait is already done. After
        // the last attempt this leaves the loop, and the stored 429 becomes the result.
        continue;
      }
      console::err_line(fmt::format("   ❌ HTTP {} {}: {}", status_text(status), path_below(config_.base_url, request.url),
                                    text::truncate_chars(text, quoted_refusal_chars)));
      // Other 4xx answers end the request here; 3xx and 5xx go on to the resend check.
      if (is_client_error(status)) return std::unexpected(MarketplaceError::Http{status, std::move(text)});
      last_failure = MarketplaceError::Http{status, std::move(text)};
    }
    // Every path to this point has set last_failure. Breaking, not returning, hands it to the
    // common return after the loop without another pause.
    if (resend == Resend::only_when_not_taken && !surely_not_taken(*last_failure)) break;
    // With retry_delay_ms at 500 the pauses are 500, 1000 and 1500 ms. None follows the last
    // attempt.
    if (attempt < last_attempt && !wait(std::chrono::milliseconds{(attempt + 1) * config_.retry_delay_ms})) {
      return std::unexpected(MarketplaceError::Stopped{});
    }
  }
  if (last_failure) return std::unexpected(std::move(*last_failure));
  return std::unexpected(MarketplaceError::Timeout{});
}

// A 404 or 429 gives true, a 302 or 503 false. Error kinds not named here, such as Parse, also
// give false, so in doubt the request is not repeated.
bool surely_not_taken(const MarketplaceError& failure) {
  if (const auto* answered = failure.as<MarketplaceError::Http>()) return is_client_error(answered->status);
  if (const auto* unanswered = failure.as<MarketplaceError::HttpClientBuildError>()) return unanswered->not_sent;
  return false;
}

// Meant for errors returned by a reader: send_until_taken asks it only about those, never about a
// failure of the transport itself, though both can be HttpClientBuildError.
bool is_unreadable_answer(const MarketplaceError& failure) {
  return failure.as<MarketplaceError::HttpClientBuildError>() != nullptr ||
         failure.as<MarketplaceError::ResponseReadError>() != nullptr ||
         failure.as<MarketplaceError::Parse>() != nullptr;
}

std::expected<const EndpointLimit*, MarketplaceError> BaseAdapter::take_slots(HttpMethod method,
                                                                              std::string_view url) const {
  const time::CancelFlag* stop = config_.stop;
  if (stopped()) return std::unexpected(MarketplaceError::Stopped{});
  const EndpointLimit* paced =
      endpoint_limits_ ? endpoint_limits_->take_slot(method, path_below(config_.base_url, url), stop) : nullptr;
  // The endpoint's take_slot returns an entry, not whether the wait was cut short, so the flag has
  // to be asked again. Otherwise a stopped request would go on to use up a slot of the host's
  // window.
  if (stopped()) return std::unexpected(MarketplaceError::Stopped{});
  if (rate_limiter_ && !rate_limiter_->take_slot(stop)) return std::unexpected(MarketplaceError::Stopped{});
  return paced;
}

bool BaseAdapter::wait(std::chrono::nanoseconds duration) const {
  if (!config_.stop) {
    time::active_clock().pause(duration);
    return true;
  }
  // Any end of the pause other than its full length means the stop flag cut it short, and callers
  // turn that false into Stopped.
  return time::active_clock().pause(duration, *config_.stop) == time::PauseEnd::elapsed;
}

bool BaseAdapter::stopped() const { return config_.stop != nullptr && config_.stop->is_set(); }

std::string BaseAdapter::build_query(std::string_view url, const QueryParams& params) const {
  // The namespace must be written out: a bare build_query would find this member and call itself
  // without end.
  return market::build_query(url, params);
}

}  // namespace quillon::market
