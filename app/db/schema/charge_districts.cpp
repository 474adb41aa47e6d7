#include "app/db/schema/charge_districts.h"

#include <string_view>

namespace quillon::db::schema {

namespace {

// The charges of one srid, for the orders' triggers; its WHERE is theirs word for word, as a partial
// index needs.
constexpr std::string_view charge_srid_index =
    "CREATE INDEX IF NOT EXISTS idx_fr_logistics_srid ON financial_reports(srid) "
    "WHERE supplier_oper_name = 'Логистика' AND report_type = 1";

// A charge written, or made one, takes the district of its order.
constexpr std::string_view charge_written_triggers = R"sql(
CREATE TRIGGER IF NOT EXISTS trg_fr_charge_district_insert AFTER INSERT ON financial_reports
WHEN NEW.supplier_oper_name = 'Логистика' AND NEW.report_type = 1
BEGIN
  UPDATE financial_reports SET order_district =
    (SELECT NULLIF(oblast_okrug_name, '') FROM orders_geo WHERE NEW.srid <> '' AND srid = NEW.srid)
  WHERE id = NEW.id;
END;
CREATE TRIGGER IF NOT EXISTS trg_fr_charge_district_update
AFTER UPDATE OF srid, supplier_oper_name, report_type ON financial_reports
WHEN NEW.supplier_oper_name = 'Логистика' AND NEW.report_type = 1
BEGIN
  UPDATE financial_reports SET order_district =
    (SELECT NULLIF(oblast_okrug_name, '') FROM orders_geo WHERE NEW.srid <> '' AND srid = NEW.srid)
  WHERE id = NEW.id;
END;)sql";

// An order written, changed or deleted gives the charges of its srid their district.
constexpr std::string_view order_written_triggers = R"sql(
CREATE TRIGGER IF NOT EXISTS trg_og_charge_district_insert AFTER INSERT ON orders_geo
WHEN NEW.srid <> ''
BEGIN
  UPDATE financial_reports SET order_district = NULLIF(NEW.oblast_okrug_name, '')
  WHERE srid = NEW.srid AND supplier_oper_name = 'Логистика' AND report_type = 1;
END;
CREATE TRIGGER IF NOT EXISTS trg_og_charge_district_update AFTER UPDATE OF srid, oblast_okrug_name ON orders_geo
BEGIN
  UPDATE financial_reports SET order_district = NULL
  WHERE OLD.srid <> '' AND OLD.srid IS NOT NEW.srid
    AND srid = OLD.srid AND supplier_oper_name = 'Логистика' AND report_type = 1;
  UPDATE financial_reports SET order_district = NULLIF(NEW.oblast_okrug_name, '')
  WHERE NEW.srid <> '' AND srid = NEW.srid AND supplier_oper_name = 'Логистика' AND report_type = 1;
END;
CREATE TRIGGER IF NOT EXISTS trg_og_charge_district_delete AFTER DELETE ON orders_geo
WHEN OLD.srid <> ''
BEGIN
  UPDATE financial_reports SET order_district = NULL
  WHERE srid = OLD.srid AND supplier_oper_name = 'Логистика' AND report_type = 1;
END;)sql";

}  // namespace

std::expected<void, sqlite::Error> keep_charge_districts(sqlite::Connection& connection) {
  for (const std::string_view statements : {charge_srid_index, charge_written_triggers, order_written_triggers}) {
    if (auto created = connection.execute_batch(statements); !created) return created;
  }
  return {};
}

}  // namespace quillon::db::schema
