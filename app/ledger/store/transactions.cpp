#include "app/ledger/store/transactions.h"

#include <array>
#include <span>
#include <string_view>

#include "app/db/run_statement.h"
#include "app/ledger/store/row_saving.h"
#include "core/sqlite/record_json.h"
#include "core/sqlite/record_row.h"

namespace quillon::ledger {
namespace {

// The sixteen stored fields and the four names, in the field order of DdsTransactionRow.
constexpr std::string_view journal_select =
    "SELECT t.id, t.date, t.direction, t.amount, t.account_id, t.to_account_id, t.category_id, t.counterparty_id, "
    "COALESCE(t.description, ''), t.payment_status, t.expected_date, t.doc_number, t.comment, t.source, "
    "t.import_hash, t.created_at, a.name, a2.name, c.name, cp.name FROM dds_transactions t "
    "LEFT JOIN dds_accounts a ON a.id = t.account_id "
    "LEFT JOIN dds_accounts a2 ON a2.id = t.to_account_id "
    "LEFT JOIN dds_categories c ON c.id = t.category_id "
    "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id WHERE 1=1";

constexpr SaveStatements transaction_saving{
    "UPDATE dds_transactions SET date = ?1, direction = ?2, amount = ?3, account_id = ?4, to_account_id = ?5, "
    "category_id = ?6, counterparty_id = ?7, description = ?8, payment_status = ?9, expected_date = ?10, "
    "doc_number = ?11, comment = ?12 WHERE id = ?13",
    "INSERT INTO dds_transactions (date, direction, amount, account_id, to_account_id, category_id, "
    "counterparty_id, description, payment_status, expected_date, doc_number, comment, source, import_hash) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
    12};

// The filter's rows summed: the joins the conditions may need, none that could repeat a row.
constexpr std::string_view totals_select =
    "SELECT count(*), total(CASE WHEN t.direction = 'income' THEN t.amount END), "
    "total(CASE WHEN t.direction = 'expense' THEN t.amount END) FROM dds_transactions t "
    "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id WHERE 1=1";

// A journal statement: a select, then the filter's conditions as fixed fragments in a fixed order,
// each with its parameters, then what the statement's use adds.
class JournalQuery {
 public:
  JournalQuery(std::string_view select, const DdsTransactionFilter& filter) : sql_(select) {
    add(filter.date_from, " AND t.date >= ?");
    add(filter.date_to, " AND t.date <= ?");
    add(filter.direction, " AND t.direction = ?");
    add(filter.account_id, " AND t.account_id = ?");
    add(filter.category_id, " AND t.category_id = ?");
    add(filter.counterparty_id, " AND t.counterparty_id = ?");
    if (filter.search && !filter.search->empty()) {
      pattern_ = "%" + *filter.search + "%";
      sql_ += " AND (t.description LIKE ? OR cp.name LIKE ?)";
      params_.emplace_back(pattern_);
      params_.emplace_back(pattern_);
    }
  }
  JournalQuery(const JournalQuery&) = delete;
  JournalQuery& operator=(const JournalQuery&) = delete;

  // Only the rows after `key` in the journal's order, or before it; `key` must outlive the query.
  void after(const JournalKey& key) { add_key(key, " AND (t.date, t.id) < (?, ?)"); }
  void before(const JournalKey& key) { add_key(key, " AND (t.date, t.id) > (?, ?)"); }

  // The journal's order (or its reverse), then the filter's limit and offset. Both orders are a
  // walk of the date index, whose entries of a day stand in id order.
  void order(const DdsTransactionFilter& filter, bool reversed = false) {
    sql_ += reversed ? " ORDER BY t.date ASC, t.id ASC" : " ORDER BY t.date DESC, t.id DESC";
    add(filter.limit, " LIMIT ?");
    if (filter.offset) add(filter.offset, filter.limit ? " OFFSET ?" : " LIMIT -1 OFFSET ?");
  }

  // The rows of the statement so far, put back in the journal's order.
  void in_journal_order() { sql_ = "SELECT * FROM (" + sql_ + ") ORDER BY date DESC, id DESC"; }

  std::string_view sql() const { return sql_; }
  std::span<const sqlite::Param> params() const { return params_; }

 private:
  template <class T>
  void add(const std::optional<T>& value, std::string_view fragment) {
    if (!value) return;
    sql_ += fragment;
    params_.emplace_back(*value);
  }

