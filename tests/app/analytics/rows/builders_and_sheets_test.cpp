// The cost and ad-spend metric builders, the spreadsheet rows of the five tabs and the named
// demand list.

#include <limits>

#include <gtest/gtest.h>

#include "app/analytics/rows/demand_names.h"
#include "app/analytics/rows/metric_builders.h"
#include "app/analytics/rows/sheet_rows.h"
#include "core/json/json.h"

namespace quillon::analytics {
namespace {

using market::NormalizedMetricRow;
using Rows = std::vector<NormalizedMetricRow>;

// Rows are compared whole, which pins the metric name, unit and source that each builder fixes for
// its entries. The _for_day builders take one day for all their entries, while the _for_chunk
// builders read the day from each entry. Sheet rows and headers are compared as JSON text, and a
// header must have as many columns as its row has cells. Named demand keeps its input order and
// its unnamed SKUs.
TEST(MetricBuilders, EachEntryGivesOneRowOfItsBuilder) {
  EXPECT_EQ(storage_rows_for_day("2025-01-06", {}), Rows{});
  // Ad spend belongs to the account, so it goes on product 0 under a fixed label, while storage
  // and acceptance rows carry the product's id and no name.
  EXPECT_EQ(ad_spend_rows_for_chunk({{"2025-01-06", 12.5}}),
            (Rows{{"2025-01-06", 0, "Все кампании", "затраты_рекламу_факт_руб", 12.5, "руб", "api_ad_spend"}}));
  EXPECT_EQ(storage_rows_for_day("2025-01-06", {{7, 3.5}}),
            (Rows{{"2025-01-06", 7, "", "хранение_детализация_руб", 3.5, "руб", "api_storage"}}));
  EXPECT_EQ(acceptance_rows_for_day("2025-01-06", {{7, 1.0}, {8, 2.0}}),
            (Rows{{"2025-01-06", 7, "", "приёмка_детализация_руб", 1.0, "руб", "api_acceptance"},
                  {"2025-01-06", 8, "", "приёмка_детализация_руб", 2.0, "руб", "api_acceptance"}}));
  EXPECT_EQ(storage_rows_for_chunk({{{"2025-01-07", 9}, 4.0}}),
            (Rows{{"2025-01-07", 9, "", "хранение_детализация_руб", 4.0, "руб", "api_storage"}}));
  EXPECT_EQ(acceptance_rows_for_chunk({{{"2025-01-07", 9}, 5.0}}),
            (Rows{{"2025-01-07", 9, "", "приёмка_детализация_руб", 5.0, "руб", "api_acceptance"}}));
}

// JSON text shows the kind of a cell as well as its value: the integer 20 and the real 20.0 are
// written differently.
std::string text_of(const SheetRow& cells) { return json::write(cells).value(); }

TEST(SheetRows, HeadersNameTheColumnsOfEachTab) {
  EXPECT_EQ(text_of(sheet_header<CampaignStatRow>()),
            R"(["Дата","ID Кампании","NM ID","Название","Показы","Клики","CTR %","CPC ₽","В корзину","Заказы",)"
            R"("CR %","Шт.","Расходы ₽","Выручка ₽"])");
  EXPECT_EQ(text_of(sheet_header<NormalizedMetricRow>()),
            R"(["Дата","Товар ID","Товар Название","Метрика","Значение","Единица","Источник"])");
  // These three are pinned by count: 9, 13 and 12 are also the numbers of cells their rows give
  // below. A column added on one side alone would shift values under the wrong heading.
  EXPECT_EQ(sheet_header<AnalyticsRow>().size(), 9u);
  EXPECT_EQ(sheet_header<StockPlanRow>().size(), 13u);
  EXPECT_EQ(sheet_header<StockSizeOfficeRow>().size(), 12u);
}

TEST(SheetRows, CellsKeepTheirKindsAndNonFiniteRealsAreNull) {
  StockPlanRow stock{"2025-01-06", 7, "П", "К", "Б", "А", 12, std::numeric_limits<double>::infinity(), 3, 30.5,
                     2, 20, 66.5};
  EXPECT_EQ(text_of(sheet_row(stock)), R"(["2025-01-06",7,"П","К","Б","А",12,null,3,30.5,2,20.0,66.5])");

  // The 1 after the campaign id is the app type, which has no column, so 15 fields give 14 cells.
  CampaignStatRow campaign{"2025-01-06", 10, 1, 5, "X", 400, 40, 10, 5, 3, 8, 20, 8, 200, 1200};
  EXPECT_EQ(text_of(sheet_row(campaign)), R"(["2025-01-06",10,5,"X",400,40,10.0,5.0,3,8,20.0,8,200.0,1200.0])");

  // The subject id 99 has no column either and must not appear between the subject name and the
  // period.
  AnalyticsRow funnel{"2025-01-07", "2025-01-06", 5, "Б", "V", "S", 99, "selected", "OrderCount", 2};
  EXPECT_EQ(text_of(sheet_row(funnel)), R"(["2025-01-07","2025-01-06",5,"Б","V","S","selected","OrderCount",2.0])");

  // Fields left unset are written as empty text or 0, never skipped, so later cells stay in their
  // columns. Office id -1 is written as it is.
  StockSizeOfficeRow size;
  size.date = "2025-01-06";
  size.nm_id = 5;
  size.office_id = -1;
  size.stock_count = 4;
  size.orders_count = 2;
  size.buyout_percent = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(text_of(sheet_row(size)), R"(["2025-01-06",5,"","","",0,"",-1,"",4,2,null])");

  EXPECT_EQ(text_of(sheet_row(NormalizedMetricRow{"2025-01-06", 0, "", "выкупы_руб", 1.5, "руб", "api"})),
            R"(["2025-01-06",0,"","выкупы_руб",1.5,"руб","api"])");
}

TEST(DemandNames, SkusAreNamedFromTheMapOrLeftEmpty) {
  // SKU 8 is absent from the map and still gets its entry, with an empty name, so no demand is
  // lost.
  const std::vector<std::pair<std::int64_t, std::int64_t>> demand = {{7, 3}, {8, 1}};
  EXPECT_EQ(demand_with_names(demand, {{7, "Платье"}}),
            (std::vector<NamedDemand>{{"Платье", 7, 3}, {"", 8, 1}}));
}

}  // namespace
}  // namespace quillon::analytics
