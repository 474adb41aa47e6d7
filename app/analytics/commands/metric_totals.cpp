/*
 * Seeds a map with zero for each requested metric, then adds the sums that sum_metrics returns,
 * either in one pass without a product or in one pass per distinct product. The first failing pass
 * ends the whole read, so a partly filled map is never answered.
 */
#include "app/analytics/commands/metric_totals.h"

#include <optional>
#include <set>

#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::analytics {

std::expected<std::map<std::string, double>, std::string> get_metric_totals(std::string date_from, std::string date_to,
                                                                            std::vector<std::int64_t> product_ids,
                                                                            std::vector<std::string> metrics,
                                                                            app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) -> std::expected<std::map<std::string, double>, sqlite::Error> {
        std::map<std::string, double> totals;
        // The seeded keys are also the filter: add only looks metrics up and never inserts, so a
        // sum nobody asked for is dropped, and a metric listed twice still has one key.
        for (const std::string& metric : metrics) totals[metric] = 0;
        const auto add = [&](std::optional<std::int64_t> product) -> std::expected<void, sqlite::Error> {
          auto sums = sum_metrics(connection, date_from, date_to, product);
          if (!sums) return std::unexpected(sums.error());
          for (const MetricSums& sum : *sums) {
            if (const auto found = totals.find(sum.metric); found != totals.end()) found->second += sum.sums.total;
          }
          return {};
        };
        // With no products the loop below has nothing to visit, so the pass over every row is not
        // followed by a second one.
        if (product_ids.empty()) {
          if (auto added = add(std::nullopt); !added) return std::unexpected(added.error());
        }
        // A product named twice counts once.
        for (std::int64_t product : std::set<std::int64_t>(product_ids.begin(), product_ids.end())) {
          if (auto added = add(product); !added) return std::unexpected(added.error());
        }
        return totals;
      }));
}

}  // namespace quillon::analytics
