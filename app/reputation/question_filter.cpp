/*
 * Describes the question filter's three fields for JSON, all of them optional, in a table built on
 * the first call and shared afterwards.
 */
#include "app/reputation/question_filter.h"

#include "core/json/record.h"

namespace quillon::reputation {

const json::RecordTable& QuestionFilter::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"QuestionFilter", {
      field<&QuestionFilter::is_answered>("is_answered", optional),
      field<&QuestionFilter::limit>("limit", optional),
      field<&QuestionFilter::offset>("offset", optional),
  }};
  return table;
}

}  // namespace quillon::reputation
