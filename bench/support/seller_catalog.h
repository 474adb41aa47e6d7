#pragma once
// The made-up seller's fixed world for the generated vault (seller_vault.h): its products with their
// sizes, prices, cost prices and demand, the marketplace's offices that hold its stock, and the
// buyers' regions. Demand is a long tail: the products' shares of the orders fall as 1 / rank, so a
// few products sell most. The same seed gives the same world.

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::bench {

struct SellerSize {
  std::string name;  // "0" for a product without sizes
  std::int64_t chrt_id = 0;
  std::string barcode;
};

struct SellerProduct {
  std::int64_t nm_id = 0;
  std::string name;
  std::string vendor_code;
  std::string brand;
  std::string subject;
  std::int64_t subject_id = 0;
  std::vector<SellerSize> sizes;
  double price = 0;           // before the seller's discount
  int discount_percent = 0;   // the seller's
  double cost_price = 0;
  double orders_per_day = 0;  // its mean demand
  double buyout_share = 0;    // of its orders that are not cancelled
  int first_day = 0;          // the index of the first day it sells on
  std::vector<std::size_t> offices;  // indexes into seller_offices(), nearest to the most buyers first
  bool advertised = false;

  // The price the buyer pays before the marketplace's own discount.
  double price_with_discount() const { return price * (100 - discount_percent) / 100.0; }
};

// A marketplace office (named as the seeded warehouse list names it) and its federal district.
struct SellerOffice {
  std::string_view name;
  std::int64_t office_id;
  std::string_view district;     // "ЦФО", …
  std::string_view region_name;  // as the stocks report names the office's region: "Центральный", …
};

// A region buyers order from, as the statistics API names it, with its share of the orders.
struct BuyerRegion {
  std::string_view okrug;   // "Центральный федеральный округ", …
  std::string_view region;  // "Москва", …
  std::string_view district;
  double weight;
};

std::span<const SellerOffice> seller_offices();
std::span<const BuyerRegion> buyer_regions();

struct SellerCatalog {
  std::vector<SellerProduct> products;
};

// `products` products over `days` days whose orders add up to about `orders_per_product_day` per
// product and day.
SellerCatalog make_seller_catalog(int products, int days, double orders_per_product_day, std::mt19937_64& random);

}  // namespace quillon::bench
