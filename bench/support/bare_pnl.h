#pragma once
// The profit-and-loss materialisation done with the bare SQLite API and plain loops: the baseline
// of its benchmark. The same aggregate query and lookups, the same 30 metrics per record and the
// same account-level rows, written by one prepared upsert in one transaction after the range's
// "fin_report" rows are deleted. The tax is the revenue regime's (the rate of the 'Налог'
// constant), which is the regime the benchmark sets.

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillon::bench {

// The number of metric rows written into the database at `database`.
std::size_t bare_pnl_materialize(const std::filesystem::path& database, const std::string& from,
                                 const std::string& to);

}  // namespace quillon::bench
