/*
 * Computes the localization report from a period's order routes and projects how extra orders
 * through chosen warehouses would change it. One classifying pass sorts the orders into counters
 * and first-seen tallies; the report then weights each SKU's orders by the coefficients of its
 * local share, and the warnings are written from the same counters. The simulation runs that whole
 * computation twice, on the real routes and on the routes with invented orders appended, and
 * prices the difference of the two indexes.
 */
#include "app/logistics/localization.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/logistics/first_seen.h"
#include "app/logistics/rounding.h"
#include "core/json/record.h"
#include "core/text/plural_ru.h"

namespace quillon::logistics {

// Each `json_table` here builds its table on the first call and returns the same static object
// afterwards, so the reference stays valid. The quoted names are the JSON keys, apart from the C++
// member names; of all these tables only `abc_class` carries the `optional` flag.
const json::RecordTable& LocalizationSkuRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LocalizationSkuRow", {
      field<&LocalizationSkuRow::nm_id>("nm_id"),
      field<&LocalizationSkuRow::product_name>("product_name"),
      field<&LocalizationSkuRow::orders>("orders"),
      field<&LocalizationSkuRow::local_orders>("local_orders"),
      field<&LocalizationSkuRow::local_share_pct>("local_share_pct"),
      field<&LocalizationSkuRow::ktr>("ktr"),
      field<&LocalizationSkuRow::krp_pct>("krp_pct"),
      field<&LocalizationSkuRow::contribution_to_il>("contribution_to_il"),
      field<&LocalizationSkuRow::abc_class>("abc_class", optional),
  }};
  return table;
}

const json::RecordTable& WarehouseShipmentRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WarehouseShipmentRow", {
      field<&WarehouseShipmentRow::office_name>("office_name"),
      field<&WarehouseShipmentRow::federal_district>("federal_district"),
      field<&WarehouseShipmentRow::orders_shipped>("orders_shipped"),
      field<&WarehouseShipmentRow::share_of_total_pct>("share_of_total_pct"),
  }};
  return table;
}

const json::RecordTable& RouteCell::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RouteCell", {
      field<&RouteCell::warehouse_fo>("warehouse_fo"),
      field<&RouteCell::destination_fo>("destination_fo"),
      field<&RouteCell::orders>("orders"),
      field<&RouteCell::is_local>("is_local"),
  }};
  return table;
}

const json::RecordTable& LocalizationReport::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LocalizationReport", {
      field<&LocalizationReport::computed_at>("computed_at"),
      field<&LocalizationReport::computed_for_date>("computed_for_date"),
      field<&LocalizationReport::period_start>("period_start"),
      field<&LocalizationReport::period_end>("period_end"),
      field<&LocalizationReport::localization_index>("localization_index"),
      field<&LocalizationReport::distribution_index_pct>("distribution_index_pct"),
      field<&LocalizationReport::total_orders>("total_orders"),
      field<&LocalizationReport::local_orders>("local_orders"),
      field<&LocalizationReport::local_share_pct>("local_share_pct"),
      field<&LocalizationReport::exception_orders>("exception_orders"),
      field<&LocalizationReport::per_sku>("per_sku"),
      field<&LocalizationReport::per_warehouse>("per_warehouse"),
      field<&LocalizationReport::heatmap>("heatmap"),
      field<&LocalizationReport::warnings>("warnings"),
  }};
  return table;
}

const json::RecordTable& SimulationInput::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SimulationInput", {
      field<&SimulationInput::nm_id>("nm_id"),
      field<&SimulationInput::destination_office_name>("destination_office_name"),
      field<&SimulationInput::additional_orders>("additional_orders"),
  }};
  return table;
}

const json::RecordTable& LocalizationSimulation::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LocalizationSimulation", {
      field<&LocalizationSimulation::baseline_il>("baseline_il"),
      field<&LocalizationSimulation::baseline_irp_pct>("baseline_irp_pct"),
      field<&LocalizationSimulation::projected_il>("projected_il"),
      field<&LocalizationSimulation::projected_irp_pct>("projected_irp_pct"),
      field<&LocalizationSimulation::savings_per_month_rub>("savings_per_month_rub"),
      field<&LocalizationSimulation::assumptions>("assumptions"),
  }};
  return table;
}

