#pragma once
// The ledger's reference records as they cross the interface (accounts, categories,
// counterparties, mapping rules) and the two plain rows that rule matching reads. One field table
// per record drives its JSON reading (object and array form), its writing and its row mapping; the
// keys are the tables' column names. An `id` absent or null is a record not yet stored; listed
// records always carry it. The records carry values and check none of them.
//
// Array form: the values in field order, reaching at least the last required field (the `id` before
// it needs its place, null allowed); the fields after it may be left off and keep their defaults.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::ledger {

// A row of `dds_accounts`. `acc_type`: "bank", "cash" or "fund".
struct DdsAccountRow {
  std::optional<std::int64_t> id;
  std::string name;
  std::optional<std::string> account_num;
  std::optional<std::string> bank_bic;
  std::string acc_type;
  std::int64_t sort_order = 0;
  bool is_active = true;  // stored as 1 or 0; any non-zero value reads as true

  static const json::RecordTable& json_table();
};

// A row of `dds_categories`: a top-level type (no parent) or one of its articles.
struct DdsCategoryRow {
  std::optional<std::int64_t> id;
  std::optional<std::int64_t> parent_id;
  std::string name;
  std::optional<std::string> flow_type;  // "income", "expense", "tax", "transfer"
  std::optional<std::string> pnl_group;  // "Revenue", "Variable", "Fixed", "Taxes", "Financing", ""
  std::int64_t sort_order = 0;

  static const json::RecordTable& json_table();
};

// A row of `dds_counterparties`.
struct DdsCounterpartyRow {
  std::optional<std::int64_t> id;
  std::string name;
  std::optional<std::string> inn;
  std::string cp_type = "supplier";
  std::optional<std::int64_t> default_category_id;

  static const json::RecordTable& json_table();
};

// A row of `dds_mapping_rules` with the name of its category (filled by the list only, never
// stored; null when no category has the id).
struct DdsMappingRuleRow {
  std::optional<std::int64_t> id;
  std::string match_field;  // "counterparty_name_contains", "description_contains", "counterparty_inn"
  std::string match_value;
  std::int64_t category_id = 0;
  std::int64_t priority = 0;  // higher first; equal priorities by ascending id
  std::optional<std::string> category_name;

  static const json::RecordTable& json_table();
};

// A rule as the matcher reads it (no JSON form; the table maps its row).
struct MappingRule {
  std::string match_field;
  std::string match_value;
  std::int64_t category_id = 0;
  std::int64_t priority = 0;

  static const json::RecordTable& json_table();
};

// One stored transaction as reclassification reads it, with its counterparty's INN and name (none
// when it names no counterparty). A NULL description reads as "".
struct ReclassificationSourceRow {
  std::int64_t id = 0;
  std::string description;
  std::optional<std::string> counterparty_inn;
  std::optional<std::string> counterparty_name;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::ledger
