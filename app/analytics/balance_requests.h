#pragma once
// The process's balance requests, by asker (the profile file and the token it holds): at most one
// in flight for each, whose answer every load that asks meanwhile shares (the top bar at start and a
// token change ask together; the endpoint allows one request a minute), and the last balance the
// marketplace answered each, kept in memory under a digest so that another cabinet never sees it.

#include <cstddef>
#include <expected>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/analytics/store/normalized_metrics.h"

namespace quillon::analytics {

class BalanceRequests {
 public:
  using Answer = std::expected<AccountBalanceResponse, std::string>;

  // Runs `fetch` for `asker`, or, while a fetch of the same asker runs, waits for its answer and
  // answers that.
  Answer share(const std::string& asker, const std::function<Answer()>& fetch);

  // The loads waiting now for the answer of the request in flight for `asker`.
  std::size_t sharing(const std::string& asker) const;

  void remember(const std::string& asker, const AccountBalanceResponse& balance);
  // The remembered balance of `asker` with the time it was fetched, when there is one.
  std::optional<AccountBalanceResponse> remembered(const std::string& asker) const;

 private:
  struct Kept {
    AccountBalanceResponse balance;
    std::string fetched_at;
  };
  struct InFlight {
    std::shared_future<Answer> answer;
    std::size_t sharing = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, InFlight> in_flight_;  // by the asker's digest
  std::optional<std::pair<std::string, Kept>> kept_;             // the asker's digest and its balance
};

// Who asks: the profile file and its token.
std::string balance_asker(const std::string& profile_path, const std::string& token);

// The one of the process.
BalanceRequests& balance_requests();

}  // namespace quillon::analytics
