/*
 * Keeps the default planning constants in a static table and inserts them with one statement, run
 * for each entry. The statement tests for its own key before it inserts, so a second run over the
 * same file adds nothing.
 */
#include "app/db/seeds/constant_seeds.h"

#include <array>
#include <span>
#include <string_view>

#include "app/db/run_statement.h"

namespace quillon::db::seeds {

namespace {

struct ConstantSeed {
  std::string_view key;
  double value;
  std::string_view unit;
  std::string_view description;
};

// A changed default reaches only files where the key is missing; a stored row keeps its old value,
// unit and description.
const ConstantSeed constants[] = {
    {"logistics_leadtime_days", 14.0, "дни",
     "Лидтайм поставки — сколько дней от размещения заказа у поставщика до появления товара на WB-складе "
     "(включая производство/закупку/доставку)."},
    {"planning_horizon_days", 30.0, "дни",
     "Горизонт планирования поставки — на сколько дней продаж вперёд рассчитывать рекомендуемый объём следующей "
     "партии."},
    {"min_stock_safety_days", 7.0, "дни",
     "Страховой запас — минимальное кол-во дней продаж, при котором система предупреждает 🟡 о необходимости "
     "заказа."},
    {"return_processing_days", 14.0, "дни",
     "Срок обработки возврата — сколько дней товар недоступен на складе после возврата покупателем. В supply_plan "
     "v2 первые N дней спрос считается по orders_per_day, дальше — с поправкой на % выкупа."},
};

}  // namespace

std::expected<void, sqlite::Error> seed_constants(sqlite::Connection& connection) {
  // Not INSERT OR IGNORE: an ignored insert still advances the AUTOINCREMENT sequence, so every
  // open would write to the file and the user's next constant would skip ids.
  return run_for_each(connection,
                      "INSERT INTO global_constants (key, value, unit, description) SELECT ?1, ?2, ?3, ?4 "
                      "WHERE NOT EXISTS (SELECT 1 FROM global_constants WHERE key = ?1)",
                      std::span<const ConstantSeed>(constants), [](const ConstantSeed& constant) {
                        // The order must follow ?1 to ?4. The key, ?1, appears twice in the
                        // statement, as the inserted value and in the existence test, so four
                        // values fill five places.
                        return std::array<sqlite::Param, 4>{constant.key, constant.value, constant.unit,
                                                            constant.description};
                      });
}

}  // namespace quillon::db::seeds
