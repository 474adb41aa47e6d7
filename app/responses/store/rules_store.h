#pragma once
// The storage operations of `response_rules`. Each takes the `Database` lock for its own run (the
// reorder for its whole transaction) and returns its result or the database error unchanged; a
// stored value that does not fit its field fails the whole list. The callers stamp every time they
// store, except the reorder's `updated_at`, taken from the active clock.

#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "app/db/database.h"
#include "app/responses/store/records.h"
#include "core/sqlite/error.h"

namespace quillon::responses {

// The seller's rules, disabled ones included, by `priority` and then `id`, so that the evaluation
// of rules of equal priority is the same every time.
std::expected<std::vector<ResponseRuleRow>, sqlite::Error> list_response_rules(db::Database& database,
                                                                               std::int64_t seller_id);

// `id` 0 inserts every column but `id` and answers the new id; any other id updates every column but
// `id` and `created_at` and answers that id, also when no row has it.
std::expected<std::int64_t, sqlite::Error> upsert_response_rule(db::Database& database, const ResponseRuleRow& rule);

// The rows deleted (0 or 1).
std::expected<std::int64_t, sqlite::Error> remove_response_rule(db::Database& database, std::int64_t id);

// (id, priority) pairs applied in list order in one deferred transaction with one stamp for every
// `updated_at`; all or nothing. Answers the rows changed (unknown ids add 0).
std::expected<std::int64_t, sqlite::Error> set_response_rule_priorities(
    db::Database& database, std::span<const std::pair<std::int64_t, std::int32_t>> priorities);

}  // namespace quillon::responses
