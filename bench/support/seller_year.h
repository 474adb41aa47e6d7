#pragma once
// The year of a seller with 1,000 products that the dashboard's benchmarks run on:
// seller_year_metrics.sql beside this file, read from the source tree, so that the interface's
// benchmark fills its vault with the same statement (sqlite3 on a stopped vault).

#include <expected>
#include <string>

namespace quillon::bench {

// The statement's text, for a GeneratedVault's fill; the error names the file it could not read.
std::expected<std::string, std::string> seller_year_fill();

}  // namespace quillon::bench
