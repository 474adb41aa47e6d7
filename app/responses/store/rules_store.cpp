/*
 * Reads, saves, deletes and reorders the rows of response_rules, each operation within one run of
 * with_connection. Reading and saving both rest on the field table of ResponseRuleRow: it supplies
 * the SELECT list and the 19 bound values, while the column names in the two save statements are
 * written by hand and must follow its order. The reorder sets priority and updated_at alone, so it
 * leaves the other columns of a rule as they are.
 */
#include "app/responses/store/rules_store.h"

#include <string>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/responses/store/upsert_by_id.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::responses {

std::expected<std::vector<ResponseRuleRow>, sqlite::Error> list_response_rules(db::Database& database,
                                                                               std::int64_t seller_id) {
  // Formatted once, on the first call. The column list and read_record use the same field table,
  // so the columns arrive in the order in which the fields are read.
  static const std::string sql =
      fmt::format("SELECT {} FROM response_rules WHERE seller_id = ?1 ORDER BY priority ASC, id ASC",
                  sqlite::column_list(ResponseRuleRow::json_table()));
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id}, sqlite::read_record<ResponseRuleRow>);
  });
}

std::expected<std::int64_t, sqlite::Error> upsert_response_rule(db::Database& database, const ResponseRuleRow& rule) {
  // The parameters are the record's 19 fields in column order: ?1 is the id, ?18 `created_at`.
  static constexpr std::string_view update =
      "UPDATE response_rules SET name = ?2, priority = ?3, enabled = ?4, rating_min = ?5, rating_max = ?6, "
      "has_text = ?7, has_photo = ?8, matching_size = ?9, order_status = ?10, bable_keywords_json = ?11, "
      "text_regex = ?12, nm_id_filter_json = ?13, subject_filter_json = ?14, action = ?15, template_group_id = ?16, "
      "seller_id = ?17, updated_at = ?19 WHERE id = ?1";
  static constexpr std::string_view insert =
      "INSERT INTO response_rules (name, priority, enabled, rating_min, rating_max, has_text, has_photo, "
      "matching_size, order_status, bable_keywords_json, text_regex, nm_id_filter_json, subject_filter_json, action, "
      "template_group_id, seller_id, created_at, updated_at) "
      "VALUES (?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)";
  const auto values = sqlite::record_params(rule);
  // One span serves both statements although the insert skips ?1 and the update skips ?18: SQLite
  // counts parameters up to the highest number used, which is 19 in both, and a number that is not
  // mentioned has no effect. The span points into `values`, which must therefore live until the
  // call returns.
  const std::span<const sqlite::Param> params(values);
  return upsert_by_id(database, rule.id, update, params, insert, params);
}

std::expected<std::int64_t, sqlite::Error> remove_response_rule(db::Database& database, std::int64_t id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.execute("DELETE FROM response_rules WHERE id = ?1", {id});
  });
}

std::expected<std::int64_t, sqlite::Error> set_response_rule_priorities(
    db::Database& database, std::span<const std::pair<std::int64_t, std::int32_t>> priorities) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    const std::string now = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
    std::int64_t changed = 0;
    // An id listed twice is updated twice: (4, 1) followed by (4, 2) leaves priority 2 and adds 2
    // to the answer. An empty list commits nothing but the empty transaction and answers 0.
    for (const auto& [id, priority] : priorities) {
      auto updated = connection.execute("UPDATE response_rules SET priority = ?2, updated_at = ?3 WHERE id = ?1",
                                        {id, priority, now});
      // Returning before the commit is what drops the priorities already set for earlier pairs.
      if (!updated) return std::unexpected(updated.error());
      changed += *updated;
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return changed;
  });
}

}  // namespace quillon::responses
