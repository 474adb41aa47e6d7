/*
 * Simulates the seller's orders day by day and writes the rows they leave behind. trade() draws
 * new orders, which place_orders() ships from the stock and files in `due_` under the day their
 * outcome falls; settle() later turns each into report lines, stock movements and tallies, and may
 * file a sale again as a return. Days must be traded in order, since a skipped day's outcomes
 * would never settle. The stock's own day is not moved on here, and finish() closes the inserts
 * once trading is over.
 */
#include "bench/support/seller_trade.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "app/analytics/store/order_writers.h"
#include "app/raw/raw_to_db_mapper.h"
#include "core/time/calendar_day.h"

namespace quillon::bench {
namespace {

// Drawn when an order is placed; a refusal at the door is drawn separately from the product's
// buyout share.
constexpr double cancel_share = 0.05;
// Of the units bought out, not of all orders.
constexpr double return_share = 0.02;
constexpr double commission_percent = 24.5;
constexpr double acquiring_percent = 1.6;
constexpr double storage_per_unit_day = 0.12;  // roubles
constexpr const char* country = "Россия";

double round2(double value) { return std::round(value * 100.0) / 100.0; }

// The day's demand beside the mean: a weekly rhythm, a summer low, the year-end high, and a year's
// growth of a third over the span.
double demand_factor(std::size_t day, std::size_t days, time::CalendarDay date) {
  static constexpr double weekday_factors[] = {1.1, 1.05, 1.0, 0.98, 0.95, 0.92, 1.0};  // Sunday first
  const unsigned weekday = std::chrono::weekday(date).c_encoding();
  const auto ymd = std::chrono::year_month_day(date);
  // The share of the year gone by, 0 on its first day.
  const double year_day =
      static_cast<double>((date - std::chrono::sys_days(ymd.year() / 1 / 1)).count()) / 365.0;
  // The cosine gives 1.2 at New Year and 0.8 at midsummer; November and December get 0.25 more.
  const double season = 1.0 + 0.2 * std::cos(2 * std::numbers::pi * year_day) + (unsigned(ymd.month()) >= 11 ? 0.25 : 0);
  // Rises evenly from 0.8 on day 0 towards 1.2 at the end, so the middle of the span sits near 1.
  const double growth = 0.8 + 0.4 * static_cast<double>(day) / static_cast<double>(std::max<std::size_t>(days, 1));
  return weekday_factors[weekday] * season * growth;
}

// Text that does not parse becomes the default day instead of an error.
time::CalendarDay calendar_day(const std::string& text) { return time::parse_day(text).value_or(time::CalendarDay{}); }

}  // namespace

// Fills only what lines of any kind share. Amounts keep their defaults, and write() gives the row
// its number.
analytics::FinancialReportRow report_line(const std::string& day, const SellerProduct& product) {
  analytics::FinancialReportRow row;
  // Whole division gives seven days running the same report: days 19726 to 19732 since the epoch
  // all give 300002818. As the epoch began on a Thursday, so do these weeks.
  row.realizationreport_id = 300'000'000 + calendar_day(day).time_since_epoch().count() / 7;
  row.rr_dt = day;
  row.nm_id = product.nm_id;
  row.subject_name = product.subject;
  row.brand_name = product.brand;
  row.sa_name = product.vendor_code;
  row.site_country = country;
  return row;
}

SellerTrade::SellerTrade(SellerFill& fill, SellerStock& stock)
    : fill_(fill),
      stock_(stock),
      orders_geo_(fill.connection, "orders_geo", analytics::OrderGeoRow::json_table()),
      reports_(fill.connection, "financial_reports", analytics::FinancialReportRow::json_table()),
      orders_(fill.connection, "orders", analytics::OrderRow::json_table()),
      due_(fill.days.size()),
      products_(fill.catalog.products.size()),
      week_storage_(fill.catalog.products.size()) {
  for (const BuyerRegion& region : buyer_regions()) region_weights_.push_back(region.weight);
}

std::string SellerTrade::order_time(const Order& order) const {
  const std::uint32_t second = order.order_second;
  // Second 45296 of the day prints as 12:34:56.
  return fmt::format("{}T{:02}:{:02}:{:02}Z", fill_.days[order.order_day], second / 3600, second / 60 % 60, second % 60);
}

void SellerTrade::trade(std::size_t day) {
  // The tallies cover one day only, so they start from zero before anything is counted.
  std::ranges::fill(products_, ProductDay{});
  const double factor = demand_factor(day, fill_.days.size(), calendar_day(fill_.days[day]));
  for (std::size_t product = 0; product < fill_.catalog.products.size(); ++product) {
    const SellerProduct& sold = fill_.catalog.products[product];
    if (static_cast<int>(day) < sold.first_day) continue;
    const double mean = sold.orders_per_day * factor;
    const auto count = std::poisson_distribution<std::int64_t>(mean)(fill_.random);
    for (std::int64_t i = 0; i < count; ++i) place_orders(day, product);
  }
  // Outcomes are filed at least 2 days ahead, so neither the orders just placed nor settle()
  // itself can add to this list while it is walked.
  for (const Order& order : due_[day]) settle(day, order);
  due_[day] = {};
  // Comes after the settling, so that units brought back today are charged too.
  charge_storage(day);
}

void SellerTrade::place_orders(std::size_t day, std::size_t product) {
  const SellerProduct& sold = fill_.catalog.products[product];
  const auto region = static_cast<std::uint8_t>(
      std::discrete_distribution<std::size_t>(region_weights_.begin(), region_weights_.end())(fill_.random));
  // The middle sizes sell best.
  const std::size_t sizes = sold.sizes.size();
  std::size_t size = fill_.pick(sizes);
  // With 5 sizes the favoured index is 2. One or two sizes have no middle, and then no share is
  // drawn.
  if (sizes > 2 && fill_.share() < 0.4) size = sizes / 2;
  // The running number in the srid keeps orders apart; the shift leaves 48 random bits, which fill
  // its 12 hex digits.
  Order order{.product = static_cast<std::uint32_t>(product),
              .size = static_cast<std::uint8_t>(size),
              .office = 0,
              .region = region,
              .outcome = Order::Outcome::sale,
              .order_day = static_cast<std::uint32_t>(day),
              .order_second = static_cast<std::uint32_t>(fill_.pick(86'400)),
              .spp_percent = static_cast<double>(10 + fill_.pick(16)),
              .srid = fmt::format("{}.r{:012x}{:07x}.0.0", 10 + orders_placed_ % 90, fill_.random() >> 16, orders_placed_)};
  ++orders_placed_;
  // What the buyer pays: 1000 after the seller's discount, less 20 percent, is 800. The stock's
  // sums use this, the product tallies the 1000.
  const double paid = round2(sold.price_with_discount() * (100 - order.spp_percent) / 100.0);
  const auto office = stock_.take(product, size, buyer_regions()[region].district, paid);
  // A lost order leaves no row and no tally here, only the stock's lost count, though its running
  // number is spent.
  if (!office) return;
  order.office = static_cast<std::uint8_t>(*office);
  const bool cancelled = fill_.share() < cancel_share;
  ProductDay& tally = products_[product];
  ++tally.orders;
  tally.orders_sum += sold.price_with_discount();
  const BuyerRegion& buyer = buyer_regions()[region];
  const analytics::OrderGeoRow geo{fill_.days[day], sold.nm_id, order.srid, paid, cancelled,
                                   std::string(seller_offices()[order.office].name), country,
                                   std::string(buyer.okrug), std::string(buyer.region)};
  orders_geo_.add_record(geo);
  // A cancelled order still counts as an order. Its unit goes back at once, and with nothing filed
  // in `due_` it gets no report line.
  if (cancelled) {
    ++tally.cancels;
    tally.cancel_sum += sold.price_with_discount();
    stock_.bring_back(product, size, order.office);
    return;
  }
  const bool bought = fill_.share() < sold.buyout_share;
  order.outcome = bought ? Order::Outcome::sale : Order::Outcome::refusal;
  // A sale settles 2 to 6 days after the order, a refusal 3 to 8.
  const std::size_t settles = day + (bought ? 2 + fill_.pick(5) : 3 + fill_.pick(6));
  // An order whose outcome falls after the last day is still on its way.
  if (settles < due_.size()) due_[settles].push_back(std::move(order));
}

// Traced for 1000 after discount and an spp of 20: the amount is 800, the commission 24.5 - 2 =
// 22.5 percent or 225, split into 187.5 and 37.5, the acquiring fee 12.8, and the pay 1000 - 225 -
// 12.8 = 762.2.
void SellerTrade::priced(analytics::FinancialReportRow& row, const Order& order) const {
  const SellerProduct& sold = fill_.catalog.products[order.product];
  const double with_discount = sold.price_with_discount();
  row.quantity = 1;
  row.retail_price = sold.price;
  row.sale_percent = sold.discount_percent;
  row.retail_price_withdisc_rub = with_discount;
  row.retail_amount = round2(with_discount * (100 - order.spp_percent) / 100.0);
  row.ppvz_spp_prc = order.spp_percent;
  row.commission_percent = commission_percent;
  row.ppvz_kvw_prc_base = commission_percent;
  row.ppvz_kvw_prc = commission_percent - order.spp_percent / 10.0;
  row.ppvz_sales_commission = round2(with_discount * row.ppvz_kvw_prc / 100.0);
  row.ppvz_vw = round2(row.ppvz_sales_commission / 1.2);
  // Taken as the remainder, so that the two parts add up to the commission whatever the rounding.
  row.ppvz_vw_nds = round2(row.ppvz_sales_commission - row.ppvz_vw);
  row.acquiring_percent = acquiring_percent;
  row.acquiring_fee = round2(row.retail_amount * acquiring_percent / 100.0);
  row.ppvz_for_pay = round2(with_discount - row.ppvz_sales_commission - row.acquiring_fee);
}

analytics::FinancialReportRow SellerTrade::line(std::size_t day, const Order& order, const char* doc_type,
                                                const char* operation, const char* bonus_type) {
  const SellerProduct& sold = fill_.catalog.products[order.product];
  const BuyerRegion& buyer = buyer_regions()[order.region];
  analytics::FinancialReportRow row = report_line(fill_.days[day], sold);
  row.barcode = sold.sizes[order.size].barcode;
  row.ts_name = sold.sizes[order.size].name;
  row.doc_type_name = doc_type;
  row.supplier_oper_name = operation;
  row.bonus_type_name = bonus_type;
  row.order_dt = order_time(order);
  // Drawn anew for each line, between 08:00 and 19:59, so the lines of one order can differ in
  // time.
  row.sale_dt = fmt::format("{}T{:02}:{:02}:00Z", fill_.days[day], 8 + fill_.pick(12), fill_.pick(60));
  row.office_name = seller_offices()[order.office].name;
  row.country_name = country;
  row.oblast_okrug_name = buyer.okrug;
  row.region_name = buyer.region;
  row.srid = order.srid;
  return row;
}

void SellerTrade::write(analytics::FinancialReportRow& row) {
  // Numbers follow the order of writing, across all kinds of line.
  row.rrd_id = next_rrd_id_++;
  reports_.add_record(row);
}

void SellerTrade::settle(std::size_t day, const Order& order) {
  // Fixed by product, from 45 to 99 in steps of 9: product 10 pays 45 + 3 * 9 = 72.
  const double delivery = 45 + static_cast<double>(order.product % 7) * 9;
  switch (order.outcome) {
    case Order::Outcome::sale: {
      auto sale = line(day, order, "Продажа", "Продажа", "");
      priced(sale, order);
      write(sale);
      // The sale's row of `orders`, as the report's mapping makes it.
      for (const auto& [order_day, rows] : raw::map_sales_to_orders_by_date(std::span(&sale, 1))) {
        for (const analytics::OrderRow& row : rows) orders_.add_record(row);
      }
      auto delivered = line(day, order, "", "Логистика", "К клиенту при продаже");
      delivered.delivery_amount = 1;
      delivered.delivery_rub = delivery;
      delivered.dlv_prc = 1.6;
      write(delivered);
      stock_.note_buyout(order.product, order.size, order.office, sale.retail_amount);
      // Counted on the day of the buyout, so a day can show more buyouts than orders.
      ProductDay& tally = products_[order.product];
      ++tally.buyouts;
      tally.buyout_sum += sale.retail_price_withdisc_rub;
      fill_.sold.push_back({static_cast<std::uint32_t>(day), order.product, order.size});
      // A return comes 3 to 14 days after the sale, and one that would fall past the last day is
      // dropped.
      const std::size_t returned = day + 3 + fill_.pick(12);
      if (returned < due_.size() && fill_.share() < return_share) {
        // A copy, as the settled order is const and still belongs to today's list.
        Order back = order;
        back.outcome = Order::Outcome::return_of_sale;
        due_[returned].push_back(std::move(back));
      }
      return;
    }
    case Order::Outcome::refusal:
      // A refusal is charged both ways. It does not touch the tally's cancels, which count only
      // orders cancelled when placed.
      for (const char* way : {"К клиенту при отмене", "От клиента при отмене"}) {
        auto delivered = line(day, order, "", "Логистика", way);
        delivered.delivery_amount = 1;
        delivered.delivery_rub = delivery;
        write(delivered);
      }
      stock_.bring_back(order.product, order.size, order.office);
      return;
    case Order::Outcome::return_of_sale: {
      auto returned = line(day, order, "Возврат", "Возврат", "");
      // Same positive amounts as the sale; the document type marks the direction. The day's buyout
      // tally is not reduced.
      priced(returned, order);
      write(returned);
      auto back = line(day, order, "", "Логистика", "От клиента при возврате");
      back.return_amount = 1;
      back.delivery_rub = delivery;
      write(back);
      stock_.take_return(order.product, order.size, order.office);
      return;
    }
  }
}

// Each product's storage of the day, and on Mondays the week's as a line of the report.
void SellerTrade::charge_storage(std::size_t day) {
  const bool monday = std::chrono::weekday(calendar_day(fill_.days[day])) == std::chrono::Monday;
  for (std::size_t product = 0; product < products_.size(); ++product) {
    const double storage = round2(static_cast<double>(stock_.product_units(product)) * storage_per_unit_day);
    products_[product].storage = storage;
    // At 100 units a day costs 12, and a full week 84. The week runs from Tuesday through the
    // Monday that bills it; what gathers after the last Monday stays unbilled.
    week_storage_[product] += storage;
    if (!monday || week_storage_[product] == 0) continue;
    const SellerProduct& kept = fill_.catalog.products[product];
    analytics::FinancialReportRow row = report_line(fill_.days[day], kept);
    row.supplier_oper_name = "Хранение";
    row.storage_fee = round2(week_storage_[product]);
    row.office_name = seller_offices()[kept.offices.front()].name;
    write(row);
    week_storage_[product] = 0;
  }
}

std::expected<void, sqlite::Error> SellerTrade::finish() const {
  for (const TableInsert* insert : {&orders_geo_, &reports_, &orders_}) {
    // Stops at the first failure, leaving the later inserts unfinished.
    if (auto done = insert->finish(); !done) return done;
  }
  return {};
}

}  // namespace quillon::bench
