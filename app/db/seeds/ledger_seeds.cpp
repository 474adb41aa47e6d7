/*
 * Fills the ledger's two tables from static arrays, each only when its table counts as empty.
 * Categories go in two passes: the top rows first, with a NULL parent, then for each top a look-up
 * of the id the database gave it and the insertion of its children under that id. The first failed
 * insert ends the function with its error, and no transaction is opened here.
 */
#include "app/db/seeds/ledger_seeds.h"

#include "app/db/run_statement.h"
#include "core/sqlite/statement.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillon::db::seeds {

namespace {

struct AccountSeed {
  std::string_view name;
  std::string_view acc_type;
  int sort_order;
};

const AccountSeed accounts[] = {
    {"Точка Банк", "bank", 10},      {"Сбер Бизнес", "bank", 20},          {"Альфа Бизнес", "bank", 30},
    {"Сбер Личный", "bank", 40},     {"Альфа Личный", "bank", 50},         {"Тинькофф Личный", "bank", 60},
    {"Наличные", "cash", 70},        {"Резервный фонд", "fund", 80},       {"Производственный фонд", "fund", 90},
    {"Фонд развития", "fund", 100},
};

struct ChildSeed {
  std::string_view name;
  // Ranks siblings only: the numbers start again at 10 under each parent.
  int sort_order;
};

struct CategorySeed {
  std::string_view name;
  std::string_view flow_type;
  std::string_view pnl_group;  // transfers carry the empty text, not NULL
  int sort_order;
  // A view of one of the arrays below, whose static storage keeps it valid for as long as the
  // program runs.
  std::span<const ChildSeed> children;
};

const ChildSeed revenue[] = {{"Выручка WB", 10}, {"Проценты на остаток", 20}};
const ChildSeed variable[] = {
    {"Производство", 10}, {"Комплектующие", 20}, {"Реклама", 30}, {"Логистика", 40}, {"Прочие переменные", 50}};
const ChildSeed fixed[] = {{"Зарплаты", 10}, {"Аренда", 20}, {"Подрядчики", 30}, {"Прочие постоянные", 40}};
const ChildSeed taxes[] = {{"УСН", 10}, {"Страховые взносы", 20}, {"Прочие налоги", 30}};
const ChildSeed transfers[] = {{"Между счетами", 10}, {"В фонд", 20}, {"Из фонда", 30}};

// Five tops and 2 + 5 + 4 + 3 + 3 children make the 22 rows. The order of the entries is also the
// order of insertion.
const CategorySeed categories[] = {
    {"Выручка", "income", "Revenue", 10, revenue},
    {"Переменные расходы", "expense", "Variable", 20, variable},
    {"Постоянные расходы", "expense", "Fixed", 30, fixed},
    {"Налоги", "tax", "Taxes", 40, taxes},
    {"Переводы", "transfer", "", 50, transfers},
};

// A failed count is taken as an empty table, so that the seeds are at least attempted.
bool is_empty(sqlite::Connection& connection, std::string_view count_sql) {
  auto counted = connection.query_one(count_sql, {}, sqlite::first_column<std::int64_t>);
  return !counted || *counted == 0;
}

std::expected<void, sqlite::Error> insert_children(sqlite::Connection& connection, const CategorySeed& parent,
                                                   std::int64_t parent_id) {
  // The flow type and group come from the parent, so a child cannot disagree with its top. OR
  // IGNORE passes over a row that breaks a uniqueness or NOT NULL constraint and goes on with the
  // next, while the insert of the tops has no such clause and fails.
  return run_for_each(connection,
                      "INSERT OR IGNORE INTO dds_categories (parent_id, name, flow_type, pnl_group, sort_order) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)",
                      parent.children, [&](const ChildSeed& child) {
                        return std::array<sqlite::Param, 5>{parent_id, child.name, parent.flow_type,
                                                            parent.pnl_group, child.sort_order};
                      });
}

// The parent's id, or none when it cannot be found (its children are then skipped).
std::optional<std::int64_t> find_parent(sqlite::Statement& lookup, std::string_view name) {
  // One prepared statement serves all the tops, bound to a new name on each call. A failed bind, a
  // failed step, no row and an unreadable id all give none, so the caller cannot tell a database
  // error from an absent parent.
  if (!lookup.bind({name})) return std::nullopt;
  auto stepped = lookup.step();
  if (!stepped || !*stepped) return std::nullopt;
  auto id = lookup.row().get<std::int64_t>(0);
  return id ? std::optional(*id) : std::nullopt;
}

}  // namespace

std::expected<void, sqlite::Error> seed_accounts(sqlite::Connection& connection) {
  // A single stored account is enough to skip all ten.
  if (!is_empty(connection, "SELECT count(*) FROM dds_accounts")) return {};
  return run_for_each(connection,
                      "INSERT INTO dds_accounts (name, acc_type, sort_order, is_active) VALUES (?1, ?2, ?3, 1)",
                      std::span<const AccountSeed>(accounts), [](const AccountSeed& account) {
                        return std::array<sqlite::Param, 3>{account.name, account.acc_type, account.sort_order};
                      });
}

std::expected<void, sqlite::Error> seed_categories(sqlite::Connection& connection) {
  if (!is_empty(connection, "SELECT count(*) FROM dds_categories")) return {};
  auto tops = run_for_each(
      connection,
      "INSERT INTO dds_categories (parent_id, name, flow_type, pnl_group, sort_order) VALUES (NULL, ?1, ?2, ?3, ?4)",
      std::span<const CategorySeed>(categories), [](const CategorySeed& top) {
        return std::array<sqlite::Param, 4>{top.name, top.flow_type, top.pnl_group, top.sort_order};
      });
  if (!tops) return tops;
  // The test for a NULL parent keeps the look-up to top rows, so a child that shares a top's name
  // is never taken for the parent.
  auto lookup = connection.prepare("SELECT id FROM dds_categories WHERE name = ?1 AND parent_id IS NULL");
  if (!lookup) return std::unexpected(lookup.error());
  for (const CategorySeed& top : categories) {
    const auto parent_id = find_parent(*lookup, top.name);
    if (!parent_id) continue;
    if (auto children = insert_children(connection, top, *parent_id); !children) return children;
  }
  return {};
}

}  // namespace quillon::db::seeds
