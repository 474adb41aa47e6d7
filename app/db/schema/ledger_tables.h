#pragma once
// The creation statements of the cash-flow ledger's tables, each followed by the indexes created
// with it. The unique name indexes of accounts and categories come with the de-duplication.

#include <string_view>

namespace quillon::db::schema {

extern const std::string_view dds_accounts_ddl;
extern const std::string_view dds_categories_ddl;
extern const std::string_view dds_counterparties_ddl;
extern const std::string_view dds_transactions_ddl;
extern const std::string_view dds_mapping_rules_ddl;
extern const std::string_view dds_fund_allocations_ddl;

}  // namespace quillon::db::schema
