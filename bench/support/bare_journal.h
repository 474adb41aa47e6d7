#pragma once
// The journal's statement as the benchmarks' bare baselines run it: the sixteen stored fields and
// the four joined names of every row, with no condition yet (callers add theirs after WHERE 1=1).

#include <string>

namespace quillon::bench {

inline const std::string bare_journal_select =
    "SELECT t.id, t.date, t.direction, t.amount, t.account_id, t.to_account_id, t.category_id, t.counterparty_id, "
    "COALESCE(t.description, ''), t.payment_status, t.expected_date, t.doc_number, t.comment, t.source, "
    "t.import_hash, t.created_at, a.name, a2.name, c.name, cp.name FROM dds_transactions t "
    "LEFT JOIN dds_accounts a ON a.id = t.account_id LEFT JOIN dds_accounts a2 ON a2.id = t.to_account_id "
    "LEFT JOIN dds_categories c ON c.id = t.category_id "
    "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id WHERE 1=1";

}  // namespace quillon::bench
