/*
 * Maps the two JSON keys to the option fields; the table is a function-local static, built on the
 * first call and handed out by reference from then on.
 */
#include "app/sync/range/options.h"

#include "core/json/record.h"

namespace quillon::sync {

const json::RecordTable& SyncRangeOptions::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SyncRangeOptions",
                                       {
                                           field<&SyncRangeOptions::load_compliance>("load_compliance", defaulted),
                                           field<&SyncRangeOptions::load_reputation>("load_reputation", defaulted),
                                       }};
  return table;
}

}  // namespace quillon::sync
