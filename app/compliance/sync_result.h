#pragma once
// What one compliance run returns and the command answers: per data set the records downloaded and
// the rows its upsert counted, the notifications actually stored, every warning met in order, and
// the run's duration. Keys are the field names, in declaration order; the failed requests are not
// answered.

#include <cstdint>
#include <string>
#include <vector>

#include "app/sync_contract/left_out.h"
#include "core/json/fwd.h"
#include "market/errors/marketplace_error.h"

namespace quillon::compliance {

struct EndpointSyncStats {
  std::string endpoint;  // the table written
  std::uint64_t fetched = 0;
  std::uint64_t inserted = 0;  // 0 when the upsert failed

  bool operator==(const EndpointSyncStats&) const = default;
  static const json::RecordTable& json_table();
};

struct ComplianceSyncResult {
  std::vector<EndpointSyncStats> fetched;  // the data sets whose download succeeded, in step order
  std::uint64_t notifications_created = 0;
  std::uint64_t notifications_critical_created = 0;
  std::vector<std::string> warnings;
  std::uint64_t elapsed_ms = 0;
  // One per download that failed after the client's tries, in step order: the marketplace's error,
  // or Other with the text of a paged download.
  std::vector<market::MarketplaceError> failed_requests;
  // The records left out: by the answers, for not reading, and by the store steps, for want of their
  // key or day (not answered: the command names them in `warnings`, the interval run in its own
  // lines).
  app::LeftOutRecords left_out;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::compliance
