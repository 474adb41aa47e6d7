#include "app/analytics/account_balance.h"

#include <chrono>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/console.h"
#include "core/hash/sha256.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/truncate.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"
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
constexpr std::string_view rate_limited = "Лимит запросов (1 в минуту). Попробуйте позже.";

// The answer as it comes; the two spellings of the withdrawable amount are told apart here and
// joined into one field after the read.
struct BalanceAnswer {
  std::string currency;
  double current = 0;
  std::optional<double> for_withdraw;
  std::optional<double> forwithdraw;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"AccountBalanceResponse", {
        field<&BalanceAnswer::currency>("currency", defaulted),
        field<&BalanceAnswer::current>("current", defaulted),
        field<&BalanceAnswer::for_withdraw>("for_withdraw", optional),
        field<&BalanceAnswer::forwithdraw>("forwithdraw", optional),
    }};
    return table;
  }
};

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
  console::err_line("[Balance] Raw API response: " + *body);
  auto balance = read_account_balance(*body);
  if (!balance) {
    return std::unexpected("Ошибка разбора ответа: " + balance.error().text() + " | body: " +
                           text::truncate_to_bytes(*body, 300));
  }
  console::err_line(fmt::format("[Balance] Parsed: current={}, for_withdraw={}", balance->current,
                                balance->for_withdraw));
  return std::move(*balance);
}

// The last balance the marketplace answered, for the profile and token that asked: while the
// endpoint's limit has no room, the seller still sees that figure and its time instead of a
// refusal. Kept in memory only, under a digest of both, so that another cabinet never sees it.
class LastBalance {
 public:
  void remember(const std::string& asker, const AccountBalanceResponse& balance) {
    const std::lock_guard lock(mutex_);
    kept_ = Kept{hash::sha256_hex(asker), balance, time::format_rfc3339_utc_z(time::active_clock().now().utc)};
  }

  // The remembered balance with its time, or the limit's refusal when none was fetched for `asker`.
  std::expected<AccountBalanceResponse, std::string> answer_within_limit(const std::string& asker) const {
    const std::lock_guard lock(mutex_);
    if (!kept_ || kept_->asker_digest != hash::sha256_hex(asker)) return std::unexpected(std::string(rate_limited));
    AccountBalanceResponse balance = kept_->balance;
    balance.fetched_at = kept_->fetched_at;
    return balance;
  }

 private:
  struct Kept {
    std::string asker_digest;
    AccountBalanceResponse balance;
    std::string fetched_at;
  };
  mutable std::mutex mutex_;
  std::optional<Kept> kept_;
};

LastBalance& last_balance() {
  static LastBalance last;
  return last;
}

}  // namespace

std::expected<AccountBalanceResponse, json::ReadError> read_account_balance(std::string_view body) {
  auto answer = json::read<BalanceAnswer>(body, json::Use::answer_text);
  if (!answer) return std::unexpected(answer.error());
  if (answer->for_withdraw && answer->forwithdraw) {
    return std::unexpected(json::ReadError{"duplicate field `for_withdraw`", std::nullopt});
  }
  return AccountBalanceResponse{std::move(answer->currency), answer->current,
                                answer->for_withdraw.value_or(answer->forwithdraw.value_or(0.0))};
}

std::expected<AccountBalanceResponse, std::string> account_balance_for_profile(const std::string& profile_path) {
  auto token = load_wb_token_of(profile_path);
  if (!token) return std::unexpected(token.error());
  const std::string host = market::host_address(market::HostRole::finance);
  if (auto allowed = market::check_base_url(host); !allowed) return std::unexpected("HTTP client error: " + allowed.error());
  auto transport = market::CurlTransport::create({.user_agent = "", .timeout = balance_timeout});
  if (!transport) return std::unexpected("HTTP client error: " + transport.error());
  market::HttpRequest request{.method = market::HttpMethod::get,
                              .url = host + std::string(balance_path),
                              .headers = {{"Authorization", *token}},
                              .body = std::nullopt};
  // The endpoint's bucket is the process's one: a request it has no room for is not sent (the
  // marketplace would count its refusal against the seller), and the command answers at once.
  const market::EndpointLimits limits{market::published_limits(market::HostRole::finance)};
  const auto slot = limits.take_free_slot(market::HttpMethod::get, balance_path);
  const std::string asker = profile_path + '\n' + *token;
  if (!slot) return last_balance().answer_within_limit(asker);
  auto response = (*transport)->perform(request);
  limits.answered(*slot);
  if (!response) return std::unexpected("Ошибка запроса баланса: " + response.error().text);
  if (response->status == 429) return last_balance().answer_within_limit(asker);
  if (response->status >= 200 && response->status <= 299) {
    auto balance = read_success_body(*response);
    if (balance) last_balance().remember(asker, *balance);
    return balance;
  }
  const std::string body = response->text().value_or(std::string());
  return std::unexpected("Ошибка API (" + market::status_text(response->status) +
                         "): " + text::truncate_to_bytes(body, 200));
}

std::expected<AccountBalanceResponse, std::string> get_account_balance() {
  return account_balance_for_profile(vault::profile_file_path_string());
}

}  // namespace quillon::analytics
