/*
 * Writes and reads the audit log of reviews with parameterised statements. Listing is paged per
 * seller, while audit_has_action looks across sellers and reduces its answer to a bool, storage
 * errors included.
 */
#include "app/responses/store/audit_store.h"

#include <string>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "core/sqlite/record_row.h"

namespace quillon::responses {

std::expected<std::int64_t, sqlite::Error> insert_response_audit(db::Database& database, const ResponseAuditRow& row) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // The values are bound by position, so their order must follow the column list.
    return connection.execute(
        "INSERT INTO response_audit (review_id, rule_id, template_id, action, final_text, actor, seller_id, "
        "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {row.review_id, row.rule_id, row.template_id, row.action, row.final_text, row.actor, row.seller_id,
         row.created_at});
  });
}

std::expected<std::vector<ResponseAuditRow>, sqlite::Error> list_response_audit_entries(db::Database& database,
                                                                                        std::int64_t seller_id,
                                                                                        std::int64_t limit,
                                                                                        std::int64_t offset) {
  // The id settles ties in `created_at`; without it, rows of equal time could repeat or go missing
  // between pages.
  static const std::string sql = fmt::format(
      "SELECT {} FROM response_audit WHERE seller_id = ?1 ORDER BY created_at DESC, id DESC LIMIT ?2 OFFSET ?3",
      sqlite::column_list(ResponseAuditRow::json_table()));
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, limit, offset}, sqlite::read_record<ResponseAuditRow>);
  });
}

bool audit_has_action(db::Database& database, std::string_view review_id, std::span<const std::string_view> actions) {
  // The review id takes ?1, so the actions start at ?2: two actions give "?2,?3". Each number is
  // the size of `params` just after the push, which keeps text and values in step.
  std::string placeholders;
  std::vector<sqlite::Param> params{review_id};
  for (std::string_view action : actions) {
    params.emplace_back(action);
    placeholders += fmt::format("{}?{}", placeholders.empty() ? "" : ",", params.size());
  }
  // With no actions the list is "IN ()", which SQLite accepts and which matches nothing.
  const std::string sql =
      fmt::format("SELECT 1 FROM response_audit WHERE review_id = ?1 AND action IN ({}) LIMIT 1", placeholders);
  auto found = database.with_connection([&](sqlite::Connection& connection) -> std::expected<bool, sqlite::Error> {
    auto rows = connection.query_rows(sql, std::span<const sqlite::Param>(params), sqlite::first_column<std::int64_t>);
    if (!rows) return std::unexpected(rows.error());
    return !rows->empty();
  });
  return found.value_or(false);
}

}  // namespace quillon::responses
