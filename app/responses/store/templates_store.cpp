/*
 * Stores answer templates and the groups they belong to. The lists read whole records through the
 * field tables, whereas the saves spell out their columns, because an update may change fewer of
 * them than an insert fills. Usage figures have their own path: record_template_use advances them,
 * and editing a template leaves them untouched. Removing a group takes its templates with it;
 * removing a template leaves its group in place, even when that was the last one.
 */
#include "app/responses/store/templates_store.h"

#include <string>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/responses/store/upsert_by_id.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::responses {
namespace {

// Shared by both template queries, so that their columns keep the order in which read_record reads
// ResponseTemplateRow.
const std::string& template_columns() {
  static const std::string columns = sqlite::column_list(ResponseTemplateRow::json_table());
  return columns;
}

}  // namespace

std::expected<std::vector<ResponseTemplateGroupRow>, sqlite::Error> list_response_template_groups(
    db::Database& database, std::int64_t seller_id) {
  static const std::string sql = fmt::format("SELECT {} FROM response_template_groups WHERE seller_id = ?1 ORDER BY id ASC",
                                             sqlite::column_list(ResponseTemplateGroupRow::json_table()));
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id}, sqlite::read_record<ResponseTemplateGroupRow>);
  });
}

// An update changes the name and description alone; `seller_id` and `created_at` of the given
// record count just for an insert, so a group cannot be moved to another seller this way.
std::expected<std::int64_t, sqlite::Error> upsert_response_template_group(db::Database& database,
                                                                          const ResponseTemplateGroupRow& group) {
  // The two statements number their parameters separately: ?1 is the id in the update but the name
  // in the insert. A change to one list must not be carried over to the other unadjusted.
  return upsert_by_id(database, group.id, "UPDATE response_template_groups SET name = ?2, description = ?3 WHERE id = ?1",
                      {group.id, group.name, group.description},
                      "INSERT INTO response_template_groups (name, description, seller_id, created_at) "
                      "VALUES (?1, ?2, ?3, ?4)",
                      {group.name, group.description, group.seller_id, group.created_at});
}

std::expected<std::int64_t, sqlite::Error> remove_response_template_group(db::Database& database, std::int64_t id) {
  // Both deletes share one transaction, so a failure of the second cannot leave a group that has
  // lost its templates.
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto templates = connection.execute("DELETE FROM response_templates WHERE group_id = ?1", {id}); !templates) {
      return std::unexpected(templates.error());
    }
    auto groups = connection.execute("DELETE FROM response_template_groups WHERE id = ?1", {id});
    if (!groups) return std::unexpected(groups.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    // Counts the group alone: removing a group with 5 templates answers 1. An unknown id answers
    // 0, though templates that still carried it as `group_id` are deleted as well.
    return *groups;
  });
}

std::expected<std::vector<ResponseTemplateRow>, sqlite::Error> list_response_templates(db::Database& database,
                                                                                       std::int64_t seller_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM response_templates WHERE seller_id = ?1 ORDER BY group_id ASC, id ASC", template_columns());
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id}, sqlite::read_record<ResponseTemplateRow>);
  });
}

// Both the seller and the group must match, so a group id of another seller does not bring in that
// seller's templates. An unknown group, or one whose templates are all disabled, gives an empty
// list and no error. The order by id keeps the positions in the list the same between calls while
// the rows are unchanged.
std::expected<std::vector<ResponseTemplateRow>, sqlite::Error> list_enabled_templates_of_group(db::Database& database,
                                                                                               std::int64_t seller_id,
                                                                                               std::int64_t group_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM response_templates WHERE seller_id = ?1 AND group_id = ?2 AND enabled = 1 ORDER BY id ASC",
      template_columns());
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, group_id}, sqlite::read_record<ResponseTemplateRow>);
  });
}

std::expected<std::int64_t, sqlite::Error> upsert_response_template(db::Database& database,
                                                                    const ResponseTemplateRow& template_row) {
  const ResponseTemplateRow& row = template_row;
  // The update leaves out `use_count` and `last_used_at`, so that saving a template read some time
  // ago does not undo uses recorded since. `seller_id` and `created_at` are left out too; the
  // insert stores all four as given.
  return upsert_by_id(database, row.id, "UPDATE response_templates SET group_id = ?2, text = ?3, enabled = ?4 WHERE id = ?1",
                      {row.id, row.group_id, row.text, row.enabled},
                      "INSERT INTO response_templates (group_id, text, enabled, use_count, last_used_at, seller_id, "
                      "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                      {row.group_id, row.text, row.enabled, row.use_count, row.last_used_at, row.seller_id,
                       row.created_at});
}

std::expected<std::int64_t, sqlite::Error> remove_response_template(db::Database& database, std::int64_t id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.execute("DELETE FROM response_templates WHERE id = ?1", {id});
  });
}

// The answer is the number of rows changed, not the new count: 1 for a stored template, 0 when it
// has been removed in the meantime.
std::expected<std::int64_t, sqlite::Error> record_template_use(db::Database& database, std::int64_t template_id) {
  // Taken before the lock is asked for, so a wait for the database does not move the time of use.
  const std::string now = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
  return database.with_connection([&](sqlite::Connection& connection) {
    // The addition is done inside the statement on the stored value, so no earlier read can be out
    // of date and no explicit transaction is needed.
    return connection.execute(
        "UPDATE response_templates SET use_count = use_count + 1, last_used_at = ?2 WHERE id = ?1", {template_id, now});
  });
}

}  // namespace quillon::responses