  void add_key(const JournalKey& key, std::string_view fragment) {
    sql_ += fragment;
    params_.emplace_back(key.date);
    params_.emplace_back(key.id);
  }

  std::string sql_;
  std::string pattern_;  // the bound search pattern lives as long as the query
  std::vector<sqlite::Param> params_;
};

// A page's limit, or else the whole journal's count, which bounds any filter's rows and costs little
// beside the list.
std::expected<std::size_t, sqlite::Error> most_listed_rows(sqlite::Connection& connection,
                                                           const DdsTransactionFilter& filter) {
  if (filter.limit && *filter.limit >= 0) return static_cast<std::size_t>(*filter.limit);
  auto count = connection.query_one("SELECT count(*) FROM dds_transactions", {}, sqlite::first_column<std::int64_t>);
  if (!count) return std::unexpected(count.error());
  return static_cast<std::size_t>(*count);
}

// The query's rows as JSON, straight from the statement.
std::expected<std::string, sqlite::Error> written_rows(db::Database& database, const JournalQuery& query,
                                                       const DdsTransactionFilter& filter) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::string, sqlite::Error> {
    auto most_rows = most_listed_rows(connection, filter);
    if (!most_rows) return std::unexpected(most_rows.error());
    auto statement = connection.prepare(query.sql());
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = statement->bind(query.params()); !bound) return std::unexpected(bound.error());
    return sqlite::RecordJson(DdsTransactionRow::json_table()).list(*statement, *most_rows);
  });
}

}  // namespace

std::expected<std::vector<DdsTransactionRow>, sqlite::Error> list_dds_transactions(
    db::Database& database, const DdsTransactionFilter& filter) {
  JournalQuery query(journal_select, filter);
  query.order(filter);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(query.sql(), query.params(), sqlite::read_record<DdsTransactionRow>);
  });
}

std::expected<std::string, sqlite::Error> list_dds_transactions_json(db::Database& database,
                                                                     const DdsTransactionFilter& filter) {
  JournalQuery query(journal_select, filter);
  query.order(filter);
  return written_rows(database, query, filter);
}

std::expected<std::string, sqlite::Error> list_journal_page_json(db::Database& database,
                                                                 const DdsTransactionFilter& filter,
                                                                 const std::optional<JournalKey>& after,
                                                                 const std::optional<JournalKey>& before) {
  JournalQuery query(journal_select, filter);
  if (after) query.after(*after);
  if (before) query.before(*before);
  // The rows just before a key are the first of the reversed order, turned round again.
  query.order(filter, before.has_value());
  if (before) query.in_journal_order();
  return written_rows(database, query, filter);
}

std::expected<JournalTotals, sqlite::Error> sum_journal(db::Database& database, const DdsTransactionFilter& filter) {
  const JournalQuery query(totals_select, filter);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one(query.sql(), query.params(), sqlite::read_record<JournalTotals>);
  });
}

std::expected<std::int64_t, sqlite::Error> save_dds_transaction(db::Database& database,
                                                                const DdsTransactionRow& row) {
  const std::array<sqlite::Param, 14> values{
      row.date,           row.direction,      row.amount,         row.account_id,    row.to_account_id,
      row.category_id,    row.counterparty_id, row.description,   row.payment_status, row.expected_date,
      row.doc_number,     row.comment,        row.source,         row.import_hash,
  };
  return save_row(database, row.id, transaction_saving, values);
}

std::expected<void, sqlite::Error> delete_dds_transaction(db::Database& database, std::int64_t id) {
  return delete_row(database, "DELETE FROM dds_transactions WHERE id = ?1", id);
}

std::expected<void, sqlite::Error> mark_dds_transaction_paid(db::Database& database, std::int64_t id,
                                                             const std::optional<std::string>& paid_date) {
  return database.with_connection([&](sqlite::Connection& connection) {
    if (paid_date) {
      return db::run_statement(connection,
                               "UPDATE dds_transactions SET payment_status = 'paid', date = ?1 WHERE id = ?2",
                               {*paid_date, id});
    }
    return db::run_statement(connection, "UPDATE dds_transactions SET payment_status = 'paid' WHERE id = ?1", {id});
  });
}

}  // namespace quillon::ledger
