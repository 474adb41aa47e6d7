#pragma once
// One year of generated realization lines for 1,000 products, as the profit-and-loss benchmarks
// fill a vault: about 30,000 day × product records over 2024, each a sale and a logistics line, so
// that each product has about 30 days with sales (about 83 products a day), with a cost price for
// every product and the revenue tax regime at 6 %.

#include <sqlite3.h>

#include <string>

namespace quillon::bench {

inline constexpr int pnl_year_products = 1000;
inline constexpr int pnl_year_records = 30'000;

// The statements that fill a generated vault.
std::string pnl_year_fill();

// A sum over every "fin_report" row that any differing value, key or count changes.
double fin_report_checksum(sqlite3* bare);

}  // namespace quillon::bench
