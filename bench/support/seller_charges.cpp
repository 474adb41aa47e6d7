/*
 * Draws the seller's penalties first and then the deductions, each in date order. A charge becomes
 * a row of its own table, a financial report line with the same day, product and amount, and a
 * notification built from the finished row. The draws come from the one random source in the fill,
 * so adding, removing or moving a draw changes what is generated after it. The sales must already
 * be in the fill for charges to follow them. Insert results are checked after both loops, and the
 * notifications are returned only if all three tables finished.
 */
#include "bench/support/seller_charges.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/analytics/financial_report_row.h"
#include "app/compliance/alerts.h"
#include "app/compliance/store/rows.h"
#include "bench/support/seller_trade.h"
#include "bench/support/table_insert.h"

namespace quillon::bench {
namespace {

constexpr std::int64_t first_charge_rrd_id = 2'900'000'000;

// `seconds` counts from the day's midnight: 30,000 gives 08:20:00. The hours wrap at 24 without
// moving the date, so callers stay below 86,400.
std::string stamp(const std::string& day, std::size_t seconds) {
  return fmt::format("{}T{:02}:{:02}:{:02}Z", day, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

// The product of a charge: one sold, so that charges fall on products in proportion to their sales.
std::size_t charged_product(SellerFill& fill) {
  // An entry of `sold` is one sale, so an even pick over the entries already weights the products:
  // one with 30 of 100 entries is hit about 30% of the time. Without sales, each product is
  // equally likely.
  return fill.sold.empty() ? fill.pick(fill.catalog.products.size()) : fill.sold[fill.pick(fill.sold.size())].product;
}

// The days of `count` charges, in order.
std::vector<std::size_t> charge_days(SellerFill& fill, std::size_t count) {
  std::vector<std::size_t> days;
  for (std::size_t i = 0; i < count; ++i) days.push_back(fill.pick(fill.days.size()));
  std::ranges::sort(days);
  return days;
}

// One instance serves both kinds of charge, so their report lines share a single id sequence:
// after 3,000 penalties the first deduction gets 2,900,003,000.
class ChargeLines {
 public:
  explicit ChargeLines(SellerFill& fill)
      : fill_(fill), insert_(fill.connection, "financial_reports", analytics::FinancialReportRow::json_table()) {}

  // `operation` "Штраф" with `penalty`, or "Удержание" with `deduction`.
  void add(std::size_t day, const SellerProduct& product, const char* operation, const char* kind, double penalty,
           double deduction) {
    analytics::FinancialReportRow row = report_line(fill_.days[day], product);
    row.rrd_id = next_rrd_id_++;
    row.supplier_oper_name = operation;
    row.bonus_type_name = kind;
    row.penalty = penalty;
    row.deduction = deduction;
    insert_.add_record(row);
  }

  std::expected<void, sqlite::Error> finish() const { return insert_.finish(); }

 private:
  SellerFill& fill_;
  TableInsert insert_;
  std::int64_t next_rrd_id_ = first_charge_rrd_id;
};

}  // namespace

std::expected<std::vector<db::NewNotification>, sqlite::Error> write_charges(SellerFill& fill) {
  std::vector<db::NewNotification> notifications;
  if (fill.days.empty()) return notifications;
  const std::string synced = fill.days.back() + "T06:40:00Z";
  ChargeLines lines(fill);
  TableInsert penalties(fill.connection, "wb_penalties", compliance::WbPenaltyRow::json_table());
  std::int64_t dim_id = 700'000'000;
  for (const std::size_t day : charge_days(fill, fill.shape.penalties)) {
    const SellerProduct& product = fill.catalog.products[charged_product(fill)];
    compliance::WbPenaltyRow row;
    // Steps of 1 to 50 keep the ids unique and rising, with gaps between them.
    row.dim_id = dim_id += 1 + static_cast<std::int64_t>(fill.pick(50));
    row.nm_id = product.nm_id;
    row.subject_name = product.subject;
    row.prc_over = 20 + static_cast<double>(fill.pick(80));
    row.width_sup = 20;
    row.length_sup = 30;
    row.height_sup = 5;
    row.volume_sup = 3;
    // Each measured side is the declared one plus a draw of zero or more, so a package is never
    // measured smaller. Sides of 22, 33 and 6 give 4,356 / 1000 = 4.356, against the declared 20 ×
    // 30 × 5 / 1000 = 3.
    row.width = 20 + static_cast<std::int64_t>(fill.pick(6));
    row.length = 30 + static_cast<std::int64_t>(fill.pick(8));
    row.height = 5 + static_cast<std::int64_t>(fill.pick(4));
    row.volume = static_cast<double>(*row.width * *row.length * *row.height) / 1000.0;
    row.photo_urls_json = fmt::format(R"(["https://photos.wbbasket.ru/measurement/{}.jpg"])", row.dim_id);
    row.dt_bonus = stamp(fill.days[day], 30'000 + fill.pick(20'000));
    row.is_valid = fill.share() < 0.9;
    row.penalty_amount = std::round(50 + fill.share() * 900);
    row.seller_id = 1;
    row.synced_at = synced;
    penalties.add_record(row);
    lines.add(day, product, "Штраф", "Штраф за занижение габаритов упаковки", row.penalty_amount, 0);
    notifications.push_back(compliance::build_penalty_notification(row, row.dt_bonus));
  }
  TableInsert deductions(fill.connection, "wb_deductions", compliance::WbDeductionRow::json_table());
  std::int64_t shk = 19'000'000'000;
  for (const std::size_t day : charge_days(fill, fill.shape.deductions)) {
    const SellerProduct& product = fill.catalog.products[charged_product(fill)];
    const SellerSize& size = product.sizes[fill.pick(product.sizes.size())];
    compliance::WbDeductionRow row;
    row.dt_bonus = stamp(fill.days[day], 30'000 + fill.pick(20'000));
    row.nm_id = product.nm_id;
    row.old_shk_id = shk += 1 + static_cast<std::int64_t>(fill.pick(1000));
    row.old_color = "черный";
    row.old_size = size.name;
    row.old_sku = size.barcode;
    row.old_vendor_code = product.vendor_code;
    // The new item differs from the old one in its shk id and colour; size, barcode and vendor
    // code are the same.
    row.new_shk_id = shk + 1;
    row.new_color = "белый";
    row.new_size = size.name;
    row.new_sku = size.barcode;
    row.new_vendor_code = product.vendor_code;
    row.bonus_summ = std::round(100 + fill.share() * 1400);
    row.bonus_type = fill.share() < 0.6 ? "Подмена товара" : "Неверное вложение";
    row.seller_id = 1;
    row.synced_at = synced;
    deductions.add_record(row);
    lines.add(day, product, "Удержание", row.bonus_type->c_str(), 0, row.bonus_summ);
    notifications.push_back(compliance::build_deduction_notification(row, row.dt_bonus));
  }
  for (const auto* insert : {&penalties, &deductions}) {
    if (auto done = insert->finish(); !done) return std::unexpected(done.error());
  }
  if (auto done = lines.finish(); !done) return std::unexpected(done.error());
  return notifications;
}

}  // namespace quillon::bench
