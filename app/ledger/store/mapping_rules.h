#pragma once
// The ledger's mapping rules on the shared Database, and the reclassification that applies them to
// stored transactions. List, save and delete are one statement each under the lock (save: insert
// without an id, else update of that id; see row_saving.h); a `category_id` no category has is
// refused by the foreign key, and deleting a category deletes its rules.

#include <cstdint>
#include <expected>
#include <vector>

#include "app/db/database.h"
#include "app/ledger/records/reference_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

// Every rule with its category's current name, by priority descending, then id.
std::expected<std::vector<DdsMappingRuleRow>, sqlite::Error> get_dds_mapping_rules(db::Database& database);
// `category_name` is not stored.
std::expected<std::int64_t, sqlite::Error> save_dds_mapping_rule(db::Database& database,
                                                                 const DdsMappingRuleRow& row);
std::expected<void, sqlite::Error> delete_dds_mapping_rule(db::Database& database, std::int64_t id);

// The rules in the order the matcher tries them: priority descending, then id.
std::expected<std::vector<MappingRule>, sqlite::Error> list_mapping_rules_by_priority(db::Database& database);

// Reads the rules (one short hold of the lock); with none, answers 0 and reads nothing else. Then,
// holding the lock for the whole pass, reads every transaction (only those without a category when
// `only_uncategorized`) with its counterparty's INN and name, and sets the category of each one a
// rule matches (suggest_category.h), counting it even when the category was that already; one that
// no rule matches keeps its category. The pass runs in one transaction, committed at its end and at
// its first failure, so the updates before a failure stay, as they would row by row.
std::expected<std::int64_t, sqlite::Error> reclassify_dds_transactions(db::Database& database,
                                                                       bool only_uncategorized);

}  // namespace quillon::ledger
