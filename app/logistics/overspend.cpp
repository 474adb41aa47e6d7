/*
 * Compares what was paid for deliveries with a baseline fee per delivery and reports the
 * difference by SKU, by pair of federal districts and in total. A period's deliveries are read
 * together with the warehouse map. Their own local deliveries set the baseline, which then prices
 * every delivery that has a known route and a usable fee. The resulting report is kept in the
 * application state, and both the money overview and the heatmap are copies made from it. The
 * breakdown of one route takes another path: it reads orders instead of deliveries, on each call,
 * and turns their counts into shares. The JSON tables at the top give the keys under which these
 * results are written.
 */
#include "app/logistics/overspend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "app/db/storage_errors.h"
#include "app/logistics/first_seen.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/logistics_memos.h"
#include "app/logistics/rounding.h"
#include "core/json/record.h"
#include "core/text/plural_ru.h"

namespace quillon::logistics {

// The array is static, so the returned span stays valid after the call.
// compute_logistics_overspend assigns only local and transfer, because a delivery without a route
// gets no row at all.
std::span<const std::string_view> enum_names(RouteClass) {
  static constexpr std::array<std::string_view, 3> names = {"local", "transfer", "unknown"};
  return names;
}

const json::RecordTable& Empirical::json_table() {
  using namespace json::fields;
  // Built on the first call and shared by later ones; the reference stays valid for the rest of
  // the program. The other tables here work the same way.
  static const json::RecordTable table{
      "Empirical", {field<&Empirical::local_sample_count>("local_sample_count")}, "empirical"};
  return table;
}

// The record has no fields because the type itself is the message: overspend_warnings only asks
// whether the baseline source holds this alternative.
const json::RecordTable& ZonalFallback::json_table() {
  static const json::RecordTable table{"ZonalFallback", {}, "zonal_fallback"};
  return table;
}

namespace {

// Appends the four keys shared by the SKU and route rows after the row's own keys, so those come
// first. The members belong to OverspendFigures, which is why Row has to be named in each field.
template <class Row>
std::vector<json::Field> figure_fields(std::vector<json::Field> keys) {
  using namespace json::fields;
  keys.push_back(field<&OverspendFigures::deliveries, Row>("deliveries"));
  keys.push_back(field<&OverspendFigures::klog_paid, Row>("klog_paid"));
  keys.push_back(field<&OverspendFigures::klog_ideal, Row>("klog_ideal"));
  keys.push_back(field<&OverspendFigures::overspend, Row>("overspend"));
  return keys;
}

}  // namespace

const json::RecordTable& OverspendSkuRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OverspendSkuRow",
                                       figure_fields<OverspendSkuRow>({field<&OverspendSkuRow::nm_id>("nm_id")})};
  return table;
}

const json::RecordTable& OverspendRouteRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OverspendRouteRow", figure_fields<OverspendRouteRow>({
      field<&OverspendRouteRow::warehouse_fo>("warehouse_fo"),
      field<&OverspendRouteRow::destination_fo>("destination_fo"),
      field<&OverspendRouteRow::route_class>("route_class"),
  })};
  return table;
}

const json::RecordTable& LogisticsOverspendReport::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LogisticsOverspendReport", {
      field<&LogisticsOverspendReport::period_from>("period_from"),
      field<&LogisticsOverspendReport::period_to>("period_to"),
      field<&LogisticsOverspendReport::total_klog_paid>("total_klog_paid"),
      field<&LogisticsOverspendReport::total_klog_ideal>("total_klog_ideal"),
      field<&LogisticsOverspendReport::overspend>("overspend"),
      field<&LogisticsOverspendReport::deliveries_total>("deliveries_total"),
      field<&LogisticsOverspendReport::deliveries_classified>("deliveries_classified"),
      field<&LogisticsOverspendReport::deliveries_unknown_route>("deliveries_unknown_route"),
      field<&LogisticsOverspendReport::overspend_by_sku>("overspend_by_sku"),
      field<&LogisticsOverspendReport::overspend_by_route>("overspend_by_route"),
      field<&LogisticsOverspendReport::baseline_source>("baseline_source"),
      field<&LogisticsOverspendReport::warnings>("warnings"),
  }};
  return table;
}

