/*
 * Defines the field tables through which the reference records are read and written. The order of
 * the entries is part of the interface, since the array form is read by position: moving an entry
 * changes the meaning of arrays already being sent, and making a later field required lengthens
 * the shortest array accepted.
 */
#include "app/ledger/records/reference_rows.h"

#include "core/json/record.h"

namespace quillon::ledger {

using namespace json::fields;

const json::RecordTable& DdsAccountRow::json_table() {
  // The last required field is `acc_type`, the fifth, so [null, "Till", null, null, "cash"] is
  // enough; `sort_order` then stays 0 and `is_active` true.
  static const json::RecordTable table{"DdsAccountRow", reaches_last_required, {
      field<&DdsAccountRow::id>("id", optional),
      field<&DdsAccountRow::name>("name"),
      field<&DdsAccountRow::account_num>("account_num", optional),
      field<&DdsAccountRow::bank_bic>("bank_bic", optional),
      field<&DdsAccountRow::acc_type>("acc_type"),
      field<&DdsAccountRow::sort_order>("sort_order", defaulted),
      field<&DdsAccountRow::is_active>("is_active", defaulted),
  }};
  return table;
}

const json::RecordTable& DdsCategoryRow::json_table() {
  // `name` is third and the last required one: [null, null, "Rent"] reads as a top-level category.
  static const json::RecordTable table{"DdsCategoryRow", reaches_last_required, {
      field<&DdsCategoryRow::id>("id", optional),
      field<&DdsCategoryRow::parent_id>("parent_id", optional),
      field<&DdsCategoryRow::name>("name"),
      field<&DdsCategoryRow::flow_type>("flow_type", optional),
      field<&DdsCategoryRow::pnl_group>("pnl_group", optional),
      field<&DdsCategoryRow::sort_order>("sort_order", defaulted),
  }};
  return table;
}

const json::RecordTable& DdsCounterpartyRow::json_table() {
  // Two values suffice, as in [null, "Shop"], which leaves `cp_type` at "supplier".
  static const json::RecordTable table{"DdsCounterpartyRow", reaches_last_required, {
      field<&DdsCounterpartyRow::id>("id", optional),
      field<&DdsCounterpartyRow::name>("name"),
      field<&DdsCounterpartyRow::inn>("inn", optional),
      field<&DdsCounterpartyRow::cp_type>("cp_type", defaulted),
      field<&DdsCounterpartyRow::default_category_id>("default_category_id", optional),
  }};
  return table;
}

const json::RecordTable& DdsMappingRuleRow::json_table() {
  // An array must reach `category_id`, the fourth value; `priority` keeps 0 when left off.
  static const json::RecordTable table{"DdsMappingRuleRow", reaches_last_required, {
      field<&DdsMappingRuleRow::id>("id", optional),
      field<&DdsMappingRuleRow::match_field>("match_field"),
      field<&DdsMappingRuleRow::match_value>("match_value"),
      field<&DdsMappingRuleRow::category_id>("category_id"),
      field<&DdsMappingRuleRow::priority>("priority", defaulted),
      field<&DdsMappingRuleRow::category_name>("category_name", optional),
  }};
  return table;
}

const json::RecordTable& MappingRule::json_table() {
  // Here `priority` is required, unlike in the table above, so rows mapped through it have to
  // supply it.
  static const json::RecordTable table{"MappingRule", {
      field<&MappingRule::match_field>("match_field"),
      field<&MappingRule::match_value>("match_value"),
      field<&MappingRule::category_id>("category_id"),
      field<&MappingRule::priority>("priority"),
  }};
  return table;
}

const json::RecordTable& ReclassificationSourceRow::json_table() {
  // Only the counterparty's two fields may be missing, for a transaction that names none.
  static const json::RecordTable table{"ReclassificationSourceRow", {
      field<&ReclassificationSourceRow::id>("id"),
      field<&ReclassificationSourceRow::description>("description"),
      field<&ReclassificationSourceRow::counterparty_inn>("counterparty_inn", optional),
      field<&ReclassificationSourceRow::counterparty_name>("counterparty_name", optional),
  }};
  return table;
}

}  // namespace quillon::ledger
