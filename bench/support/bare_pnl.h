#pragma once
// The profit-and-loss materialisation done with the bare SQLite API and plain loops: the baseline
// of its benchmarks. The same day-by-day reads (the aggregate query of one day and that day's
// lookups), the same 30 metrics per record and the same account-level rows, written by one prepared
// upsert in one transaction. The tax is the revenue regime's (the rate of the 'Налог' constant),
// which is the regime the benchmarks set.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace quillon::bench {

// Every product of every day from `from` to `to`, after the range's "fin_report" rows are deleted;
// the number of metric rows written into the database at `database`.
std::size_t bare_pnl_materialize(const std::filesystem::path& database, const std::string& from,
                                 const std::string& to);

// Only the products given, each on its days from its own day on ("" for every day), found as the
// recompute finds them: on each such day the records of every product are read, the chosen
// products' rows and the day's account-level rows replace theirs. The number of metric rows written.
std::size_t bare_pnl_products(const std::filesystem::path& database, const std::map<std::int64_t, std::string>& products);

}  // namespace quillon::bench
