/*
 * Checks the rows a newly set-up database starts with: ledger accounts, the category tree,
 * planning constants and the help texts of the metrics. Each test gets its own in-memory database
 * from the fixture and only reads it, so the tests can run in any order. Most compare whole rows
 * with literals, sorted by id or rowid, so that a changed text, a missing row or a different
 * seeding order fails alike. The last test reads the help through the application's own listing
 * instead of SQL, then writes one row as JSON.
 */
#include "app/analytics/store/metric_help.h"
#include "app/db/open.h"
#include "core/json/json.h"
#include "tests/app/db/db_test_support.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// The metric keys and titles in the order they are seeded.
const std::vector<std::pair<std::string, std::string>> help_titles = {
    {"выкупы_руб", "Выручка (реализация)"},
    {"чистая_прибыль_руб", "Чистая прибыль"},
    {"маржинальность_валовая_(без рекламы)_pct", "Валовая рентабельность"},
    {"рентабельность_чистая_(чистая, с учетом рекламы)_pct", "Чистая рентабельность"},
    {"drr_к_заказам_pct", "ДРР (к общей выручке)"},
    {"заказы_шт", "Заказы (шт)"},
    {"выкупы_шт", "Выкупы (шт)"},
    {"остаток_шт", "Остатки на складе"},
    {"funnel_views", "Просмотры"},
    {"funnel_cart", "Корзина"},
    {"funnel_orders", "Заказы (воронка)"},
    {"funnel_buyouts", "Выкупы (воронка)"},
    {"funnel_total", "Общая конверсия"},
    {"roas", "ROAS"},
    {"ad_profit", "Прибыль рекламы"},
    {"ad_share", "Доля заказов рекламы"},
    {"spend", "Расходы на рекламу"},
    {"revenue", "Выручка (Ad)"},
    {"ad_orders", "Заказы (Ad)"},
    {"views", "Показы"},
    {"clicks", "Клики"},
    {"ctr", "CTR (кликабельность)"},
    {"cpc", "CPC (цена за клик)"},
    {"cr", "CR (конверсия)"},
    {"AddToCartPercent", "Конверсия: Просмотр → Корзина"},
    {"CartToOrderPercent", "Конверсия: Корзина → Заказ"},
    {"BuyoutPercent", "Конверсия: Заказ → Выкуп"},
    {"комиссия_факт_руб", "Комиссия WB"},
    {"вознаграждение_вв_руб", "Комиссия WB (ВВ)"},
    {"ндс_вв_руб", "НДС с Комиссии WB"},
    {"эквайринг_руб", "Эквайринг"},
    {"возмещение_пвз_руб", "Возмещение ПВЗ"},
    {"прочие_удержания_руб", "Прочие удержания WB"},
    {"логистика_общая_руб", "Логистика (общая)"},
    {"логистика_прямая_руб", "Логистика (прямая)"},
    {"логистика_обратная_руб", "Логистика (обратная)"},
    {"возмещение_логистики_руб", "Возмещение логистики (транзит, справочно)"},
    {"хранение_руб", "Хранение"},
    {"спп_руб", "СПП (справочно — не расход)"},
    {"штрафы_руб", "Штрафы"},
    {"компенсации_руб", "Компенсации"},
    {"к_оплате_руб", "К оплате продавцу"},
    {"налог_руб", "Налог"},
    {"себестоимость_товара_руб", "Себестоимость"},
    {"затраты_рекламу_руб", "Расходы на рекламу"},
    {"возвраты_руб", "Возвраты (₽)"},
    {"возвраты_шт", "Возвраты (шт)"},
    {"валовая_прибыль_руб", "Валовая прибыль"},
    {"acos", "ACOS (Ad Cost Of Sale)"},
    {"cpm", "CPM (цена 1000 показов)"},
    {"tacoo", "TACOO (доля рекламы от всех заказов)"},
    {"tacos", "TACOS (доля рекламы от всех выкупов)"},
    {"blended_cpo", "Blended CPO"},
    {"cost_price_supply_batch", "Себестоимость по партии поставки"},
    {"orders_per_day", "Заказов в день (rolling 30d)"},
    {"days_left", "Дней остатка (days_left)"},
    {"days_till_order", "Дней до заказа (days_till_order)"},
    {"supply_plan", "К заказу (supply_plan)"},
    {"orders_by_hour", "Заказы по часу дня"},
    {"orders_by_weekday", "Заказы по дню недели"},
    {"orders_by_day_of_month", "Заказы по дню месяца"},
    {"geo_region", "География — регионы"},
    {"geo_warehouse", "География — склады WB"},
    {"roi", "ROI (возврат на инвестиции)"},
    {"roce", "ROCE (возврат на себестоимость)"},
    {"factor_analysis", "Факторный анализ ΔПрибыли"},
    {"factor_commission_drill", "Декомпозиция Комиссии WB"},
    {"factor_comp_mode", "Режимы сравнения"},
};

