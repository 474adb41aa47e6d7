/*
 * Joins simultaneous balance loads of one asker into a single fetch and keeps the last balance for
 * when a new one cannot be had. The first load registers a future under the asker's digest and
 * runs the fetch; later ones find the entry and block on its future. One mutex guards both the
 * entries and the remembered balance, but it is never held while a fetch runs or a load waits.
 */
#include "app/analytics/balance_requests.h"

#include "core/hash/sha256.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::analytics {

BalanceRequests::Answer BalanceRequests::share(const std::string& asker, const std::function<Answer()>& fetch) {
  const std::string digest = hash::sha256_hex(asker);
  std::promise<Answer> answered;
  std::shared_future<Answer> running;
  {
    const std::lock_guard lock(mutex_);
    if (auto found = in_flight_.find(digest); found != in_flight_.end()) {
      running = found->second.answer;
      ++found->second.sharing;
    } else {
      // Registered under the same lock as the search, so two loads cannot both find nothing and
      // both fetch.
      in_flight_.emplace(digest, InFlight{answered.get_future().share()});
    }
  }
  // Waits outside the lock. The copied shared_future keeps the result alive after the entry is
  // erased.
  if (running.valid()) return running.get();
  // The entry goes before the answer is delivered, so a load arriving once the waiters are
  // released starts a new fetch instead of joining a finished one.
  const auto settle = [&](auto&& deliver) {
    {
      const std::lock_guard lock(mutex_);
      in_flight_.erase(digest);
    }
    deliver();
  };
  try {
    // Must run unlocked: the fetch itself calls remembered and remember, which take this
    // non-recursive mutex. It must not call share for the same asker, as it would wait for itself.
    Answer answer = fetch();
    settle([&] { answered.set_value(answer); });
    return answer;
  } catch (...) {
    // The waiters get the failure too, and the next load asks afresh.
    settle([&] { answered.set_exception(std::current_exception()); });
    throw;
  }
}

// The load that runs the fetch is not counted: three loads together give 2.
std::size_t BalanceRequests::sharing(const std::string& asker) const {
  const std::string digest = hash::sha256_hex(asker);
  const std::lock_guard lock(mutex_);
  const auto found = in_flight_.find(digest);
  return found == in_flight_.end() ? 0 : found->second.sharing;
}

// There is one place for all askers, so remembering a balance for one drops that of another;
// remembered then finds a different digest and answers none.
void BalanceRequests::remember(const std::string& asker, const AccountBalanceResponse& balance) {
  Kept kept{balance, time::format_rfc3339_utc_z(time::active_clock().now().utc)};
  const std::lock_guard lock(mutex_);
  kept_.emplace(hash::sha256_hex(asker), std::move(kept));
}

std::optional<AccountBalanceResponse> BalanceRequests::remembered(const std::string& asker) const {
  const std::string digest = hash::sha256_hex(asker);
  const std::lock_guard lock(mutex_);
  if (!kept_ || kept_->first != digest) return std::nullopt;
  AccountBalanceResponse balance = kept_->second.balance;
  balance.fetched_at = kept_->second.fetched_at;
  return balance;
}

std::string balance_asker(const std::string& profile_path, const std::string& token) {
  // The line break keeps the parts apart: "a" with "bc" and "ab" with "c" would otherwise be the
  // same asker.
  return profile_path + '\n' + token;
}

BalanceRequests& balance_requests() {
  static BalanceRequests requests;
  return requests;
}

}  // namespace quillon::analytics
