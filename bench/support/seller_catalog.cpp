/*
 * Draws a seller's products from fixed tables of subjects, brands, offices and regions.
 * make_seller_catalog() shuffles the demand ranks first, then builds the products one after
 * another; a product's rank sets its mean orders, how many offices hold it and whether it is sure
 * to be advertised. One generator is passed through the whole run, so adding, removing or moving a
 * draw changes the products that follow.
 */
#include "bench/support/seller_catalog.h"

#include <algorithm>
#include <array>
#include <numeric>

#include <fmt/format.h>

namespace quillon::bench {
namespace {

// A template that products are made from. `sizes` only views one of the constant arrays below,
// which live as long as the program.
struct Subject {
  std::string_view name;  // as the marketplace's subject
  std::string_view item;  // what one product of it is called
  std::int64_t id;
  std::span<const std::string_view> sizes;
  // The two bounds are for the price after a typical discount, not the list price;
  // make_seller_catalog() raises the draw before it takes the discount off.
  double lowest_price;
  double highest_price;
  double buyout_share;
};

// One entry rather than none, so that a product without sizes still gets one size record with a
// barcode.
constexpr std::array<std::string_view, 1> no_sizes = {"0"};
constexpr std::array<std::string_view, 4> clothes = {"S", "M", "L", "XL"};
constexpr std::array<std::string_view, 5> shoes = {"38", "39", "40", "41", "42"};
constexpr std::array<std::string_view, 3> bedding = {"1,5 сп", "2 сп", "Евро"};

// Products take the subjects in turn by index, so reordering or adding entries changes what each
// product is.
constexpr std::array<Subject, 10> subjects = {{
    {"Футболки", "Футболка хлопковая", 192, clothes, 590, 1990, 0.72},
    {"Худи", "Худи оверсайз", 1724, clothes, 1890, 4990, 0.68},
    {"Платья", "Платье миди", 69, clothes, 1490, 5990, 0.45},
    {"Кроссовки", "Кроссовки беговые", 105, shoes, 2490, 7990, 0.55},
    {"Постельное белье", "Комплект постельного белья", 2186, bedding, 1990, 6490, 0.86},
    {"Кружки", "Кружка керамическая", 5367, no_sizes, 290, 990, 0.93},
    {"Рюкзаки", "Рюкзак городской", 350, no_sizes, 1290, 4490, 0.88},
    {"Чехлы для телефонов", "Чехол силиконовый", 6620, no_sizes, 190, 790, 0.90},
    {"Полотенца", "Полотенце махровое", 3172, no_sizes, 390, 1490, 0.91},
    {"Игрушки мягкие", "Игрушка мягкая", 4405, no_sizes, 490, 2490, 0.89},
}};

constexpr std::array<std::string_view, 8> brands = {"Северный лён", "Тёплый дом", "Urban Line", "Мята",
                                                    "Кот и Ко",     "Полярис",    "Ромашка",    "Gridline"};

// The order carries meaning: products store indexes into this table, and the first office holds
// each product.
constexpr std::array<SellerOffice, 12> offices = {{
    {"Коледино", 507, "ЦФО", "Центральный"},
    {"Электросталь", 120762, "ЦФО", "Центральный"},
    {"Подольск", 117501, "ЦФО", "Центральный"},
    {"Тула", 206348, "ЦФО", "Центральный"},
    {"Санкт-Петербург (Уткина Заводь)", 2737, "СЗФО", "Северо-Западный"},
    {"Казань", 117986, "ПФО", "Приволжский"},
    {"Сарапул", 301987, "ПФО", "Приволжский"},
    {"Краснодар (Тихорецкая)", 130744, "ЮФО", "Южный"},
    {"Волгоград", 301229, "ЮФО", "Южный"},
    {"Невинномысск", 208277, "СКФО", "Северо-Кавказский"},
    {"Екатеринбург - Испытателей 14г", 1733, "УФО", "Уральский"},
    {"Новосибирск СГТ", 686, "СФО", "Сибирский"},
}};

constexpr std::string_view central = "Центральный федеральный округ";
constexpr std::string_view north_west = "Северо-Западный федеральный округ";
constexpr std::string_view volga = "Приволжский федеральный округ";
constexpr std::string_view south = "Южный федеральный округ";
constexpr std::string_view caucasus = "Северо-Кавказский федеральный округ";
constexpr std::string_view ural = "Уральский федеральный округ";
constexpr std::string_view siberia = "Сибирский федеральный округ";
constexpr std::string_view far_east = "Дальневосточный федеральный округ";

// The weights are relative: they add up to 78.7, not 100, so Москва has 18 / 78.7, about 23 % of
// the orders. The district ДВФО has buyers here but no entry in `offices`, so a lookup of an
// office by a buyer's district must allow for no match.
constexpr std::array<BuyerRegion, 24> regions = {{
    {central, "Москва", "ЦФО", 18},
    {central, "Московская область", "ЦФО", 10},
    {central, "Воронежская область", "ЦФО", 2},
    {central, "Тульская область", "ЦФО", 1.5},
    {central, "Ярославская область", "ЦФО", 1},
    {north_west, "Санкт-Петербург", "СЗФО", 7},
    {north_west, "Ленинградская область", "СЗФО", 2},
    {volga, "Республика Татарстан", "ПФО", 3},
    {volga, "Нижегородская область", "ПФО", 2.5},
    {volga, "Самарская область", "ПФО", 2.5},
    {volga, "Республика Башкортостан", "ПФО", 2.5},
    {volga, "Пермский край", "ПФО", 1.5},
    {south, "Краснодарский край", "ЮФО", 4},
    {south, "Ростовская область", "ЮФО", 3},
    {south, "Волгоградская область", "ЮФО", 1.5},
    {caucasus, "Ставропольский край", "СКФО", 2},
    {caucasus, "Республика Дагестан", "СКФО", 2},
    {ural, "Свердловская область", "УФО", 3},
    {ural, "Челябинская область", "УФО", 2},
    {ural, "Тюменская область", "УФО", 1.5},
    {siberia, "Новосибирская область", "СФО", 2},
    {siberia, "Красноярский край", "СФО", 2},
    {far_east, "Приморский край", "ДВФО", 1.2},
    {far_east, "Хабаровский край", "ДВФО", 1},
}};

// The upper bound is excluded. Each call advances the shared generator.
double uniform(std::mt19937_64& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

// A price ending in 90 kopecks of roubles, as shelves show them: 1 290, 2 490.
double shelf_price(double price) { return std::max(90.0, std::round(price / 100.0) * 100.0 - 10.0); }

// The offices of a product: the best sellers lie in every office, the tail in two or three of the
// central ones and a few more, in the order the offices are listed (the largest first).
std::vector<std::size_t> offices_of(std::size_t rank, std::size_t products, std::mt19937_64& random) {
  // Runs from 1 for the best seller down to almost 0 for the last rank; the max() keeps the
  // division from a zero count.
  const double top = 1.0 - static_cast<double>(rank) / static_cast<double>(std::max<std::size_t>(products, 1));
  // Squaring makes the number fall fast: among 100 products rank 0 gets 2 + 10 = 12 offices, rank
  // 50 gets 2 + 2.5, cut to 4, and rank 99 gets 2.
  const std::size_t count = std::clamp<std::size_t>(static_cast<std::size_t>(2 + top * top * 10.0), 2, offices.size());
  std::vector<std::size_t> chosen(offices.size());
  std::iota(chosen.begin(), chosen.end(), 0);
  // The first stays (every product lies in the largest office); the others are drawn.
  std::shuffle(chosen.begin() + 1, chosen.end(), random);
  // Cut while still shuffled, then sorted: sorting first would keep the same leading offices for
  // each product instead of drawn ones.
  chosen.resize(count);
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace

std::span<const SellerOffice> seller_offices() { return offices; }
std::span<const BuyerRegion> buyer_regions() { return regions; }

SellerCatalog make_seller_catalog(int products, int days, double orders_per_product_day, std::mt19937_64& random) {
  // A count of zero or less still gives one product, so the divisions and remainders below have
  // something to work on.
  const auto count = static_cast<std::size_t>(std::max(products, 1));
  // The demand ranks, drawn, so that the best seller is no particular product.
  std::vector<std::size_t> ranks(count);
  std::iota(ranks.begin(), ranks.end(), 0);
  std::shuffle(ranks.begin(), ranks.end(), random);
  // The sum of 1 / rank that scales the demand. For 3 products at 2 orders each it is 1.833, and
  // the 6 orders split into about 3.27, 1.64 and 1.09.
  double harmonic = 0;
  for (std::size_t rank = 1; rank <= count; ++rank) harmonic += 1.0 / static_cast<double>(rank);
  const double all_orders = orders_per_product_day * static_cast<double>(count);

  SellerCatalog catalog;
  catalog.products.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Subject& subject = subjects[i % subjects.size()];
    // The brand changes after each full round of subjects, so 10 subjects and 8 brands give 80
    // pairs before one repeats; the number in the name keeps the names distinct.
    const std::string_view brand = brands[(i / subjects.size()) % brands.size()];
    SellerProduct product;
    product.nm_id = 180'000'000 + static_cast<std::int64_t>(i) * 37;
    product.name = fmt::format("{} {} {}", subject.item, brand, i + 1);
    product.vendor_code = fmt::format("QL-{}-{:04}", subject.id, i + 1);
    product.brand = brand;
    product.subject = subject.name;
    product.subject_id = subject.id;
    for (std::size_t s = 0; s < subject.sizes.size(); ++s) {
      // Ten ids are set aside for a product, so a size list longer than ten would run into the
      // next product's ids. Product index 2 with size index 3 gets 400000023.
      const std::int64_t chrt = 400'000'000 + static_cast<std::int64_t>(i) * 10 + static_cast<std::int64_t>(s);
      // The id is padded to 11 digits after the prefix, which makes 13 characters: 400000023
      // becomes 2000400000023.
      product.sizes.push_back({std::string(subject.sizes[s]), chrt, fmt::format("20{:011}", chrt)});
    }
    // The factor 1.8 makes up for the discount drawn next. A draw of 1000 becomes 1800 and then
    // 1790 on the shelf, and 45 % off leaves 984.5, near the draw.
    product.price = shelf_price(uniform(random, subject.lowest_price, subject.highest_price) * 1.8);
    // The remainder is 0 to 30, so the discount is 30 to 60 %.
    product.discount_percent = 30 + static_cast<int>(random() % 31);
    // Must come after the price and the discount are set, since price_with_discount() reads both.
    product.cost_price = std::round(product.price_with_discount() * uniform(random, 0.25, 0.45));
    // Ranks start at 0, hence the + 1. These means add up to all_orders over the catalogue.
    product.orders_per_day = all_orders / (static_cast<double>(ranks[i] + 1) * harmonic);
    // The spread can push a subject past a sensible share: 0.93 + 0.08 would be 1.01 and is held
    // at 0.97.
    product.buyout_share = std::clamp(subject.buyout_share + uniform(random, -0.08, 0.08), 0.2, 0.97);
    // One product in ten starts within the first half of the span.
    product.first_day = random() % 10 == 0 ? static_cast<int>(random() % static_cast<std::uint64_t>(std::max(days / 2, 1))) : 0;
    // Uses the same rank as the demand, so products that sell more lie in at least as many
    // offices.
    product.offices = offices_of(ranks[i], count, random);
    // The best sellers are advertised, and some of the others.
    product.advertised = ranks[i] < count / 10 || random() % 20 == 0;
    catalog.products.push_back(std::move(product));
  }
  return catalog;
}

}  // namespace quillon::bench