// Opens the database anew for each test; opening is enough to seed it, as no test inserts
// anything.
class Seeds : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_in_memory_database();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use database
    // without checking it for null.
    ASSERT_TRUE(opened) << opened.error().message;
    // The result holds a unique_ptr, which can only be moved; the fixture then owns the database
    // until the test ends.
    database = std::move(*opened);
  }

  std::unique_ptr<Database> database;
};

}  // namespace

// The ids run from 1 without gaps in the order of seeding, and sort_order is ten times the id,
// which leaves room to put an account between two others. Account number and bank code start as
// NULL, not as empty text.
TEST_F(Seeds, LedgerAccounts) {
  EXPECT_EQ(rows(*database,
                 "SELECT id, name, acc_type, sort_order, is_active, account_num, bank_bic FROM dds_accounts ORDER BY id"),
            (std::vector<std::string>{
                "1|Точка Банк|bank|10|1|NULL|NULL",      "2|Сбер Бизнес|bank|20|1|NULL|NULL",
                "3|Альфа Бизнес|bank|30|1|NULL|NULL",    "4|Сбер Личный|bank|40|1|NULL|NULL",
                "5|Альфа Личный|bank|50|1|NULL|NULL",    "6|Тинькофф Личный|bank|60|1|NULL|NULL",
                "7|Наличные|cash|70|1|NULL|NULL",        "8|Резервный фонд|fund|80|1|NULL|NULL",
                "9|Производственный фонд|fund|90|1|NULL|NULL", "10|Фонд развития|fund|100|1|NULL|NULL",
            }));
}

// The LEFT JOIN keeps the roots, which have no parent and show '-' in its place. Ordering by id
// shows that the five roots are seeded before the seventeen children that point at them.
// sort_order counts within one parent and starts again at 10 under each, so it orders siblings and
// not the whole table. quote() is what tells an empty group from NULL in the output.
TEST_F(Seeds, LedgerCategoryTree) {
  // Children inherit their parent's flow type and P&L group; transfers carry '' rather than NULL.
  EXPECT_EQ(rows(*database,
                 "SELECT COALESCE(p.name, '-'), c.name, c.flow_type, quote(c.pnl_group), c.sort_order "
                 "FROM dds_categories c LEFT JOIN dds_categories p ON p.id = c.parent_id ORDER BY c.id"),
            (std::vector<std::string>{
                "-|Выручка|income|'Revenue'|10",
                "-|Переменные расходы|expense|'Variable'|20",
                "-|Постоянные расходы|expense|'Fixed'|30",
                "-|Налоги|tax|'Taxes'|40",
                "-|Переводы|transfer|''|50",
                "Выручка|Выручка WB|income|'Revenue'|10",
                "Выручка|Проценты на остаток|income|'Revenue'|20",
                "Переменные расходы|Производство|expense|'Variable'|10",
                "Переменные расходы|Комплектующие|expense|'Variable'|20",
                "Переменные расходы|Реклама|expense|'Variable'|30",
                "Переменные расходы|Логистика|expense|'Variable'|40",
                "Переменные расходы|Прочие переменные|expense|'Variable'|50",
                "Постоянные расходы|Зарплаты|expense|'Fixed'|10",
                "Постоянные расходы|Аренда|expense|'Fixed'|20",
                "Постоянные расходы|Подрядчики|expense|'Fixed'|30",
                "Постоянные расходы|Прочие постоянные|expense|'Fixed'|40",
                "Налоги|УСН|tax|'Taxes'|10",
                "Налоги|Страховые взносы|tax|'Taxes'|20",
                "Налоги|Прочие налоги|tax|'Taxes'|30",
                "Переводы|Между счетами|transfer|''|10",
                "Переводы|В фонд|transfer|''|20",
                "Переводы|Из фонда|transfer|''|30",
            }));
}

TEST_F(Seeds, PlanningConstants) {
  // A whole number stored as a real is printed here without a fraction, so 14 alone would not tell
  // its type; typeof(value) is selected beside it to show that the column holds reals.
  EXPECT_EQ(rows(*database, "SELECT id, key, typeof(value), value, unit, description FROM global_constants ORDER BY id"),
            (std::vector<std::string>{
                "1|logistics_leadtime_days|real|14|дни|Лидтайм поставки — сколько дней от размещения заказа у "
                "поставщика до появления товара на WB-складе (включая производство/закупку/доставку).",
                "2|planning_horizon_days|real|30|дни|Горизонт планирования поставки — на сколько дней продаж вперёд "
                "рассчитывать рекомендуемый объём следующей партии.",
                "3|min_stock_safety_days|real|7|дни|Страховой запас — минимальное кол-во дней продаж, при котором "
                "система предупреждает 🟡 о необходимости заказа.",
                "4|return_processing_days|real|14|дни|Срок обработки возврата — сколько дней товар недоступен на "
                "складе после возврата покупателем. В supply_plan v2 первые N дней спрос считается по "
                "orders_per_day, дальше — с поправкой на % выкупа.",
            }));
}

