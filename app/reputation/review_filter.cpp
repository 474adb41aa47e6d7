#include "app/reputation/review_filter.h"

#include "core/json/record.h"

namespace quillon::reputation {

const json::RecordTable& ReviewFilter::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ReviewFilter", {
      field<&ReviewFilter::date_from>("date_from", optional),
      field<&ReviewFilter::date_to>("date_to", optional),
      field<&ReviewFilter::rating>("rating", optional),
      field<&ReviewFilter::is_answered>("is_answered", optional),
      field<&ReviewFilter::nm_id>("nm_id", optional),
      field<&ReviewFilter::search_text>("search_text", optional),
      field<&ReviewFilter::limit>("limit", optional),
      field<&ReviewFilter::offset>("offset", optional),
  }};
  return table;
}

}  // namespace quillon::reputation
