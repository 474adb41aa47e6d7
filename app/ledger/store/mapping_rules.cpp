/*
 * Keeps the rules that give transactions a category and replays them over stored ones. Saves and
 * deletes hand their SQL to the shared row helpers; the two listings read rows straight into
 * records. Reclassification loads the rules in priority order, builds one matcher from them, reads
 * the candidate transactions into memory and then writes the matches in one transaction. The rules
 * come from an earlier, separate hold of the lock, so a rule saved between the two holds plays no
 * part in that pass.
 */
#include "app/ledger/store/mapping_rules.h"

#include <array>
#include <string_view>

#include "app/ledger/store/row_saving.h"
#include "app/ledger/suggest_category.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::ledger {
namespace {

// One value array serves both statements because ?1 to ?4 mean the same columns in each; the count
// of 4 puts the id at ?5. A new column has to enter both statements, the count and the array in
// save_dds_mapping_rule at the same position.
constexpr SaveStatements rule_saving{
    "UPDATE dds_mapping_rules SET match_field = ?1, match_value = ?2, category_id = ?3, priority = ?4 WHERE id = ?5",
    "INSERT INTO dds_mapping_rules (match_field, match_value, category_id, priority) VALUES (?1, ?2, ?3, ?4)", 4};

// Both source queries fill the same record, so their select lists must stay alike. The left join
// keeps transactions without a counterparty, whose INN and name then arrive as NULL.
constexpr std::string_view all_sources =
    "SELECT t.id, COALESCE(t.description, ''), cp.inn, cp.name FROM dds_transactions t "
    "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id";
constexpr std::string_view uncategorized_sources =
    "SELECT t.id, COALESCE(t.description, ''), cp.inn, cp.name FROM dds_transactions t "
    "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id WHERE t.category_id IS NULL";

// Sets the category of each source a rule matches, with one prepared update; answers the count.
std::expected<std::int64_t, sqlite::Error> apply_rules(sqlite::Connection& connection, const CategoryMatcher& matcher,
                                                       const std::vector<ReclassificationSourceRow>& sources) {
  auto update = connection.prepare("UPDATE dds_transactions SET category_id = ?1 WHERE id = ?2");
  if (!update) return std::unexpected(update.error());
  std::int64_t count = 0;
  for (const ReclassificationSourceRow& source : sources) {
    const auto category = matcher.suggest(source.description, source.counterparty_inn, source.counterparty_name);
    if (!category) continue;
    // Returning early here loses the count but not the updates already run; the caller's commit
    // decides what becomes of them.
    if (auto bound = update->bind({*category, source.id}); !bound) return std::unexpected(bound.error());
    if (auto ran = update->run(); !ran) return std::unexpected(ran.error());
    ++count;
  }
  return count;
}

}  // namespace

std::expected<std::vector<DdsMappingRuleRow>, sqlite::Error> get_dds_mapping_rules(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT r.id, r.match_field, r.match_value, r.category_id, r.priority, c.name FROM dds_mapping_rules r "
        "LEFT JOIN dds_categories c ON c.id = r.category_id ORDER BY r.priority DESC, r.id",
        {}, sqlite::read_record<DdsMappingRuleRow>);
  });
}

std::expected<std::int64_t, sqlite::Error> save_dds_mapping_rule(db::Database& database,
                                                                 const DdsMappingRuleRow& row) {
  const std::array<sqlite::Param, 4> values{row.match_field, row.match_value, row.category_id, row.priority};
  return save_row(database, row.id, rule_saving, values);
}

std::expected<void, sqlite::Error> delete_dds_mapping_rule(db::Database& database, std::int64_t id) {
  return delete_row(database, "DELETE FROM dds_mapping_rules WHERE id = ?1", id);
}

std::expected<std::vector<MappingRule>, sqlite::Error> list_mapping_rules_by_priority(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // The id settles equal priorities: ids 1, 2 and 3 with priorities 5, 10 and 10 come out as 2,
    // 3, 1.
    return connection.query_rows(
        "SELECT match_field, match_value, category_id, priority FROM dds_mapping_rules ORDER BY priority DESC, id",
        {}, sqlite::read_record<MappingRule>);
  });
}

std::expected<std::int64_t, sqlite::Error> reclassify_dds_transactions(db::Database& database,
                                                                       bool only_uncategorized) {
  // Called before with_connection below, not inside it, because it takes the lock itself.
  auto rules = list_mapping_rules_by_priority(database);
  if (!rules) return std::unexpected(rules.error());
  if (rules->empty()) return 0;
  const CategoryMatcher matcher(*rules);
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    // Read in full before the first update, since giving a row a category removes it from the
    // uncategorized selection that would otherwise still be being walked.
    auto sources = connection.query_rows(only_uncategorized ? uncategorized_sources : all_sources, {},
                                         sqlite::read_record<ReclassificationSourceRow>);
    if (!sources) return std::unexpected(sources.error());
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto count = apply_rules(connection, matcher, *sources);
    // Committed whatever the outcome: the updates before a failure stay.
    auto committed = transaction->commit();
    // Checked before the commit's result, so when both fail the caller gets the update's error.
    if (!count) return count;
    if (!committed) return std::unexpected(committed.error());
    return count;
  });
}

}  // namespace quillon::ledger
