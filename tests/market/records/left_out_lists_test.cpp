// Every list a marketplace answer sends, through its real reader: fifty records of the published
// shape and one whose field has a value of the wrong kind read as the fifty, the one left out and
// named in the merchant's words by its key and field.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/record_list.h"
#include "market/errors/refusal_text.h"
#include "market/records/advertising/ad_spend_item.h"
#include "market/records/advertising/advert_counts.h"
#include "market/records/advertising/full_stats.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"
#include "market/records/feedbacks/envelope.h"
#include "market/records/orders_item.h"
#include "market/records/promotions/calendar.h"
#include "market/records/report_tasks/acceptance_item.h"
#include "market/records/report_tasks/paid_storage_item.h"
#include "market/records/sales_funnel/products.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/stocks/stocks_sizes.h"
#include "market/records/supplies/supply.h"
#include "market/wb/finance/finance_page_reader.h"
#include "tests/market/records/record_fixtures.h"
#include "tests/support/odd_records.h"

namespace quillon::market {
namespace {

// Together with the odd record this makes a list of 51, and the readers must report 50. The number
// is compared with the count of records read, so it stands for the good ones alone.
constexpr std::size_t good_records = 50;
// The place counts from 0, and 25 puts the odd record in the middle, with 25 good records before
// it and 25 after. A reader that stopped at the bad record would report 25 instead of 50, which a
// place at the end of the list could not show.
constexpr std::size_t odd_place = 25;

// What a reader made of an answer: the records it read and the notes of those it left out.
struct Outcome {
  // Counts the records that were kept; a left-out record is not part of it, so a passing case has
  // 50 here and one note in left_out.
  std::size_t read = 0;
  std::vector<json::LeftOutElement> left_out;
};
using ReadAnswer = std::function<std::expected<Outcome, json::ReadError>(std::string_view)>;

// A reader whose answer holds its list where `list_of` finds it.
template <class Answer, class ListOf>
ReadAnswer reading(std::expected<Answer, json::ReadError> (*read)(std::string_view), ListOf list_of) {
  // The function pointer and the accessor are captured by value, because the returned
  // std::function is stored in the table and called long after this call has ended.
  return [read, list_of](std::string_view body) -> std::expected<Outcome, json::ReadError> {
    auto answer = read(body);
    // When the answer as a whole fails, its error is passed on unchanged and list_of is not
    // called, as there is no answer to look into. This is a different result from a left-out
    // record, which arrives as a success with a note.
    if (!answer) return std::unexpected(answer.error());
    // The reference points into the local answer. The accessors in the table spell out "-> const
    // auto&" because a lambda without it would return the list by value and copy its records just
    // to count them.
    const auto& list = list_of(*answer);
    // The notes are copied into the Outcome here, before the answer that owns them is destroyed at
    // the end of the lambda.
    return Outcome{list.size(), list.left_out};
  };
}

// A reader that answers the list itself.
template <class Record>
ReadAnswer reading(std::expected<json::RecordList<Record>, json::ReadError> (*read)(std::string_view)) {
  // Hands over to the two-argument overload with an accessor that returns its argument, so Answer
  // is the RecordList itself. The number of arguments decides which overload a table row gets: one
  // for an answer that is a bare list, two for a list inside an envelope.
  return reading(read, [](const json::RecordList<Record>& list) -> const auto& { return list; });
}

// The finance check yields a row count in place of a list with a size, so it does not fit
// reading() and has its own adapter to the same signature. The count has to exclude the left-out
// row, since the test expects 50 from it as from the other readers.
std::expected<Outcome, json::ReadError> read_finance_page(std::string_view body) {
  auto page = check_finance_page(body);
  if (!page) return std::unexpected(page.error());
  return Outcome{page->rows, page->left_out};
}

// One row of the table. Rows are filled by position, so a change in the order of these fields has
// to be made in each row too.
struct ListCase {
  // Used for the trace of a failed check; it has no part in the comparison.
  const char* name;
  // The path handed to wb_fixture, which starts at the folder of the marketplace service, such as
  // "statistics/".
  const char* fixture;
  // Filled in order with the path to the list, the path to the record's key, a flag, the path to
  // the field to spoil, and the wrong value. An empty first path means that the answer is itself
  // the list. For orders the list is the whole answer, the key is srid and totalPrice gets the
  // text "пять".
  quillon::testing::OddRecord odd;
  ReadAnswer read;
  // The word that left_out_text puts before the key, so `named` has to begin with it. For the
  // funnel, "товар" is followed by the key 7100000123, the field path {"product", "title"} joined
  // with a dot as product.title, and "ожидался текст", since the integer 5 stands where text
  // belongs.
  const char* noun;
  const char* named;  // the left-out record in the merchant's words
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The value in a row must be of a kind its field refuses: text for a number or a
// flag, an integer for text. A list reader is covered once it has a row here; nothing else adds
// it.
const std::vector<ListCase>& list_cases() {
  static const std::vector<ListCase> cases{
      {"reviews", "feedbacks/api.v1.feedbacks.json",
       {{"data", "feedbacks"}, {"id"}, true, {"productValuation"}, json::Value{std::string{"пять"}}},
       reading(read_wb_feedback_envelope<WBFeedbacksListData>, [](const auto& a) -> const auto& { return a.data.feedbacks; }),
       "отзыв", "отзыв 7100000123: поле productValuation — ожидалось число"},
      {"questions", "feedbacks/api.v1.questions.json",
       {{"data", "questions"}, {"id"}, true, {"wasViewed"}, json::Value{std::string{"да"}}},
       reading(read_wb_feedback_envelope<WBQuestionsListData>, [](const auto& a) -> const auto& { return a.data.questions; }),
       "вопрос", "вопрос 7100000123: поле wasViewed — ожидалось true или false"},
      {"orders", "statistics/api.v1.supplier.orders.json",
       {{}, {"srid"}, true, {"totalPrice"}, json::Value{std::string{"пять"}}}, reading(read_wb_orders_items), "заказ",
       "заказ 7100000123: поле totalPrice — ожидалось число"},
      {"finance lines", "finance/api.finance.v1.sales-reports.detailed.json",
       {{}, {"rrdId"}, false, {"quantity"}, json::Value{std::string{"пять"}}}, read_finance_page, "строка отчёта",
       "строка отчёта 7100000123: поле quantity — ожидалось число"},
      {"funnel", "analytics/api.analytics.v3.sales-funnel.products.json",
       {{"data", "products"}, {"product", "nmId"}, false, {"product", "title"}, json::Value{std::int64_t{5}}},
       reading(read_wb_sales_funnel_products, [](const auto& a) -> const auto& { return a.data.products; }), "товар",
       "товар 7100000123: поле product.title — ожидался текст"},
      {"stock products", "analytics/api.v2.stocks-report.products.products.json",
       {{"data", "items"}, {"nmID"}, false, {"isDeleted"}, json::Value{std::string{"нет"}}},
       reading(read_stocks_products_response, [](const auto& a) -> const auto& { return a.data.items; }), "товар",
       "товар 7100000123: поле isDeleted — ожидалось true или false"},
      {"stock sizes", "analytics/api.v2.stocks-report.products.sizes.json",
       {{"data", "sizes"}, {"chrtID"}, false, {"name"}, json::Value{std::int64_t{50}}},
       reading(read_stocks_sizes_response, [](const auto& a) -> const auto& { return a.data.sizes; }), "размер",
       "размер 7100000123: поле name — ожидался текст"},
      {"paid storage", "analytics/api.v1.paid_storage.tasks.task_id.download.json",
       {{}, {"nmId"}, false, {"warehousePrice"}, json::Value{std::string{"пять"}}}, reading(read_wb_paid_storage_items),
       "строка хранения товара", "строка хранения товара 7100000123: поле warehousePrice — ожидалось число"},
      {"acceptance", "analytics/api.v1.acceptance_report.tasks.task_id.download.json",
       {{}, {"nmID"}, false, {"total"}, json::Value{std::string{"пять"}}}, reading(read_wb_acceptance_items), "строка приёмки товара",
       "строка приёмки товара 7100000123: поле total — ожидалось число"},
      {"ad spend", "advert/adv.v1.upd.json",
       {{}, {"advertId"}, false, {"updSum"}, json::Value{std::string{"пять"}}},
       reading(read_wb_ad_spend_items), "запись расходов кампании",
       "запись расходов кампании 7100000123: поле updSum — ожидалось число"},
      {"campaign counts", "advert/adv.v1.promotion.count.json",
       {{"adverts"}, {"type"}, false, {"status"}, json::Value{std::string{"пять"}}},
       reading(read_adverts_count_response, [](const auto& a) -> const auto& { return a.adverts; }),
       "группа кампаний типа", "группа кампаний типа 7100000123: поле status — ожидалось число"},
      {"full statistics", "advert/adv.v3.fullstats.json",
       {{}, {"advertId"}, false, {"views"}, json::Value{std::string{"пять"}}}, reading(read_campaign_stats), "кампания",
       "кампания 7100000123: поле views — ожидалось число"},
      {"supplies", "supplies/api.v1.supplies.json",
       {{}, {"supplyID"}, false, {"statusID"}, json::Value{std::string{"пять"}}}, reading(read_wb_supplies), "поставка",
       "поставка 7100000123: поле statusID — ожидалось число"},
      {"deductions", "analytics/api.analytics.v1.deductions.json",
       {{"data", "reports"}, {"nmId"}, false, {"bonusSumm"}, json::Value{std::string{"пять"}}},
       reading(read_wb_deductions_response, [](const auto& a) -> const auto& { return a.data.reports; }),
       "удержание за товар", "удержание за товар 7100000123: поле bonusSumm — ожидалось число"},
      {"warehouse measurements", "analytics/api.v1.analytics.warehouse-measurements.measurement.json",
       {{"data", "reports"}, {"dimId"}, false, {"width"}, json::Value{std::string{"пять"}}},
       reading(read_wb_warehouse_measurements_response, [](const auto& a) -> const auto& { return a.data.reports; }),
       "замер склада", "замер склада 7100000123: поле width — ожидалось число"},
      {"measurement penalties", "analytics/api.v1.analytics.warehouse-measurements.penalty.json",
       {{"data", "reports"}, {"dimId"}, false, {"penaltyAmount"}, json::Value{std::string{"пять"}}},
       reading(read_wb_measurement_penalties_response, [](const auto& a) -> const auto& { return a.data.reports; }),
       "штраф за габариты", "штраф за габариты 7100000123: поле penaltyAmount — ожидалось число"},
      {"anti-fraud details", "analytics/api.v1.analytics.antifraud-details.json",
       {{"details"}, {"nmID"}, false, {"sum"}, json::Value{std::string{"пять"}}},
       reading(deserialize_wb_antifraud_response, [](const auto& a) -> const auto& { return a.details; }),
       "самовыкуп товара", "самовыкуп товара 7100000123: поле sum — ожидалось число"},
      {"goods labelling", "analytics/api.v1.analytics.goods-labeling.json",
       {{"report"}, {"nmID"}, false, {"amount"}, json::Value{std::string{"пять"}}},
       reading(deserialize_wb_goods_labeling_response, [](const auto& a) -> const auto& { return a.report; }),
       "штраф за маркировку товара", "штраф за маркировку товара 7100000123: поле amount — ожидалось число"},
      {"promotions", "calendar/api.v1.calendar.promotions.json",
       {{"data", "promotions"}, {"id"}, false, {"name"}, json::Value{std::int64_t{5}}},
       reading(read_wb_promotions_list, [](const auto& a) -> const auto& { return a.data.promotions; }), "акция",
       "акция 7100000123: поле name — ожидался текст"},
      {"promotion details", "calendar/api.v1.calendar.promotions.details.json",
       {{"data", "promotions"}, {"id"}, false, {"inPromoActionTotal"}, json::Value{std::string{"пять"}}},
       reading(read_wb_promotion_details_list, [](const auto& a) -> const auto& { return a.data.promotions; }),
       "описание акции", "описание акции 7100000123: поле inPromoActionTotal — ожидалось число"},
      {"promotion products", "calendar/api.v1.calendar.promotions.nomenclatures.in_action.json",
       {{"data", "nomenclatures"}, {"id"}, false, {"price"}, json::Value{std::string{"пять"}}},
       reading(read_wb_promotion_nomenclatures_list, [](const auto& a) -> const auto& { return a.data.nomenclatures; }),
       "товар акции", "товар акции 7100000123: поле price — ожидалось число"},
  };
  return cases;
}


// Runs each row through the same steps: load the fixture, rebuild its list with the odd record,
// read it with the production reader, then compare the count, the place and the merchant's text.
TEST(LeftOutLists, EveryListReaderKeepsItsGoodRecordsAndNamesTheOddOne) {
  for (const ListCase& c : list_cases()) {
    // Adds the row's name to failure messages within this iteration; without it they would not
    // tell which of the readers failed, as the checks are shared.
    SCOPED_TRACE(c.name);
    const auto outcome =
        c.read(quillon::testing::with_odd_record(testing::wb_fixture(c.fixture), c.odd, good_records, odd_place));
    // Guards the dereferences below. A failed ASSERT leaves the whole test body, so the rows after
    // the failing one are not run.
    ASSERT_TRUE(outcome.has_value()) << outcome.error().text();
    EXPECT_EQ(outcome->read, good_records);
    // Must stay an ASSERT ahead of front(), which is undefined on an empty vector. It also fails
    // if a good record is left out along with the odd one.
    ASSERT_EQ(outcome->left_out.size(), 1u);
    const json::LeftOutElement& odd = outcome->left_out.front();
    // The index counts from 0 in the list as it was sent; a reader counting from 1 would report
    // 26.
    EXPECT_EQ(odd.index, odd_place);
    // The whole sentence is compared, so a change to the wording, the dash or the way a nested
    // field is written shows up in the rows of the table.
    EXPECT_EQ(left_out_text(c.noun, odd), c.named);
  }
}

}  // namespace
}  // namespace quillon::market