namespace {

constexpr text::RuNoun orders{"заказ", "заказа", "заказов"};

// The Russian participle has one singular and one plural form, so the plural is passed for both
// the "few" and the "many" case.
std::string_view skipped(std::uint64_t count) {
  return text::plural_ru(static_cast<std::int64_t>(count), "пропущен", "пропущены", "пропущены");
}

struct Coefficients {
  double below;  // the row holds local shares under this bound
  double ktr;
  double krp_pct;
};

// Bounds are strict: a share equal to a bound belongs to the next row; the last row has none.
constexpr std::array<Coefficients, 20> coefficient_table{{
    {5, 2.00, 2.50},  {10, 1.95, 2.45}, {15, 1.85, 2.40}, {20, 1.75, 2.35}, {25, 1.65, 2.30},
    {30, 1.60, 2.25}, {35, 1.50, 2.20}, {40, 1.40, 2.15}, {45, 1.30, 2.10}, {50, 1.20, 2.05},
    {55, 1.00, 2.00}, {60, 0.97, 2.00}, {65, 0.95, 0},    {70, 0.92, 0},    {75, 0.90, 0},
    {80, 0.80, 0},    {85, 0.72, 0},    {90, 0.65, 0},    {95, 0.55, 0},    {std::numeric_limits<double>::infinity(), 0.50, 0},
}};

// Takes the first row whose bound exceeds the share, so the table must stay in ascending order of
// `below`. A share of 55 is not under 55 and falls to the row of 60: ktr 0.97, krp 2.00. A share
// of 60 goes on to the row of 65: ktr 0.95, krp 0.
const Coefficients& coefficients_for(double local_share_pct) {
  for (const Coefficients& row : coefficient_table) {
    if (local_share_pct < row.below) return row;
  }
  // Every finite share has returned by now, because the last bound is infinity.
  return coefficient_table.back();
}

constexpr std::string_view exception_marker = "СГТ";
constexpr std::size_t unresolved_names_listed = 5;

// One SKU's orders from warehouses without the exception marker; its local share is taken from
// these alone.
struct SkuCounts {
  std::int64_t nm_id = 0;
  std::uint64_t orders = 0;
  std::uint64_t local_orders = 0;
};

// What the classifying pass over the orders gathers.
struct Tally {
  // Orders with both ends resolved, exceptions included. The foreign ones, those without a
  // destination and those from unknown warehouses stay outside, so `total` is the denominator of
  // every overall share.
  std::uint64_t total = 0;
  std::uint64_t local = 0;
  std::uint64_t exceptions = 0;
  std::uint64_t foreign = 0;
  std::uint64_t without_destination = 0;
  std::set<std::string> unresolved;  // byte order, for the warning
  FirstSeen<std::int64_t, SkuCounts> skus;
  FirstSeen<std::string_view, WarehouseShipmentRow> warehouses;
  FirstSeen<TextPair, RouteCell, TextPairHash> routes;
};

// Each route ends in one of four ways: unknown warehouse, foreign warehouse, no destination, or
// counted. The tests run in that order, so an order from abroad that also lacks a destination is
// reported as foreign only. The warehouse tally's keys are views, so the routes' texts must
// outlive the tally.
Tally classify(std::span<const OrderRoute> routes, const WarehouseDistrictMap& map) {
  Tally tally;
  WarehousePlaces places(map);
  DistrictCodes destinations;
  for (const OrderRoute& route : routes) {
    const WarehousePlace place = places.of(route.warehouse);
    if (!place.known) {
      // Only the name is kept, not the number of orders; the set makes a name that comes many
      // times count once.
      tally.unresolved.emplace(route.warehouse);
      continue;
    }
    const std::uint64_t orders = route.orders;
    if (!place.code) {
      tally.foreign += orders;
      continue;
    }
    const auto destination = destinations.of(route.oblast_okrug_name);
    if (!destination) {
      tally.without_destination += orders;
      continue;
    }
    const bool local = same_macro_region(*place.code, *destination);
    tally.total += orders;
    if (local) tally.local += orders;
    // Marked orders count in the total, the local orders, the warehouses and the routes, but not
    // in any SKU; the report brings them back into the index with a weight of their own.
    if (route.warehouse.contains(exception_marker)) {
      tally.exceptions += orders;
    } else {
      // The reference points into a vector that may grow at the next `at` on the same tally, so it
      // must not be kept beyond this block.
      SkuCounts& sku = tally.skus.at(route.nm_id, [&] { return SkuCounts{route.nm_id}; });
      sku.orders += orders;
      if (local) sku.local_orders += orders;
    }
    tally.warehouses
        .at(route.warehouse, [&] { return WarehouseShipmentRow{std::string(route.warehouse), std::string(*place.code)}; })
        .orders_shipped += orders;
    // `is_local` is set only when the cell is made. That is enough, because it depends on the two
    // codes alone and these are the cell's key.
    tally.routes
        .at({*place.code, *destination},
            [&] { return RouteCell{std::string(*place.code), std::string(*destination), 0, local}; })
        .orders += orders;
  }
  return tally;
}

// The caller makes sure that `whole` is not zero.
double percent(std::uint64_t part, std::uint64_t whole) {
  return static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// Reads only the counters and the unresolved names, never the three first-seen tallies, which the
// report has partly moved out by the time it calls this.
std::vector<std::string> warnings_of(const Tally& tally) {
  std::vector<std::string> warnings;
  if (!tally.unresolved.empty()) {
    std::vector<std::string_view> listed;
    for (const std::string& name : tally.unresolved) {
      if (listed.size() == unresolved_names_listed) break;
      listed.push_back(name);
    }
    // With seven unresolved names, five are listed and the text ends in " и ещё 2"; with five or
    // fewer the tail is left out.
    const std::size_t others = tally.unresolved.size() - listed.size();
    warnings.push_back(fmt::format("Неизвестные склады ({}) — заказы пропущены: {}{}", tally.unresolved.size(),
                                   fmt::join(listed, ", "), others > 0 ? fmt::format(" и ещё {}", others) : ""));
  }
  if (tally.without_destination > 0) {
    warnings.push_back(fmt::format("{} без региона получателя — {}", text::count_ru(tally.without_destination, orders),
                                   skipped(tally.without_destination)));
  }
  if (tally.foreign > 0) {
    warnings.push_back(
        fmt::format("{} с зарубежных складов — {} из ИЛ (расчёт по РФ-логистике)", text::count_ru(tally.foreign, orders),
                    text::plural_ru(static_cast<std::int64_t>(tally.foreign), "исключён", "исключены", "исключены")));
  }
  // A total of 0 gets its own message, 1 to 99 the one about scarce data, and 100 or more neither.
  if (tally.total == 0) {
    warnings.emplace_back("Ни один заказ не удалось классифицировать — ИЛ по умолчанию 1.0");
  } else if (tally.total < 100) {
    warnings.push_back(fmt::format(
        "Недостаточно данных для надёжного ИЛ — {} за период (рекомендуется ≥ 100)", text::count_ru(tally.total, orders)));
  }
  return warnings;
}

// The sort must be stable: rows with equal keys keep the order in which classification first saw
// them.
template <class Row, class Key>
void sort_descending(std::vector<Row>& rows, Key key) {
  std::ranges::stable_sort(rows, std::ranges::greater{}, key);
}

}  // namespace

LocalizationReport compute_localization_index(std::span<const OrderRoute> routes, const LocalizationLookups& lookups,
                                              std::string computed_at, std::string period_start,
                                              std::string period_end) {
  LocalizationReport report;
  report.computed_at = std::move(computed_at);
  report.computed_for_date = period_end;
  report.period_start = std::move(period_start);
  report.period_end = std::move(period_end);
  // Without routes the index fields keep their initial values, and this is the only warning given.
  if (routes.empty()) {
    report.warnings.emplace_back("Нет данных за период — ИЛ по умолчанию 1.0");
    return report;
  }

  Tally tally = classify(routes, lookups.warehouses);
  // Stands in for the total as a divisor, so that a period in which nothing was classified does
  // not divide by zero.
  const double total_or_one = static_cast<double>(std::max<std::uint64_t>(tally.total, 1));
  double ktr_sum = 0;
  double krp_sum = 0;
  for (const SkuCounts& sku : tally.skus.entries()) {
    const double share = percent(sku.local_orders, sku.orders);
    // The row is chosen by the unrounded share; rounding to two digits first could lift 54.996 to
    // 55 and into the next row.
    const Coefficients& coefficients = coefficients_for(share);
    const double orders = static_cast<double>(sku.orders);
    ktr_sum += coefficients.ktr * orders;
    krp_sum += coefficients.krp_pct * orders;
    const auto name = lookups.names.find(sku.nm_id);
    const auto abc_class = lookups.abc_classes.find(sku.nm_id);
    // The contribution is the SKU's part of the index: 40 orders at ktr 1.20 out of 100 in total
    // give 0.48. A SKU without a known name gets an empty one, and without a class no value.
    report.per_sku.push_back({
        sku.nm_id,
        name != lookups.names.end() ? name->second : std::string(),
        sku.orders,
        sku.local_orders,
        round_to(share, 2),
        coefficients.ktr,
        coefficients.krp_pct,
        round_to(orders * coefficients.ktr / total_or_one, 4),
        abc_class != lookups.abc_classes.end() ? std::optional(abc_class->second) : std::nullopt,
    });
  }

  report.total_orders = tally.total;
  report.local_orders = tally.local;
  report.exception_orders = tally.exceptions;
  if (tally.total > 0) {
    const double total = static_cast<double>(tally.total);
    // Exception orders enter with a weight of 1. For 80 orders at ktr 1.20 and 20 exceptions the
    // index is (96 + 20) / 100 = 1.16.
    report.localization_index = round_to((ktr_sum + static_cast<double>(tally.exceptions)) / total, 4);
    // Exceptions add nothing to this sum but remain in the total, so they pull the average down.
    report.distribution_index_pct = round_to(krp_sum / total, 4);
    report.local_share_pct = round_to(percent(tally.local, tally.total), 2);
  }

  // Moves the rows out of the tally; its warehouse index is of no use from here on.
  report.per_warehouse = std::move(tally.warehouses.entries());
  for (WarehouseShipmentRow& row : report.per_warehouse) {
    row.share_of_total_pct = round_to(static_cast<double>(row.orders_shipped) / total_or_one * 100.0, 2);
  }
  report.heatmap = std::move(tally.routes.entries());
  // This key is already rounded to four digits, so SKUs that differ only beyond them tie and stay
  // in first-seen order.
  sort_descending(report.per_sku, &LocalizationSkuRow::contribution_to_il);
  sort_descending(report.per_warehouse, &WarehouseShipmentRow::orders_shipped);
  sort_descending(report.heatmap, &RouteCell::orders);
  report.warnings = warnings_of(tally);
  return report;
}

// Both reports come from the same function and lookups, so their difference is due to the appended
// orders alone. Lines that cannot be simulated are skipped with a note in `assumptions`, never as
// an error.
LocalizationSimulation simulate_localization_impact(std::span<const OrderRoute> routes,
                                                    const LocalizationLookups& lookups,
                                                    std::span<const SimulationInput> simulations,
                                                    double cost_per_order, std::int64_t period_days) {
  // The date texts stay empty because only the indexes and the order total are read from this
  // report.
  const LocalizationReport baseline = compute_localization_index(routes, lookups, "", "", "");

  // Each SKU's past buyer districts in list order, every order counting.
  std::unordered_map<std::int64_t, std::vector<std::string_view>> destinations;
  for (const OrderRoute& route : routes) {
    // Every SKU in the routes gets an entry, even one whose orders classification leaves out, so
    // having a history here does not mean counting in the index.
    std::vector<std::string_view>& past = destinations[route.nm_id];
    // The district is repeated once per order, so a route of three orders weighs three times as
    // much in the round below as a route of one.
    past.insert(past.end(), route.orders, route.oblast_okrug_name);
  }

  LocalizationSimulation simulation;
  std::vector<OrderRoute> projected(routes.begin(), routes.end());
  for (const SimulationInput& line : simulations) {
    const auto history = destinations.find(line.nm_id);
    // Zero is tested before the history, so a line with no orders gets this note even for a SKU
    // that was never sold.
    if (line.additional_orders == 0) {
      simulation.assumptions.push_back(fmt::format("SKU {} — пропущен (additional_orders = 0)", line.nm_id));
    } else if (history == destinations.end()) {
      simulation.assumptions.push_back(
          fmt::format("SKU {} нет в истории за период — симуляция пропущена", line.nm_id));
    } else {
      const auto& past = history->second;
      // Deals the new orders round the past districts. With a past of ЦФО, ЦФО, ПФО, five orders
      // go to ЦФО, ЦФО, ПФО, ЦФО, ЦФО. The past is not extended, so a second line for the same SKU
      // starts again from its first district.
      for (std::uint32_t j = 0; j < line.additional_orders; ++j) {
        projected.push_back({line.nm_id, line.destination_office_name, past[j % past.size()]});
      }
      simulation.assumptions.push_back(fmt::format("SKU {}: +{} через «{}»", line.nm_id,
                                                   text::count_ru(line.additional_orders, orders),
                                                   line.destination_office_name));
    }
  }
  const LocalizationReport after = compute_localization_index(projected, lookups, "", "", "");

  // Scales the counted orders to 30 days: 450 orders in 90 days make 150 a month. A period under
  // one day gives 0, and so no savings, instead of a division by zero.
  const double monthly_orders =
      period_days < 1 ? 0.0
                      : static_cast<double>(baseline.total_orders) * 30.0 / static_cast<double>(period_days);
  // The nouns differ from `orders` above because "из" takes the genitive. Rounding the orders and
  // cutting the cost to whole roubles touch this text only; the savings use the full values.
  simulation.assumptions.push_back(fmt::format("Расчёт исходит из {}/мес и логистики {} ₽/заказ",
                                               text::count_ru(static_cast<std::int64_t>(std::round(monthly_orders)),
                                                              {"заказа", "заказов", "заказов"}),
                                               static_cast<std::int64_t>(std::trunc(cost_per_order))));
  simulation.baseline_il = baseline.localization_index;
  simulation.baseline_irp_pct = baseline.distribution_index_pct;
  simulation.projected_il = after.localization_index;
  simulation.projected_irp_pct = after.distribution_index_pct;
  // 150 orders a month at 50 roubles, with the index going from 1.20 to 1.10, save 150 × 50 × 0.10
  // = 750. If the projected index is higher, the result is negative, an added cost.
  simulation.savings_per_month_rub = round_to(
      monthly_orders * (cost_per_order * (baseline.localization_index - after.localization_index)), 2);
  return simulation;
}

}  // namespace quillon::logistics
