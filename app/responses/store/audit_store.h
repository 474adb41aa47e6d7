#pragma once
// The storage operations of `response_audit`, the append-only log of what happened to each review.
// Each is one statement under the `Database` lock and returns its result or the database error
// unchanged. Rows are only inserted.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/responses/store/records.h"
#include "core/sqlite/error.h"

namespace quillon::responses {

// Every column but `id`; answers the rows inserted.
std::expected<std::int64_t, sqlite::Error> insert_response_audit(db::Database& database, const ResponseAuditRow& row);

// Newest `created_at` first, then highest `id`; SQLite's LIMIT and OFFSET rules (a negative limit
// lists every remaining row, a negative offset counts as 0).
std::expected<std::vector<ResponseAuditRow>, sqlite::Error> list_response_audit_entries(db::Database& database,
                                                                                        std::int64_t seller_id,
                                                                                        std::int64_t limit,
                                                                                        std::int64_t offset);

// Whether the review has an audit row of one of `actions`, of any seller. A storage error counts as
// none, so that the review is treated as not yet decided.
bool audit_has_action(db::Database& database, std::string_view review_id, std::span<const std::string_view> actions);

}  // namespace quillon::responses
