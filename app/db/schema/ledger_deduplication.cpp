/*
 * Merges ledger rows that share a grouping key, first accounts and then categories, through one
 * routine driven by a Merge description. A round lists pairs of removed and kept ids, moves the
 * references of each pair and deletes the removed row. The unique index comes last, since it
 * cannot be built while duplicates exist. In set_up_schema each statement commits on its own, so a
 * run cut short leaves duplicates that the next open finds again.
 */
#include "app/db/schema/ledger_deduplication.h"

#include "app/db/schema/table_columns.h"

#include <fmt/format.h>

#include <span>
#include <string_view>
#include <utility>

namespace quillon::db::schema {

namespace {

struct Reference {
  std::string_view table;
  std::string_view column;
};

// One table whose rows are merged by a grouping key.
struct Merge {
  std::string_view table;
  // Pasted as SQL into PARTITION BY. It has to group rows just as unique_index does, or the index
  // could still meet duplicates after the merge.
  std::string_view group_key;
  std::span<const Reference> references;
  std::string_view unique_index;
};

const Reference account_references[] = {
    {"dds_transactions", "account_id"},
    {"dds_transactions", "to_account_id"},
    {"dds_fund_allocations", "fund_account_id"},
};

// The last entry points back into the merged table itself, so merging two parents also moves their
// children.
const Reference category_references[] = {
    {"dds_transactions", "category_id"},
    {"dds_counterparties", "default_category_id"},
    {"dds_mapping_rules", "category_id"},
    {"dds_categories", "parent_id"},
};

const Merge accounts{"dds_accounts", "name", account_references,
                     "CREATE UNIQUE INDEX IF NOT EXISTS idx_dds_acc_name ON dds_accounts(name)"};

// A unique index treats NULLs as distinct, so without COALESCE two top-level categories of the
// same name would both pass.
const Merge categories{
    "dds_categories", "COALESCE(parent_id, 0), name", category_references,
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_dds_cat_parent_name ON dds_categories(COALESCE(parent_id, 0), name)"};

using Duplicate = std::pair<std::int64_t, std::int64_t>;  // the removed id, the id that stays

std::expected<std::vector<Duplicate>, sqlite::Error> find_duplicates(sqlite::Connection& connection,
                                                                     const Merge& merge) {
  // Rows 3, 7 and 9 of one key give the pairs (7, 3) and (9, 3); a key with a single row gives
  // none.
  const std::string sql = fmt::format(
      "WITH grouped AS (SELECT id, MIN(id) OVER (PARTITION BY {}) AS kept FROM {}) "
      "SELECT id, kept FROM grouped WHERE id <> kept ORDER BY id",
      merge.group_key, merge.table);
  return connection.query_rows(sql, {}, [](const sqlite::Row& row) -> std::expected<Duplicate, sqlite::Error> {
    auto removed = row.get<std::int64_t>(0);
    auto kept = row.get<std::int64_t>(1);
    if (!removed) return std::unexpected(removed.error());
    if (!kept) return std::unexpected(kept.error());
    return Duplicate{*removed, *kept};
  });
}

std::expected<void, sqlite::Error> remove_duplicate(sqlite::Connection& connection, const Merge& merge,
                                                    std::span<const Reference> references,
                                                    const Duplicate& duplicate) {
  // References move before the delete: with foreign keys enforced, ON DELETE would otherwise clear
  // them or delete the rows that hold them.
  for (const Reference& reference : references) {
    const std::string repoint =
        fmt::format("UPDATE {0} SET {1} = ?1 WHERE {1} = ?2", reference.table, reference.column);
    if (auto moved = connection.execute(repoint, {duplicate.second, duplicate.first}); !moved) {
      return std::unexpected(moved.error());
    }
  }
  const std::string remove = fmt::format("DELETE FROM {} WHERE id = ?1", merge.table);
  if (auto removed = connection.execute(remove, {duplicate.first}); !removed) return std::unexpected(removed.error());
  return {};
}

// Moving a category's children to the one that stays can make them collide with its own children,
// so the merge repeats until no group has two rows; each round removes at least one row.
std::expected<void, sqlite::Error> merge_rows(sqlite::Connection& connection, const Merge& merge) {
  std::vector<Reference> present;  // an older file may not have every referencing column yet
  for (const Reference& reference : merge.references) {
    if (has_column(connection, reference.table, reference.column)) present.push_back(reference);
  }
  // Say top-level rows 1 and 5 are both "Rent", each with a child "Office", 2 and 6. The first
  // round moves 6 under 1 and deletes 5, the second finds (6, 2), and the third finds nothing and
  // ends the loop.
  for (;;) {
    auto duplicates = find_duplicates(connection, merge);
    if (!duplicates) return std::unexpected(duplicates.error());
    if (duplicates->empty()) break;
    for (const Duplicate& duplicate : *duplicates) {
      if (auto removed = remove_duplicate(connection, merge, present, duplicate); !removed) return removed;
    }
  }
  return connection.execute_batch(merge.unique_index);
}

}  // namespace

std::expected<void, sqlite::Error> deduplicate_ledger(sqlite::Connection& connection) {
  if (auto merged = merge_rows(connection, accounts); !merged) return merged;
  return merge_rows(connection, categories);
}

}  // namespace quillon::db::schema
