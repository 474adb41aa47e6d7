/*
 * Fits a recorded statistics array to the days a request names. A first pass over the campaigns
 * finds the latest day in the whole array, which fixes one shift for all of them. A second pass
 * moves the dated entries, drops those before the first requested day and has the totals rebuilt
 * from the days that remain. The order matters: the sums and ratios fit the answer only once the
 * lists are cut.
 */
#include "tests/fakes/fake_wb/advert_days.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "core/time/calendar_day.h"
#include "tests/fakes/fake_wb/request_match.h"

namespace quillon::fakes {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::sys_days;

// The day a "YYYY-MM-DD…" text begins with.
std::optional<sys_days> day_of(std::string_view text) {
  auto day = time::parse_day(text.substr(0, 10));
  return day ? std::optional(*day) : std::nullopt;
}

// The text with its first ten characters those of `day`.
std::string moved(const std::string& text, sys_days day) { return time::format_day(day) + text.substr(std::min<std::size_t>(10, text.size())); }

double rounded(double value) { return std::round(value * 100) / 100; }

// The campaign's totals summed over its days, its ratios from them.
void sum_again(Json& campaign) {
  static constexpr const char* additive[] = {"views", "clicks", "atbs", "orders", "shks", "canceled", "sum", "sum_price"};
  for (const char* field : additive) {
    if (!campaign.contains(field)) continue;
    double total = 0;
    for (const Json& day : campaign["days"]) total += day.value(field, 0.0);
    // An integer total stays an integer and another is rounded to two decimals, so the field keeps
    // the kind of number the fixture gave it.
    campaign[field] = campaign[field].is_number_integer() ? Json(static_cast<std::int64_t>(total)) : Json(rounded(total));
  }
  // Read back after the loop above, so the ratios agree with the new totals: 200 views, 5 clicks
  // and a sum of 30 give ctr 2.5 and cpc 6. A zero divisor gives 0.
  const double views = campaign.value("views", 0.0);
  const double clicks = campaign.value("clicks", 0.0);
  if (campaign.contains("ctr")) campaign["ctr"] = views > 0 ? rounded(clicks / views * 100) : 0.0;
  if (campaign.contains("cpc")) campaign["cpc"] = clicks > 0 ? rounded(campaign.value("sum", 0.0) / clicks) : 0.0;
  if (campaign.contains("cr")) campaign["cr"] = clicks > 0 ? rounded(campaign.value("orders", 0.0) / clicks * 100) : 0.0;
}

}  // namespace

std::expected<std::string, std::string> advert_days_answer(std::string_view body, std::string_view query) {
  Json campaigns = Json::parse(body, nullptr, false);
  if (campaigns.is_discarded() || !campaigns.is_array()) return std::unexpected(std::string{"fake_wb: the answer holds no array"});
  const auto begin = day_of(query_value(query, "beginDate").value_or(""));
  const auto end = day_of(query_value(query, "endDate").value_or(""));
  // Without both days the body goes back byte for byte, not parsed and dumped again.
  if (!begin || !end) return std::string(body);
  std::optional<sys_days> last;
  for (const Json& campaign : campaigns) {
    for (const Json& day : campaign.value("days", Json::array())) {
      const auto date = day_of(day.value("date", std::string{}));
      if (date && (!last || *date > *last)) last = date;
    }
  }
  if (!last) return campaigns.dump();
  // With a last day of 2024-05-12 and an endDate of 2024-06-02 the shift is 21 days: 2024-05-10
  // becomes 2024-05-31 and is dropped if beginDate is 2024-06-01.
  const auto shift = *end - *last;
  const auto kept_at = [&](const std::string& text) -> std::optional<sys_days> {
    const auto date = day_of(text);
    if (!date) return std::nullopt;
    const sys_days at = *date + shift;
    return at >= *begin ? std::optional(at) : std::nullopt;
  };
  Json answer = Json::array();
  for (Json campaign : campaigns) {
    for (const char* list : {"days", "boosterStats"}) {
      if (!campaign.contains(list)) continue;
      Json kept = Json::array();
      for (Json entry : campaign[list]) {
        const std::string date = entry.value("date", std::string{});
        const auto at = kept_at(date);
        // An entry without a readable date is dropped too.
        if (!at) continue;
        entry["date"] = moved(date, *at);
        kept.push_back(std::move(entry));
      }
      campaign[list] = std::move(kept);
    }
    // Tested after the cut; it also keeps sum_again from a campaign without a `days` list.
    if (campaign.value("days", Json::array()).empty()) continue;
    sum_again(campaign);
    answer.push_back(std::move(campaign));
  }
  return answer.dump();
}

}  // namespace quillon::fakes