const json::RecordTable& LogisticsHeatmap::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LogisticsHeatmap", {
      field<&LogisticsHeatmap::period_from>("period_from"),
      field<&LogisticsHeatmap::period_to>("period_to"),
      field<&LogisticsHeatmap::routes>("routes"),
      field<&LogisticsHeatmap::total_klog_paid>("total_klog_paid"),
      field<&LogisticsHeatmap::total_klog_ideal>("total_klog_ideal"),
      field<&LogisticsHeatmap::overspend>("overspend"),
      field<&LogisticsHeatmap::baseline_source>("baseline_source"),
      field<&LogisticsHeatmap::deliveries_classified>("deliveries_classified"),
      field<&LogisticsHeatmap::deliveries_unknown_route>("deliveries_unknown_route"),
      field<&LogisticsHeatmap::warnings>("warnings"),
  }};
  return table;
}

const json::RecordTable& RouteOblastRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RouteOblastRow", {
      field<&RouteOblastRow::warehouse>("warehouse"),
      field<&RouteOblastRow::destination_oblast>("destination_oblast"),
      field<&RouteOblastRow::orders>("orders"),
  }};
  return table;
}

const json::RecordTable& RouteWarehouseShare::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RouteWarehouseShare", {
      field<&RouteWarehouseShare::warehouse>("warehouse"),
      field<&RouteWarehouseShare::orders>("orders"),
      field<&RouteWarehouseShare::share_pct>("share_pct"),
  }};
  return table;
}

const json::RecordTable& RouteDestinationShare::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RouteDestinationShare", {
      field<&RouteDestinationShare::destination_oblast>("destination_oblast"),
      field<&RouteDestinationShare::orders>("orders"),
      field<&RouteDestinationShare::share_pct>("share_pct"),
  }};
  return table;
}

const json::RecordTable& RouteBreakdown::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RouteBreakdown", {
      field<&RouteBreakdown::warehouse_fo>("warehouse_fo"),
      field<&RouteBreakdown::destination_fo>("destination_fo"),
      field<&RouteBreakdown::period_from>("period_from"),
      field<&RouteBreakdown::period_to>("period_to"),
      field<&RouteBreakdown::total_orders>("total_orders"),
      field<&RouteBreakdown::is_local>("is_local"),
      field<&RouteBreakdown::routes>("routes"),
      field<&RouteBreakdown::warehouses>("warehouses"),
      field<&RouteBreakdown::destinations>("destinations"),
  }};
  return table;
}

namespace {

// Used when the caller passes no number of days.
constexpr std::uint32_t default_period_days = 30;
// Fewer usable local deliveries than this are not averaged: four give the fallback fee, five give
// their mean.
constexpr std::size_t empirical_samples_needed = 5;
// Roubles per delivery, taken as the ideal fee when there are too few local samples.
constexpr double zone_fee_rub = 75.0;

// A single NaN or infinity would spoil every sum it entered, and a negative fee would lower them.
// Zero passes, so a free delivery still counts as a delivery. The baseline sampling and the paid
// fee share this test and so accept the same rows.
bool usable_fee(double fee) { return std::isfinite(fee) && fee >= 0; }

// Where a delivery's two texts lie in memory; no destination has no address and the greatest size.
// A read's texts are kept once (LogisticsDeliveries), so its deliveries name few such places, and
// equal places hold equal texts.
struct TextPlaces {
  const void* office_name = nullptr;
  std::size_t office_name_size = 0;
  const void* destination = nullptr;
  // Differs from the size of any real text, so a missing destination is not mistaken for an empty
  // one, whose address may also be null.
  std::size_t destination_size = std::numeric_limits<std::size_t>::max();

  // Keeps addresses only, without copying the texts, so a value is meaningful only while the
  // delivery's texts stay where they are.
  explicit TextPlaces(const LogisticsDelivery& delivery)
      : office_name(delivery.office_name.data()), office_name_size(delivery.office_name.size()) {
    if (!delivery.destination_district) return;
    destination = delivery.destination_district->data();
    destination_size = delivery.destination_district->size();
  }
  // Compares addresses and sizes, never characters. Equal texts stored at two places merely make
  // two entries that resolve to the same route.
  bool operator==(const TextPlaces&) const = default;
};

// Mixes the same four members that equality compares, so equal places hash alike. The arithmetic
// is unsigned and may wrap: for an office name of 3 bytes and no destination, the size part is 21
// plus the greatest size, which wraps to 20.
struct TextPlacesHash {
  std::size_t operator()(const TextPlaces& places) const {
    const std::hash<const void*> at;
    return (at(places.office_name) * 31 + at(places.destination)) * 31 + places.office_name_size * 7 +
           places.destination_size;
  }
};

// The routes of deliveries, each warehouse name and destination text resolved once per computation,
// and each place of a delivery's texts looked up once, without hashing the texts again.
class DeliveryRoutes {
 public:
  explicit DeliveryRoutes(const WarehouseDistrictMap& warehouses) : places_(warehouses) {}

