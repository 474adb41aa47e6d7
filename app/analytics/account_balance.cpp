/*
 * Fetches the seller's balance by one GET and turns every outcome into a balance or a text for the
 * user. A load reads the token from the profile and enters the process's shared request object,
 * where one load per asker runs the fetch and the others take its answer. The fetch prepares host,
 * client and request, takes a slot of the endpoint's bucket, sends, reports the exchange back to
 * the bucket and reads the answer. The remembered balance, written after a 2xx answer that parses,
 * is the fallback both for a full bucket and for a 429.
 */
#include "app/analytics/account_balance.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "app/analytics/balance_requests.h"
#include "app/events/emit_event.h"
#include "core/console.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/truncate.h"
#include "core/time/clock.h"
#include "market/errors/answer_message.h"
#include "market/http/base_url_check.h"
#include "market/http/curl_transport.h"
#include "market/http/endpoint_limits.h"
#include "market/http/status_text.h"
#include "market/profile/profile_file.h"
#include "market/profile/wb_token.h"
#include "market/wb/hosts.h"
#include "market/wb/published_limits.h"
#include "vault/vault_layout.h"

namespace quillon::analytics {
namespace {

constexpr std::string_view balance_path = "/api/v1/account/balance";
constexpr std::chrono::seconds balance_timeout{15};

// The answer as it comes; the two spellings of the withdrawable amount are told apart here and
// joined into one field after the read.
struct BalanceAnswer {
  std::string currency;
  std::optional<double> current;
  std::optional<double> for_withdraw;
  std::optional<double> forwithdraw;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"AccountBalanceResponse", {
        field<&BalanceAnswer::currency>("currency", defaulted),
        field<&BalanceAnswer::current>("current", optional),
        field<&BalanceAnswer::for_withdraw>("for_withdraw", optional),
        field<&BalanceAnswer::forwithdraw>("forwithdraw", optional),
    }};
    return table;
  }
};

// Three outcomes: the profile does not load, it loads but holds no token, or the token is moved
// out of it. The two failures have texts of their own, so the user can tell a broken file from a
// missing token.
std::expected<std::string, std::string> load_wb_token_of(const std::string& profile_path) {
  auto profile = market::load_profile({profile_path, false});
  if (!profile) return std::unexpected("Ошибка загрузки профиля: " + market::display_text(profile.error()));
  auto token = market::find_wb_token(*profile);
  if (!token) return std::unexpected(std::string("Токен Wildberries не найден"));
  return std::move(*token);
}

std::expected<AccountBalanceResponse, std::string> read_success_body(const market::HttpResponse& response) {
  auto body = response.text();
  if (!body) return std::unexpected("Ошибка чтения ответа: " + market::display_text(body.error()));
  // Printed before the parse, so that a body the reader refuses can still be seen whole on the
  // console; the failure text carries 300 bytes of it at most.
  console::err_line("[Balance] Raw API response: " + *body);
  auto balance = read_account_balance(*body);
  if (!balance) {
    return std::unexpected("Ошибка разбора ответа: " + balance.error().text() + " | body: " +
                           text::truncate_to_bytes(*body, 300));
  }
  // An amount not known is printed as "null", so that the console keeps it apart from a real 0.
  const auto shown = [](const std::optional<double>& amount) { return amount ? fmt::format("{}", *amount) : "null"; };
  console::err_line(
      fmt::format("[Balance] Parsed: current={}, for_withdraw={}", shown(balance->current), shown(balance->for_withdraw)));
  return std::move(*balance);
}

// The doubled braces are fmt's escape for a single one: 12 seconds give {"seconds":12}.
std::string wait_notice(std::int64_t seconds) { return fmt::format(R"({{"seconds":{}}})", seconds); }

// The one text for all the ways a load ends without a balance on account of the limit: no room
// within the longest wait, a wait ended by the stop, or a 429 with nothing remembered.
BalanceRequests::Answer refused_within_limit() { return std::unexpected(std::string(balance_rate_limited_text)); }

