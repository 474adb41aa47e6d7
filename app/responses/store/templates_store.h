#pragma once
// The storage operations of `response_template_groups` and `response_templates`. Each takes the
// `Database` lock for its own run (the group deletion for its whole transaction) and returns its
// result or the database error unchanged; a stored value that does not fit its field fails the whole
// list. The callers stamp the times they store, except `record_template_use`, which takes the active
// clock's. No foreign key ties the tables: ids of deleted groups stay where they were written.

#include <cstdint>
#include <expected>
#include <vector>

#include "app/db/database.h"
#include "app/responses/store/records.h"
#include "core/sqlite/error.h"

namespace quillon::responses {

// By `id`.
std::expected<std::vector<ResponseTemplateGroupRow>, sqlite::Error> list_response_template_groups(
    db::Database& database, std::int64_t seller_id);

// `id` 0 inserts name, description, seller and `created_at` and answers the new id; any other id
// updates the name and the description only and answers that id, also when no row has it. A second
// group of one name for a seller fails with the unique key's error.
std::expected<std::int64_t, sqlite::Error> upsert_response_template_group(db::Database& database,
                                                                          const ResponseTemplateGroupRow& group);

// The group's templates, then the group, in one deferred transaction; answers the groups deleted
// (0 or 1; templates naming the id go even without a group row). Rules naming the group keep it.
std::expected<std::int64_t, sqlite::Error> remove_response_template_group(db::Database& database, std::int64_t id);

// Disabled ones included, by `group_id` and then `id`.
std::expected<std::vector<ResponseTemplateRow>, sqlite::Error> list_response_templates(db::Database& database,
                                                                                       std::int64_t seller_id);

// The group's enabled templates, by `id`.
std::expected<std::vector<ResponseTemplateRow>, sqlite::Error> list_enabled_templates_of_group(db::Database& database,
                                                                                               std::int64_t seller_id,
                                                                                               std::int64_t group_id);

// `id` 0 inserts every column but `id` and answers the new id; any other id updates `group_id`,
// `text` and `enabled` only (the use count survives an edit) and answers that id.
std::expected<std::int64_t, sqlite::Error> upsert_response_template(db::Database& database,
                                                                    const ResponseTemplateRow& template_row);

std::expected<std::int64_t, sqlite::Error> remove_response_template(db::Database& database, std::int64_t id);

// One more sent answer from the template, `last_used_at` now; answers the rows changed.
std::expected<std::int64_t, sqlite::Error> record_template_use(db::Database& database, std::int64_t template_id);

}  // namespace quillon::responses