  // The (warehouse code, destination code) of a delivery, none when either is unknown.
  std::optional<TextPair> of(const LogisticsDelivery& delivery) {
    const TextPlaces at(delivery);
    // An unknown route is remembered too, as an empty value, so a text that cannot be resolved is
    // also tried only once per place.
    if (const auto seen = routes_.find(at); seen != routes_.end()) return seen->second;
    return routes_.emplace(at, resolved(delivery)).first->second;
  }

 private:
  // Needs both ends: an unmapped warehouse, a missing destination or an unrecognised destination
  // text each give no route. The warehouse code goes first in the pair, and callers rely on that
  // order.
  std::optional<TextPair> resolved(const LogisticsDelivery& delivery) {
    const WarehousePlace place = places_.of(delivery.office_name);
    if (!place.code || !delivery.destination_district) return std::nullopt;
    const auto destination = destinations_.of(*delivery.destination_district);
    if (!destination) return std::nullopt;
    return TextPair{*place.code, *destination};
  }

  WarehousePlaces places_;
  DistrictCodes destinations_;
  // Keyed by address, so the deliveries must outlive this object unchanged. If a text were freed
  // and another of equal size took its place, the old route would be returned for it.
  std::unordered_map<TextPlaces, std::optional<TextPair>, TextPlacesHash> routes_;
};

double kopecks(double roubles) { return round_to(roubles, 2); }

// Adds up unrounded fees; rounding happens only in figures(), so many small rounding errors cannot
// pile up.
struct Sums {
  std::uint64_t deliveries = 0;
  double paid = 0;
  double ideal = 0;

  void add(double paid_fee, double ideal_fee) {
    ++deliveries;
    paid += paid_fee;
    ideal += ideal_fee;
  }
  // The overspend is rounded from the raw difference, not from the two rounded sums, so it may
  // differ from their difference by a kopeck. Paid 100.004 and ideal 50.006 give 100.00 and 50.01,
  // but an overspend of 50.00. It is negative when less was paid than the ideal.
  OverspendFigures figures() const { return {deliveries, kopecks(paid), kopecks(ideal), kopecks(paid - ideal)}; }
};

struct SkuSums {
  std::int64_t nm_id = 0;
  Sums sums;
};

// The class follows from the codes alone, so it is set once, when the route's entry is created,
// and the default is then replaced.
struct RouteSums {
  TextPair codes;
  RouteClass route_class = RouteClass::transfer;
  Sums sums;
};

// Greatest overspend first, negative ones last. The sort is stable, so rows with equal rounded
// values keep the order they arrived in.
template <class Row>
void by_overspend(std::vector<Row>& rows) {
  std::ranges::stable_sort(rows, std::ranges::greater{}, &Row::overspend);
}

// Reads the counts and the baseline source from the report, so it must run after they are filled
// in. Rejected fees come as a separate argument because they are not stored in the report.
std::vector<std::string> overspend_warnings(const LogisticsOverspendReport& report, std::uint64_t invalid_fees) {
  std::vector<std::string> warnings;
  if (report.deliveries_unknown_route > 0) {
    // The total follows "из" and so takes genitive forms, unlike the nominative ones in the next
    // warning. The closing verb agrees with the number of unknown routes, not with the total.
    warnings.push_back(fmt::format("Маршрут не определён у {} из {} — {} в расчёт перерасхода "
                                   "(нет данных о регионе получателя).",
                                   report.deliveries_unknown_route,
                                   text::count_ru(report.deliveries_total, {"доставки", "доставок", "доставок"}),
                                   text::plural_ru(report.deliveries_unknown_route, "она не вошла", "они не вошли", "они не вошли")));
  }
  if (invalid_fees > 0) {
    warnings.push_back(fmt::format("{} с некорректной стоимостью логистики {}.",
                                   text::count_ru(invalid_fees, {"доставка", "доставки", "доставок"}),
                                   text::plural_ru(static_cast<std::int64_t>(invalid_fees), "пропущена", "пропущены",
                                                   "пропущены")));
  }
  // A period without deliveries is left out here: its zero overspend is not caused by failed
  // attribution.
  if (report.deliveries_classified == 0 && report.deliveries_total > 0) {
    warnings.emplace_back("Не удалось атрибутировать ни одной доставки — перерасход равен 0 за неимением данных.");
  }
  if (std::holds_alternative<ZonalFallback>(report.baseline_source)) {
    warnings.emplace_back("База «идеальной» логистики взята зональной константой — локальных доставок в кабинете "
                          "мало. Оценка перерасхода грубая.");
  }
  return warnings;
}

// Sorts by the count that the member pointer `key` names, greatest first; ties keep their order.
template <class Row, class Key>
std::vector<Row> by_orders(std::vector<Row> rows, Key key) {
  std::ranges::stable_sort(rows, std::ranges::greater{}, key);
  return rows;
}

}  // namespace

