/*
 * Keeps three kinds of reference record by the same routes: list_rows reads a whole table into
 * records, save_row gets an array of values with a matching pair of statements, and delete_row
 * gets a delete by id. Nothing is checked or held here between calls. The arrays are tied to the
 * SQL by position alone, so a column change has to reach the select, both save statements, the
 * count and the array together.
 */
#include "app/ledger/store/reference_store.h"

#include <array>
#include <string_view>

#include "app/ledger/store/row_saving.h"
#include "core/sqlite/record_row.h"

namespace quillon::ledger {
namespace {

// Row picks the record that read_record builds, so the select list has to suit that record. The
// statement takes no parameters.
template <class Row>
std::expected<std::vector<Row>, sqlite::Error> list_rows(db::Database& database, std::string_view sql) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return connection.query_rows(sql, {}, sqlite::read_record<Row>); });
}

// The insert and the update number the six values alike, and the count of 6 leaves ?7 for the id.
constexpr SaveStatements account_saving{
    "UPDATE dds_accounts SET name = ?1, account_num = ?2, bank_bic = ?3, acc_type = ?4, sort_order = ?5, "
    "is_active = ?6 WHERE id = ?7",
    "INSERT INTO dds_accounts (name, account_num, bank_bic, acc_type, sort_order, is_active) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
    6};

// Saving the category with id 12 binds its five values to ?1 to ?5 and 12 to ?6; without an id the
// same five go to the insert.
constexpr SaveStatements category_saving{
    "UPDATE dds_categories SET parent_id = ?1, name = ?2, flow_type = ?3, pnl_group = ?4, sort_order = ?5 "
    "WHERE id = ?6",
    "INSERT INTO dds_categories (parent_id, name, flow_type, pnl_group, sort_order) VALUES (?1, ?2, ?3, ?4, ?5)",
    5};

constexpr SaveStatements counterparty_saving{
    "UPDATE dds_counterparties SET name = ?1, inn = ?2, cp_type = ?3, default_category_id = ?4 WHERE id = ?5",
    "INSERT INTO dds_counterparties (name, inn, cp_type, default_category_id) VALUES (?1, ?2, ?3, ?4)",
    4};

}  // namespace

std::expected<std::vector<DdsAccountRow>, sqlite::Error> get_dds_accounts(db::Database& database) {
  return list_rows<DdsAccountRow>(database,
                                  "SELECT id, name, account_num, bank_bic, acc_type, sort_order, is_active "
                                  "FROM dds_accounts ORDER BY sort_order, name");
}

std::expected<std::int64_t, sqlite::Error> save_dds_account(db::Database& database, const DdsAccountRow& row) {
  // In the order of account_saving's placeholders; swapping two entries here would write each
  // value to the other's column.
  const std::array<sqlite::Param, 6> values{row.name,     row.account_num, row.bank_bic,
                                            row.acc_type, row.sort_order,  row.is_active};
  return save_row(database, row.id, account_saving, values);
}

std::expected<void, sqlite::Error> delete_dds_account(db::Database& database, std::int64_t id) {
  return delete_row(database, "DELETE FROM dds_accounts WHERE id = ?1", id);
}

std::expected<std::vector<DdsCategoryRow>, sqlite::Error> get_dds_categories(db::Database& database) {
  // Children do not directly follow their parent: top-level ids 3 and 5 (sort_order 1 and 2) and
  // id 8 under 3 come out as 3, 5, 8, as the parent keys are 0, 0 and 3.
  return list_rows<DdsCategoryRow>(database,
                                   "SELECT id, parent_id, name, flow_type, pnl_group, sort_order FROM dds_categories "
                                   "ORDER BY COALESCE(parent_id, 0), sort_order, name");
}

std::expected<std::int64_t, sqlite::Error> save_dds_category(db::Database& database, const DdsCategoryRow& row) {
  const std::array<sqlite::Param, 5> values{row.parent_id, row.name, row.flow_type, row.pnl_group, row.sort_order};
  return save_row(database, row.id, category_saving, values);
}

std::expected<void, sqlite::Error> delete_dds_category(db::Database& database, std::int64_t id) {
  return delete_row(database, "DELETE FROM dds_categories WHERE id = ?1", id);
}

std::expected<std::vector<DdsCounterpartyRow>, sqlite::Error> get_dds_counterparties(db::Database& database) {
  // The name is the only sort key, so counterparties sharing one have no fixed order between them.
  return list_rows<DdsCounterpartyRow>(
      database, "SELECT id, name, inn, cp_type, default_category_id FROM dds_counterparties ORDER BY name");
}

std::expected<std::int64_t, sqlite::Error> save_dds_counterparty(db::Database& database,
                                                                 const DdsCounterpartyRow& row) {
  const std::array<sqlite::Param, 4> values{row.name, row.inn, row.cp_type, row.default_category_id};
  return save_row(database, row.id, counterparty_saving, values);
}

std::expected<void, sqlite::Error> delete_dds_counterparty(db::Database& database, std::int64_t id) {
  return delete_row(database, "DELETE FROM dds_counterparties WHERE id = ?1", id);
}

}  // namespace quillon::ledger
