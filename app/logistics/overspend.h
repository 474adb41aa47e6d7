#pragma once
// The logistics fee paid against an ideal fee: each "Логистика" delivery is put on a route from its
// warehouse's district to its buyer's district; the ideal fee is the mean fee of the merchant's own
// local deliveries (at least five of them), else the zone constant of 75 roubles. The sums per SKU
// and per route make the overspend report and its heat map; the route breakdown counts the orders
// of one district pair by warehouse and destination.
//
// The computations are pure and never fail: deliveries without a route or with an unusable fee are
// counted and named in the warnings. The commands read the warehouse map under one hold of the lock
// and then the deliveries (a month under each hold) or the orders in one read of their own; they
// write nothing. The deliveries
// come in no set order, so that rows of equal overspend come in no set order either. Money is
// rounded to kopecks from the unrounded sums; rows with equal overspend or orders keep the order in
// which their SKU or route was first seen.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/logistics/districts.h"
#include "app/logistics/localization.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::logistics {

using LogisticsDelivery = analytics::LogisticsDeliveryRow;

enum class RouteClass { local, transfer, unknown };
std::span<const std::string_view> enum_names(RouteClass);

// The ideal fee is the mean of this many local deliveries.
struct Empirical {
  std::uint64_t local_sample_count = 0;
  static const json::RecordTable& json_table();
};
// Too few local deliveries: the ideal fee is the zone constant.
struct ZonalFallback {
  static const json::RecordTable& json_table();
};
using BaselineSource = std::variant<Empirical, ZonalFallback>;

// A fee that cannot be used: the value refused.
struct RejectedFee {
  double value = 0;
};

// What a delivery cost and what an ideal route would have cost.
class TariffModel {
 public:
  virtual ~TariffModel() = default;
  virtual std::expected<double, RejectedFee> tariff_delivery_cost(const LogisticsDelivery& delivery) const = 0;
  virtual std::expected<double, RejectedFee> ideal_delivery_cost(const LogisticsDelivery& delivery) const = 0;
};

// The paid fee when finite and not negative; the same ideal fee for every delivery.
struct LogisticsBaseline final : TariffModel {
  BaselineSource source = ZonalFallback{};
  double ideal_per_delivery = 0;

  LogisticsBaseline(BaselineSource source, double ideal_per_delivery)
      : source(source), ideal_per_delivery(ideal_per_delivery) {}
  std::expected<double, RejectedFee> tariff_delivery_cost(const LogisticsDelivery& delivery) const override;
  std::expected<double, RejectedFee> ideal_delivery_cost(const LogisticsDelivery& delivery) const override;
};

// The sums of a product's or a route's classified deliveries, in roubles.
struct OverspendFigures {
  std::uint64_t deliveries = 0;
  double klog_paid = 0;
  double klog_ideal = 0;
  double overspend = 0;  // paid minus ideal, rounded from the unrounded sums
};

struct OverspendSkuRow : OverspendFigures {
  std::int64_t nm_id = 0;

  static const json::RecordTable& json_table();
};

struct OverspendRouteRow : OverspendFigures {
  std::string warehouse_fo;
  std::string destination_fo;
  RouteClass route_class = RouteClass::unknown;

  static const json::RecordTable& json_table();
};

struct LogisticsOverspendReport {
  std::string period_from;
  std::string period_to;
  double total_klog_paid = 0;
  double total_klog_ideal = 0;
  double overspend = 0;
  std::uint64_t deliveries_total = 0;
  std::uint64_t deliveries_classified = 0;
  std::uint64_t deliveries_unknown_route = 0;
  std::vector<OverspendSkuRow> overspend_by_sku;      // largest overspend first
  std::vector<OverspendRouteRow> overspend_by_route;  // largest overspend first
  BaselineSource baseline_source = ZonalFallback{};
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// The report reduced to its routes, for the heat map.
struct LogisticsHeatmap {
  std::string period_from;
  std::string period_to;
  std::vector<OverspendRouteRow> routes;
  double total_klog_paid = 0;
  double total_klog_ideal = 0;
  double overspend = 0;
  BaselineSource baseline_source = ZonalFallback{};
  std::uint64_t deliveries_classified = 0;
  std::uint64_t deliveries_unknown_route = 0;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

struct RouteOblastRow {
  std::string warehouse;
  std::string destination_oblast;
  std::uint64_t orders = 0;

  static const json::RecordTable& json_table();
};

struct RouteWarehouseShare {
  std::string warehouse;
  std::uint64_t orders = 0;
  double share_pct = 0;

  static const json::RecordTable& json_table();
};

struct RouteDestinationShare {
  std::string destination_oblast;
  std::uint64_t orders = 0;
  double share_pct = 0;

  static const json::RecordTable& json_table();
};

struct RouteBreakdown {
  std::string warehouse_fo;
  std::string destination_fo;
  std::string period_from;
  std::string period_to;
  std::uint64_t total_orders = 0;
  bool is_local = false;
  std::vector<RouteOblastRow> routes;                // most orders first
  std::vector<RouteWarehouseShare> warehouses;       // most orders first
  std::vector<RouteDestinationShare> destinations;  // most orders first

  static const json::RecordTable& json_table();
};

// The mean of the finite, non-negative fees of local deliveries (summed in input order, rounded to
// kopecks) when there are at least five, else the zone constant.
LogisticsBaseline average_local_tariff(std::span<const LogisticsDelivery> deliveries,
                                       const WarehouseDistrictMap& warehouses);

LogisticsOverspendReport compute_logistics_overspend(std::span<const LogisticsDelivery> deliveries,
                                                     const TariffModel& tariffs,
                                                     const WarehouseDistrictMap& warehouses,
                                                     std::string period_from, std::string period_to,
                                                     BaselineSource baseline_source);

LogisticsHeatmap heatmap_of(LogisticsOverspendReport report);

// The orders whose warehouse lies in `warehouse_fo` and whose buyer lies in `destination_fo`
// (district codes), by warehouse and destination text as the orders hold them.
RouteBreakdown break_down_route(std::span<const OrderRoute> routes, const WarehouseDistrictMap& warehouses,
                                std::string_view warehouse_fo, std::string_view destination_fo,
                                std::string period_from, std::string period_to);

// The commands; `period_days` defaults to 30. Errors: "Неверное значение periodDays: {}",
// "Ошибка загрузки справочника складов: {}", "Ошибка чтения логистических удержаний: {}". The two
// share one read of a period through the report the state keeps (period_memo.h).
std::expected<LogisticsOverspendReport, std::string> get_money_overview(std::optional<std::uint32_t> period_days,
                                                                       app::AppState& state);
std::expected<LogisticsHeatmap, std::string> get_heatmap_rub(std::optional<std::uint32_t> period_days,
                                                             app::AppState& state);
// Both districts are checked before any read: "Неизвестный ФО склада: {}", "Неизвестный ФО
// получателя: {}" with the argument; then "Ошибка загрузки справочника складов: {}" and
// "Ошибка чтения заказов: {}".
std::expected<RouteBreakdown, std::string> get_route_breakdown(std::string warehouse_fo, std::string destination_fo,
                                                               std::optional<std::uint32_t> period_days,
                                                               app::AppState& state);

}  // namespace quillon::logistics