// The fee actually charged is the tariff cost. An unusable one is handed back inside the error,
// and the caller then leaves the delivery out.
std::expected<double, RejectedFee> LogisticsBaseline::tariff_delivery_cost(const LogisticsDelivery& delivery) const {
  if (!usable_fee(delivery.delivery_rub)) return std::unexpected(RejectedFee{delivery.delivery_rub});
  return delivery.delivery_rub;
}

// One flat fee for every delivery, whatever its route, so this never fails.
std::expected<double, RejectedFee> LogisticsBaseline::ideal_delivery_cost(const LogisticsDelivery&) const {
  return ideal_per_delivery;
}

// Averages the fees of deliveries whose warehouse and destination lie in the same macro-region.
// Local fees of 40, 50, 60, 50 and 50 add up to 250 and give an ideal of 50.00 from 5 samples;
// with only four of them the result is 75.
LogisticsBaseline average_local_tariff(std::span<const LogisticsDelivery> deliveries,
                                       const WarehouseDistrictMap& warehouses) {
  DeliveryRoutes routing(warehouses);
  std::uint64_t samples = 0;
  double sum = 0;
  for (const LogisticsDelivery& delivery : deliveries) {
    const auto route = routing.of(delivery);
    // The route is tested first because the next condition dereferences it.
    if (!route || !same_macro_region(route->first, route->second) || !usable_fee(delivery.delivery_rub)) continue;
    ++samples;
    sum += delivery.delivery_rub;
  }
  // This return also keeps the division below away from zero samples.
  if (samples < empirical_samples_needed) return {ZonalFallback{}, zone_fee_rub};
  return {Empirical{samples}, kopecks(sum / static_cast<double>(samples))};
}

// Each delivery ends in exactly one of three counts: unknown route, invalid fee or classified. The
// ideal fees come from `tariffs`, while `baseline_source` is only recorded and picks a warning, so
// the caller must pass the source that belongs to those tariffs.
LogisticsOverspendReport compute_logistics_overspend(std::span<const LogisticsDelivery> deliveries,
                                                     const TariffModel& tariffs,
                                                     const WarehouseDistrictMap& warehouses,
                                                     std::string period_from, std::string period_to,
                                                     BaselineSource baseline_source) {
  LogisticsOverspendReport report;
  report.period_from = std::move(period_from);
  report.period_to = std::move(period_to);
  report.baseline_source = baseline_source;
  report.deliveries_total = deliveries.size();

  DeliveryRoutes routing(warehouses);
  FirstSeen<std::int64_t, SkuSums> skus;
  FirstSeen<TextPair, RouteSums, TextPairHash> routes;
  Sums totals;
  std::uint64_t invalid_fees = 0;
  for (const LogisticsDelivery& delivery : deliveries) {
    const auto route = routing.of(delivery);
    // Tested before the fee, so a delivery with neither a route nor a usable fee counts only as an
    // unknown route.
    if (!route) {
      ++report.deliveries_unknown_route;
      continue;
    }
    const auto paid = tariffs.tariff_delivery_cost(delivery);
    const auto ideal = tariffs.ideal_delivery_cost(delivery);
    // Both costs are needed. If either is rejected, the delivery enters no sum, so paid and ideal
    // always cover the same deliveries.
    if (!paid || !ideal) {
      ++invalid_fees;
      continue;
    }
    ++report.deliveries_classified;
    // The same two fees go to the SKU, the route and the totals, so the three views agree before
    // rounding. With an ideal of 75, fees of 120 and 60 for one SKU add 45 and -15, an overspend
    // of 30.
    skus.at(delivery.nm_id, [&] { return SkuSums{delivery.nm_id}; }).sums.add(*paid, *ideal);
    routes
        .at(*route,
            [&] {
              return RouteSums{*route, same_macro_region(route->first, route->second) ? RouteClass::local
                                                                                       : RouteClass::transfer};
            })
        .sums.add(*paid, *ideal);
    totals.add(*paid, *ideal);
  }

  // The figures come first in the braces because they are the base part of the row; the row's own
  // members follow.
  for (const SkuSums& sku : skus.entries()) report.overspend_by_sku.push_back({sku.sums.figures(), sku.nm_id});
  for (const RouteSums& route : routes.entries()) {
    report.overspend_by_route.push_back({route.sums.figures(), std::string(route.codes.first),
                                         std::string(route.codes.second), route.route_class});
  }
  by_overspend(report.overspend_by_sku);
  by_overspend(report.overspend_by_route);
  // Taken from the raw totals, not by adding up the rounded rows, so the rows may sum to a
  // slightly different amount.
  const OverspendFigures total = totals.figures();
  report.total_klog_paid = total.klog_paid;
  report.total_klog_ideal = total.klog_ideal;
  report.overspend = total.overspend;
  report.warnings = overspend_warnings(report, invalid_fees);
  return report;
}

