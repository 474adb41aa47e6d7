#pragma once
// The generated seller's promotions of the marketplace's calendar: two a month over the span, the
// last still running or to come, each offering part of the catalogue a lower price, and each
// product's analysis made by the application's own (its cost price, commission, orders and ABC
// class read from the vault), as the promotions synchronisation stores them. It takes the database
// lock for each of its reads and writes, after the trade and the cost prices are written.

#include <cstddef>
#include <expected>
#include <random>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "bench/support/seller_catalog.h"

namespace quillon::bench {

std::expected<void, std::string> write_promotions(db::Database& database, const SellerCatalog& catalog,
                                                  const std::vector<std::string>& days, std::size_t promotions,
                                                  std::mt19937_64& random);

}  // namespace quillon::bench
