#pragma once
// What every part of the generated seller's vault (seller_vault.h) is written with: the shape asked
// for, the seller's catalog, the days, the one random source and the connection, whose lock the
// caller holds and on which the parts run their plain inserts. The parts run in the order
// seller_vault.cpp gives, each after those whose rows it refers to.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/support/generated_ledger.h"
#include "bench/support/seller_catalog.h"
#include "core/sqlite/connection.h"

namespace quillon::bench {

// The size of the seller's vault: `products` products over the `days` days that end on `last_day`,
// and the counts of the smaller tables. for_size() scales the counts of a year of 1,000 products.
struct SellerShape {
  int products = 1000;
  int days = 365;
  std::string last_day;  // "%Y-%m-%d"; empty: yesterday, local time
  double orders_per_product_day = 3.0;
  std::size_t reviews = 60'000;
  std::size_t questions = 8'000;
  std::size_t penalties = 3'000;   // measurement penalties
  std::size_t deductions = 2'000;
  std::size_t answer_queue = 7'000;
  std::size_t notifications = 5'000;
  std::size_t promotions = 24;
  LedgerShape ledger{.transactions = 100'000, .days = 730, .counterparties = 200, .accounts = 3, .mapping_rules = 40};
  std::uint64_t seed = 20240315;

  static SellerShape for_size(int products, int days);
};

// One sale as the reviews need it: the day it was bought out, the product and its size.
struct SoldItem {
  std::uint32_t day;
  std::uint32_t product;
  std::uint8_t size;
};

struct SellerFill {
  const SellerShape& shape;
  const SellerCatalog& catalog;
  const std::vector<std::string>& days;  // oldest first
  std::mt19937_64& random;
  sqlite::Connection& connection;
  std::vector<SoldItem> sold;  // filled by the trade, read by the reviews

  double share() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
  // 0 … count - 1.
  std::size_t pick(std::size_t count) { return static_cast<std::size_t>(random() % std::max<std::size_t>(count, 1)); }
};

}  // namespace quillon::bench