// Goes from the whole list to single rows: keys and titles, then no empty text, then two rows word
// for word, then the form of the money metrics. In that last query the underscore is escaped
// because LIKE takes a bare one as any character. It selects the rows that lack at least one of
// the four marks, so an empty result is the pass.
TEST_F(Seeds, MetricHelpKeysTitlesAndTexts) {
  std::vector<std::string> expected;
  // Joined with the bar that rows() puts between columns. Titles may repeat, as Расходы на рекламу
  // does for spend and затраты_рекламу_руб; the metric key tells them apart.
  for (const auto& [metric, title] : help_titles) expected.push_back(metric + "|" + title);
  // Comparing the whole vectors checks the number of rows too, so a metric added to the seed needs
  // its entry in help_titles at the same place.
  EXPECT_EQ(rows(*database, "SELECT metric, title FROM metrics_help ORDER BY rowid"), expected);
  EXPECT_EQ(integer(*database,
                    "SELECT count(*) FROM metrics_help WHERE description = '' OR formula = '' OR interpretation = ''"),
            0);
  // Compared character for character: the minus between the two sums is the typographic sign, not
  // a hyphen.
  EXPECT_EQ(text(*database, "SELECT formula FROM metrics_help WHERE metric = 'выкупы_руб'"),
            "SUM(retail_price_withdisc_rub) продажи − SUM(retail_price_withdisc_rub) возвраты");
  // Spelled out in full because the query on money metrics below leaves this row out.
  EXPECT_EQ(rows(*database, "SELECT title, description, formula, interpretation FROM metrics_help WHERE metric = 'налог_руб'"),
            (std::vector<std::string>{
                "Налог|Сумма налога, рассчитанная от выручки. Ставка задаётся пользователем в константах (настройки → "
                "Налог %).|Выручка (retail_price_withdisc_rub) × Ставка налога %|Зависит от системы "
                "налогообложения. УСН 6% — от дохода, УСН 15% — от прибыли (здесь упрощённо от выручки)."}));
  // Money metrics grade their ranges and end with what to do (the tax row is given as it stands).
  EXPECT_EQ(rows(*database,
                 "SELECT metric FROM metrics_help WHERE metric LIKE '%\\_руб' ESCAPE '\\' AND metric <> 'налог_руб' "
                 "AND NOT (instr(interpretation, '✅') AND instr(interpretation, '⚠️') AND instr(interpretation, '❌') "
                 "AND instr(interpretation, 'Что делать: '))"),
            std::vector<std::string>{});
}

TEST_F(Seeds, MetricHelpListingInBinaryOrderAndItsJson) {
  auto listed = analytics::list_metrics_help(*database);
  ASSERT_TRUE(listed) << listed.error().message;
  // The same number as help_titles has entries, so a new metric changes both. It is asserted, not
  // expected, because front() and back() need a list that is not empty.
  ASSERT_EQ(listed->size(), 68u);
  // Binary order compares the UTF-8 bytes: capital Latin letters come first, then small ones, then
  // Cyrillic. Hence a key with a capital A leads, and one that starts with э ends the list, after
  // those with ч and ш.
  EXPECT_EQ(listed->front().metric, "AddToCartPercent");
  EXPECT_EQ(listed->back().metric, "эквайринг_руб");
  const auto roas = std::find_if(listed->begin(), listed->end(),
                                 [](const analytics::MetricHelpRow& row) { return row.metric == "roas"; });
  // Must stop the test when the row is missing, since the next statement dereferences the
  // iterator.
  ASSERT_NE(roas, listed->end());
  // A failed write becomes an empty string, which cannot match. The literal fixes the order of the
  // fields and shows that Cyrillic letters and the signs < and > are written as they are, without
  // escapes.
  EXPECT_EQ(json::write(*roas).value_or(""),
            R"({"metric":"roas","title":"ROAS","description":"Показывает эффективность рекламы: сколько дохода приносит каждый рубль рекламных расходов.","formula":"Выручка от рекламы / Расходы на рекламу","interpretation":"> 3 — отлично. 2–3 — хорошо. 1–2 — погранично. < 1 — убыточно."})");
}