// Takes the report by value and moves its strings and route rows out, dropping the SKU rows and
// the total number of deliveries. The values are matched by position, so their order must follow
// the members of LogisticsHeatmap; two neighbouring members of one type could be swapped without a
// compile error.
LogisticsHeatmap heatmap_of(LogisticsOverspendReport report) {
  return {std::move(report.period_from),  std::move(report.period_to),       std::move(report.overspend_by_route),
          report.total_klog_paid,         report.total_klog_ideal,           report.overspend,
          report.baseline_source,         report.deliveries_classified,      report.deliveries_unknown_route,
          std::move(report.warnings)};
}

// Both district arguments must be codes as federal_district_of returns them, not free text,
// because they are compared directly with resolved codes.
RouteBreakdown break_down_route(std::span<const OrderRoute> routes, const WarehouseDistrictMap& warehouses,
                                std::string_view warehouse_fo, std::string_view destination_fo,
                                std::string period_from, std::string period_to) {
  RouteBreakdown breakdown{std::string(warehouse_fo), std::string(destination_fo), std::move(period_from),
                           std::move(period_to)};
  breakdown.is_local = same_macro_region(warehouse_fo, destination_fo);
  WarehousePlaces places(warehouses);
  DistrictCodes destinations;
  FirstSeen<TextPair, RouteOblastRow, TextPairHash> pairs;
  // The keys are views into the texts of `routes`, which outlive these local groupings; the rows
  // themselves hold copies.
  FirstSeen<std::string_view, RouteWarehouseShare> by_warehouse;
  FirstSeen<std::string_view, RouteDestinationShare> by_destination;
  for (const OrderRoute& route : routes) {
    const WarehousePlace place = places.of(route.warehouse);
    // An unresolved warehouse or destination is an empty optional, which equals no code, so such
    // orders are skipped and do not enter the total either.
    if (place.code != warehouse_fo || destinations.of(route.oblast_okrug_name) != destination_fo) continue;
    // The same count goes into the total and all three groupings, so the orders of each list add
    // up to total_orders.
    breakdown.total_orders += route.orders;
    pairs.at({route.warehouse, route.oblast_okrug_name}, [&] {
      return RouteOblastRow{std::string(route.warehouse), std::string(route.oblast_okrug_name)};
    }).orders += route.orders;
    by_warehouse.at(route.warehouse, [&] { return RouteWarehouseShare{std::string(route.warehouse)}; }).orders +=
        route.orders;
    by_destination.at(route.oblast_okrug_name, [&] { return RouteDestinationShare{std::string(route.oblast_okrug_name)}; })
        .orders += route.orders;
  }
  // Used only after the loop, when the total is complete. Warehouses with 30 and 10 orders get 75
  // and 25 percent. With no matching orders the total is zero, and the guard avoids dividing by
  // it.
  const auto share = [&](std::uint64_t orders) {
    return breakdown.total_orders == 0
               ? 0.0
               : static_cast<double>(orders) / static_cast<double>(breakdown.total_orders) * 100.0;
  };
  for (auto& row : by_warehouse.entries()) row.share_pct = share(row.orders);
  for (auto& row : by_destination.entries()) row.share_pct = share(row.orders);
  // Moves the rows out of the groupings, so this has to follow the filling in of the shares.
  breakdown.routes = by_orders(std::move(pairs.entries()), &RouteOblastRow::orders);
  breakdown.warehouses = by_orders(std::move(by_warehouse.entries()), &RouteWarehouseShare::orders);
  breakdown.destinations = by_orders(std::move(by_destination.entries()), &RouteDestinationShare::orders);
  return breakdown;
}