// Waits for the bucket's room, when it comes within the longest wait, telling the page the seconds
// to go; the slot, or none when the room comes later or the stop came first.
std::optional<const market::EndpointLimit*> wait_for_room(const market::EndpointLimits& limits, const BalanceWait& wait) {
  const auto later = limits.take_slot_within(market::HttpMethod::get, balance_path, longest_balance_wait);
  if (!later) return std::nullopt;
  // Rounded up, so that the page does not count down to zero before the pause is over: 12.3
  // seconds are told as 13. The pause itself uses the exact wait.
  wait.waiting(std::chrono::ceil<std::chrono::seconds>(later->wait).count());
  if (time::active_clock().pause(later->wait, wait.stop) == time::PauseEnd::cancelled) return std::nullopt;
  return later->limit;
}

// The endpoint's bucket is the process's one: a request it has no room for is not sent (the
// marketplace would count its refusal against the seller). With a remembered balance the command
// answers that at once; without, it waits for the room. The slot, or the answer in its place.
std::expected<const market::EndpointLimit*, BalanceRequests::Answer> take_balance_slot(
    const market::EndpointLimits& limits, const std::string& asker, const BalanceWait& wait) {
  // A longest wait of zero takes a slot only when there is room now, so that a remembered balance
  // is preferred to any waiting.
  const auto free = limits.take_slot_within(market::HttpMethod::get, balance_path, std::chrono::nanoseconds{0});
  if (free) return free->limit;
  if (auto kept = balance_requests().remembered(asker)) return std::unexpected(BalanceRequests::Answer(std::move(*kept)));
  if (auto later = wait_for_room(limits, wait)) return *later;
  return std::unexpected(refused_within_limit());
}

// The wait a refusal names: "X-Ratelimit-Retry", else "Retry-After", in whole seconds.
std::optional<std::chrono::seconds> named_retry_wait(const market::HttpResponse& response) {
  for (const std::string_view name : {"X-Ratelimit-Retry", "Retry-After"}) {
    const auto value = response.header(name);
    if (!value) continue;
    std::uint32_t seconds = 0;
    const char* end = value->data() + value->size();
    const auto read = std::from_chars(value->data(), end, seconds);
    if (read.ec == std::errc{} && read.ptr == end && !value->empty()) return std::chrono::seconds{seconds};
  }
  return std::nullopt;
}

// What both sendings of one load have in common. It holds references to locals of ask_balance and
// must not outlive that call.
struct BalanceExchange {
  market::CurlTransport& transport;
  const market::HttpRequest& request;
  const market::EndpointLimits& limits;
};

std::expected<market::HttpResponse, std::string> send_in_slot(const BalanceExchange& exchange,
                                                              const market::EndpointLimit* slot) {
  auto response = exchange.transport.perform(exchange.request);
  // Told before the response is checked, so that the bucket hears of the end of a failed exchange
  // as well as of an answered one.
  exchange.limits.answered(slot);
  if (!response) return std::unexpected("Ошибка запроса баланса: " + response.error().text);
  return std::move(*response);
}

// Sorts the final response: 429 first, then 2xx, then everything else as an API failure. Only a
// body that parsed is remembered, so a malformed 2xx answer leaves the earlier balance in place.
BalanceRequests::Answer read_answer(const market::HttpResponse& response, const std::string& asker) {
  if (response.status == 429) {
    if (auto kept = balance_requests().remembered(asker)) return std::move(*kept);
    return refused_within_limit();
  }
  if (response.status >= 200 && response.status <= 299) {
    auto balance = read_success_body(response);
    if (balance) balance_requests().remember(asker, *balance);
    return balance;
  }
  // The body's own message, never its JSON; the whole body stays on the console.
  const std::string body = response.text().value_or(std::string());
  console::err_line(fmt::format("[Balance] HTTP {}: {}", response.status, body));
  const std::string failure = "Ошибка API (" + market::status_text(response.status) + ")";
  const auto message = market::answer_own_message(response.status, body);
  return std::unexpected(message ? failure + ": " + text::truncate_to_bytes(*message, 200) : failure);
}

// Runs as the fetch inside BalanceRequests::share. Host, client and request are made ready before
// the slot is taken, so a failure in any of them uses up none of the endpoint's room. At most two
// requests go out: the second only after a 429 with no remembered balance, and a 429 to that one
// ends in the refusal text through read_answer.
BalanceRequests::Answer ask_balance(const std::string& token, const std::string& asker, const BalanceWait& wait) {
  const std::string host = market::host_address(market::HostRole::finance);
  if (auto allowed = market::check_base_url(host); !allowed) return std::unexpected("HTTP client error: " + allowed.error());
  auto transport = market::CurlTransport::create({.user_agent = "", .timeout = balance_timeout});
  if (!transport) return std::unexpected("HTTP client error: " + transport.error());
  const market::HttpRequest request{.method = market::HttpMethod::get,
                                    .url = host + std::string(balance_path),
                                    .headers = {{"Authorization", token}},
                                    .body = std::nullopt};
  const market::EndpointLimits limits{market::published_limits(market::HostRole::finance)};
  const BalanceExchange exchange{**transport, request, limits};
  auto slot = take_balance_slot(limits, asker, wait);
  // Handed on as it is: this may be the remembered balance as well as the refusal text.
  if (!slot) return std::move(slot.error());
  auto response = send_in_slot(exchange, *slot);
  if (!response) return std::unexpected(std::move(response.error()));
  if (response->status == 429 && !balance_requests().remembered(asker)) {
    // The marketplace counts the token's requests whoever sent them (this application before a
    // restart, another device), which the bucket cannot know: its refusal names the wait, which a
    // load with no figure to show waits once, within the longest wait, and asks again.
    if (auto named = named_retry_wait(*response)) limits.refused(*slot, *named);
    const auto later = wait_for_room(limits, wait);
    if (!later) return refused_within_limit();
    response = send_in_slot(exchange, *later);
    if (!response) return std::unexpected(std::move(response.error()));
  }
  return read_answer(*response, asker);
}

}  // namespace

std::expected<AccountBalanceResponse, json::ReadError> read_account_balance(std::string_view body) {
  auto answer = json::read<BalanceAnswer>(body, json::Use::answer_text);
  if (!answer) return std::unexpected(answer.error());
  // The reader sees two different keys and accepts both, so the clash has to be caught here;
  // otherwise the fallback below would silently prefer one amount to the other.
  if (answer->for_withdraw && answer->forwithdraw) {
    return std::unexpected(json::ReadError{"duplicate field `for_withdraw`", std::nullopt});
  }
  // With one spelling given that one is taken; with neither, the result is the empty optional of
  // the second, which stays not known.
  return AccountBalanceResponse{std::move(answer->currency), answer->current,
                                answer->for_withdraw ? answer->for_withdraw : answer->forwithdraw};
}

// Only the load that runs the fetch uses its `wait`. One that joins a request in flight has its
// `waiting` never called, and its `stop` does not cut short its own waiting for the shared answer.
std::expected<AccountBalanceResponse, std::string> account_balance_for_profile(const std::string& profile_path,
                                                                               const BalanceWait& wait) {
  auto token = load_wb_token_of(profile_path);
  if (!token) return std::unexpected(token.error());
  const std::string asker = balance_asker(profile_path, *token);
  // The lambda may capture locals by reference because share either calls it on this thread before
  // returning or does not call it at all.
  return balance_requests().share(asker, [&] { return ask_balance(*token, asker, wait); });
}

std::expected<AccountBalanceResponse, std::string> get_account_balance(app::AppState& state,
                                                                       const webview::AppHandle& app) {
  // The event is a courtesy to the page: the result of the emit is dropped and the wait goes on.
  // Both members refer to the caller's objects, which must live until the request returns.
  const BalanceWait wait{
      .waiting = [&app](std::int64_t seconds) { (void)app::emit_event(app, balance_wait_event, wait_notice(seconds)); },
      .stop = *state.app_stop};
  return account_balance_for_profile(vault::profile_file_path_string(), wait);
}

}  // namespace quillon::analytics