namespace {

// The report of the period, read and computed.
std::expected<LogisticsOverspendReport, std::string> overspend_of(const LogisticsPeriod& period, db::Database& database) {
  // The first read that fails ends the computation with its error, so no partial report is
  // produced.
  auto warehouses = read_warehouse_district_map(database);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));
  auto deliveries = db::with_error_text(analytics::list_logistics_with_districts(database, period.from, period.to),
                                        "Ошибка чтения логистических удержаний: ");
  if (!deliveries) return std::unexpected(std::move(deliveries.error()));
  // The baseline is drawn from the same deliveries it will then price, and its source is passed
  // along with it so that the report names the right one.
  const LogisticsBaseline baseline = average_local_tariff(deliveries->rows, *warehouses);
  return compute_logistics_overspend(deliveries->rows, baseline, *warehouses, period.from, period.to, baseline.source);
}

}  // namespace

namespace {

// The report of the period, kept for the page's other read of it.
std::expected<std::shared_ptr<const LogisticsOverspendReport>, std::string> kept_overspend(
    std::optional<std::uint32_t> period_days, app::AppState& state) {
  // An unacceptable number of days returns here, before the kept reports are touched.
  auto period = logistics_period(period_days.value_or(default_period_days), "periodDays");
  if (!period) return std::unexpected(std::move(period.error()));
  // The computation is passed as a function that refers to the local `period`, so it may be run
  // only during this call.
  return state.logistics_memos->overspend.report(*state.db, *period, [&] { return overspend_of(*period, *state.db); });
}

}  // namespace

std::expected<LogisticsOverspendReport, std::string> get_money_overview(std::optional<std::uint32_t> period_days,
                                                                       app::AppState& state) {
  auto report = kept_overspend(period_days, state);
  if (!report) return std::unexpected(std::move(report.error()));
  // Returns a copy, since the kept report is shared and const.
  return **report;
}

std::expected<LogisticsHeatmap, std::string> get_heatmap_rub(std::optional<std::uint32_t> period_days,
                                                             app::AppState& state) {
  auto report = kept_overspend(period_days, state);
  if (!report) return std::unexpected(std::move(report.error()));
  // The argument is a fresh copy, so heatmap_of moves out of that copy and leaves the kept report
  // whole.
  return heatmap_of(**report);
}

// Checks the period and both district names before any database read, so bad input costs no query.
std::expected<RouteBreakdown, std::string> get_route_breakdown(std::string warehouse_fo, std::string destination_fo,
                                                               std::optional<std::uint32_t> period_days,
                                                               app::AppState& state) {
  auto period = logistics_period(period_days.value_or(default_period_days), "periodDays");
  if (!period) return std::unexpected(std::move(period.error()));
  // Turns the caller's text into the code that break_down_route compares with; an error quotes the
  // text as it was given.
  const auto warehouse_code = federal_district_of(warehouse_fo);
  if (!warehouse_code) return std::unexpected(fmt::format("Неизвестный ФО склада: {}", warehouse_fo));
  const auto destination_code = federal_district_of(destination_fo);
  if (!destination_code) return std::unexpected(fmt::format("Неизвестный ФО получателя: {}", destination_fo));
  auto warehouses = read_warehouse_district_map(*state.db);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));
  auto routes =
      db::with_error_text(analytics::list_order_routes(*state.db, period->from, period->to), "Ошибка чтения заказов: ");
  if (!routes) return std::unexpected(std::move(routes.error()));
  // The period's dates are moved only here, after the query above has used them.
  return break_down_route(routes->rows, *warehouses, *warehouse_code, *destination_code, std::move(period->from),
                          std::move(period->to));
}

}  // namespace quillon::logistics
