/*
 * Runs the advert downloads (campaign statistics, campaign counts, ad spend, and the statistics of
 * a whole period cut into chunks) against a fake marketplace. A test first scripts answers for a
 * path, then calls the operation, then compares the requests sent, the pauses taken, the lines
 * printed and the result or error. Scripted answers are used up in order, one per request, across
 * all calls of a test, so the calls must stay in step with the script. Where a test scripts
 * nothing, the fake answers with a published example, and expected totals are computed from that
 * same fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "core/text/plural_ru.h"
#include "market/wb/advert/ad_spend_fetch.h"
#include "market/wb/advert/advert_counts_fetch.h"
#include "market/wb/advert/campaigns_period.h"
#include "market/wb/advert/fullstats_fetch.h"
#include "tests/market/wb/fetch_test_support.h"
#include "tests/market/records/fixture_file.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Gives 1, 2, ... last, and an empty list for 0. A negative value must not be passed: the cast to
// size_t would ask for an enormous vector.
std::vector<std::int64_t> ids_up_to(std::int64_t last) {
  std::vector<std::int64_t> ids(static_cast<std::size_t>(last));
  std::iota(ids.begin(), ids.end(), 1);
  return ids;
}

// Puts the separator before every id but the first: joined(1, 3, ",") is "1,2,3". The ids are
// joined with "," in a query and with ", " in an error line.
std::string joined(std::int64_t first, std::int64_t last, const char* separator) {
  std::string text;
  for (std::int64_t id = first; id <= last; ++id) text += (id > first ? separator : "") + std::to_string(id);
  return text;
}

// The statistics fixture as the operations read it.
std::vector<CampaignStat> fixture_stats() {
  return read_campaign_stats(wb_fixture("advert/adv.v3.fullstats.json")).value();
}

// Adds up the days of every campaign in the fixture, so the expected totals follow the fixture
// when it changes.
std::size_t fixture_day_rows() {
  std::size_t rows = 0;
  for (const auto& stat : fixture_stats()) rows += stat.days.size();
  return rows;
}

// The end of the period's closing line: "6 записей кампаний, 9 дневных строк".
std::string totals(std::size_t records, std::size_t day_rows) {
  // The three forms are those for 1, 2 and 5 in Russian: 1 запись, 2 записи, 5 записей.
  return text::count_ru(records, {"запись", "записи", "записей"}) + " кампаний, " +
         text::count_ru(day_rows, {"дневная строка", "дневные строки", "дневных строк"});
}

class AdvertFetch : public FetchTest {
 protected:
  void answer_stats(std::vector<fakes::FakeAnswer> answers) {
    answer("GET", "advert", "/adv/v3/fullstats", std::move(answers));
  }
  void answer_counts(std::vector<fakes::FakeAnswer> answers) {
    answer("GET", "advert", "/adv/v1/promotion/count", std::move(answers));
  }
  // Since the ids run from 1, the argument is also their number, which makes the batches easy to
  // work out: 151 ids are 50, 50, 50 and 1.
  auto fullstats(std::int64_t last_id) {
    return fetch_campaign_fullstats(adapter(), "T", ids_up_to(last_id), "2025-01-01", "2025-01-31");
  }
};

TEST_F(AdvertFetch, StatisticsInBatchesOfFiftyWithAPauseBeforeTheFourth) {
  const auto stats = fullstats(151);
  ASSERT_TRUE(stats.has_value()) << debug_form(stats.error());
  // The fake gives the whole fixture to each of the four requests whatever ids it was asked for,
  // and the batches are appended without removing repeats.
  EXPECT_EQ(stats->size(), 4 * fixture_stats().size());
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 4u);
  // The commas between the ids go into the query as they are, not percent-encoded.
  EXPECT_EQ(sent[0].target, "/advert/adv/v3/fullstats?ids=" + joined(1, 50, ",") + "&beginDate=2025-01-01&endDate=2025-01-31");
  EXPECT_EQ(sent[3].query, "ids=151&beginDate=2025-01-01&endDate=2025-01-31");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer T");
  EXPECT_EQ(sent[0].header("Content-Type"), std::nullopt);
  // Three requests fit into the 20 second window, so there is one pause, taken before the fourth
  // request and not after each batch.
  EXPECT_EQ(pauses(), (Pauses{20s}));
  const std::string received =
      "   ✅ Получено " + text::count_ru(fixture_stats().size(), {"запись", "записи", "записей"}) + " статистики для ";
  EXPECT_EQ(out_lines(), (std::vector<std::string>{received + "50 кампаний", received + "50 кампаний",
                                                   received + "50 кампаний",
                                                   "   ⏳ Достигнут лимит запросов (3 за 20 сек). Ожидание...",
                                                   received + "1 кампании"}));
}

TEST_F(AdvertFetch, NoIdsSendNothing) {
  const auto stats = fullstats(0);
  ASSERT_TRUE(stats.has_value());
  EXPECT_TRUE(stats->empty());
  EXPECT_TRUE(requests().empty());
}

TEST_F(AdvertFetch, EmptyOrNullAnswerSkipsItsBatch) {
  // 150 ids make three batches, one for each form of "no data": a JSON null, blanks, and an empty
  // body. Each is status 200 and is skipped with a line of its own, without failing the call.
  answer_stats({ok("null"), ok("  "), ok("")});
  const auto stats = fullstats(150);
  ASSERT_TRUE(stats.has_value()) << debug_form(stats.error());
  EXPECT_TRUE(stats->empty());
  EXPECT_EQ(out_lines(),
            std::vector<std::string>(3, "   ℹ️ API вернул null/пусто для 50 кампаний — нет данных за период, пропускаем"));
}

TEST_F(AdvertFetch, NoContentFailsTheWholeCall) {
  // 120 ids would make three batches. The first reads as an empty list, the second gets 204 and
  // ends the call, and the third is never sent, hence two requests. Unlike an empty body with
  // status 200, a 204 counts as an error here.
  answer_stats({ok("[]"), reply(204)});
  const auto stats = fullstats(120);
  ASSERT_FALSE(stats.has_value());
  const auto* http = stats.error().as<MarketplaceError::Http>();
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->status, 204);
  EXPECT_EQ(err_lines(), std::vector<std::string>{"❌ Ошибка получения статистики для кампаний [" + joined(51, 100, ", ") +
                                                  "]: HTTP 204 No Content: "});
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(AdvertFetch, RefusedOrBrokenBatchFailsTheCall) {
  // The 400 is final after one request, while the body that breaks off is asked for again until
  // the four tries are used up: 1 + 4 = 5 requests in all.
  answer_stats({reply(400, "bad ids"), on_every_try(broken_off(wb_fixture("advert/adv.v3.fullstats.json"), 30))});
  const auto refused = fullstats(3);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(display_text(refused.error()), "Ошибка HTTP 400: bad ids");
  EXPECT_EQ(err_lines(), std::vector<std::string>{"   ❌ HTTP 400 Bad Request /adv/v3/fullstats: bad ids"});
  const auto broken = fullstats(3);
  ASSERT_FALSE(broken.has_value());
  ASSERT_NE(broken.error().as<MarketplaceError::ResponseReadError>(), nullptr) << debug_form(broken.error());
  EXPECT_THAT(display_text(broken.error()),
              StartsWith("Ошибка при чтении тела ответа: Ошибка чтения тела ответа fullstats: "));
  EXPECT_EQ(requests().size(), 5u);
}

TEST_F(AdvertFetch, StatisticsThatDoNotRead) {
  // The object itself is 16 characters, so with 600 blanks the body is 616 long and the printed
  // extract must stop at 500: the object and 484 blanks.
  const std::string body = R"({"advertId":"x"})" + repeat_text(" ", 600);
  answer_stats({ok(body), ok(R"([{"advertId":"x"}])")});
  const auto stats = fullstats(3);
  ASSERT_FALSE(stats.has_value());
  const auto* refused = stats.error().as<MarketplaceError::NotTheRecord>();
  ASSERT_NE(refused, nullptr) << debug_form(stats.error());
  // The path is empty because the mismatch is the answer itself, an object where a list is
  // expected, and not a field inside it.
  EXPECT_EQ(refused->path, "");
  // The one try says why its answer did not read: the same answer would come back.
  EXPECT_EQ(requests().size(), 1u);
  const auto lines = err_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "❌ Ошибка десериализации ответа /adv/v3/fullstats:");
  EXPECT_THAT(lines[1], StartsWith("   Ошибка: invalid type: map, expected a sequence"));
  EXPECT_EQ(lines[2], "   Тело ответа (первые 500 символов): " + body.substr(0, 500));

  // A campaign that does not read is left out, the answer read.
  const auto one_left_out = fullstats(3);
  ASSERT_TRUE(one_left_out.has_value()) << debug_form(one_left_out.error());
  EXPECT_TRUE(one_left_out->empty());
  // The refused campaign is kept in left_out with the path of its bad field, so a caller can tell
  // an empty answer from one whose campaigns did not read.
  ASSERT_EQ(one_left_out->left_out.size(), 1u);
  EXPECT_EQ(one_left_out->left_out.front().error.path, "advertId");
}

TEST_F(AdvertFetch, CampaignCounts) {
  const auto counts = fetch_advert_counts(adapter(), "T");
  ASSERT_TRUE(counts.has_value()) << debug_form(counts.error());
  EXPECT_FALSE(counts->adverts.empty());
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].target, "/advert/adv/v1/promotion/count");
  EXPECT_EQ(requests()[0].header("Authorization"), "Bearer T");
  EXPECT_EQ(requests()[0].header("Content-Type"), std::nullopt);

  // A seller without campaigns; then answers that do not read: well-formed ones are asked once,
  // a cut one on every try.
  answer_counts({reply(204), ok(R"({"adverts":null,"all":0})"), ok("{}"), ok(R"({"adverts":[],"all":"x"})"),
                 on_every_try(ok(R"({"adverts":[)"))});
  // A 204 is an error for the counts and does not mean "no campaigns"; the two answers after it, a
  // null list and a missing key, are what read as an empty list.
  const auto no_content = fetch_advert_counts(adapter(), "T");
  ASSERT_FALSE(no_content.has_value());
  EXPECT_EQ(display_text(no_content.error()), "Несоответствие API: Ошибка HTTP ");
  for (int i = 0; i < 2; ++i) {
    const auto none = fetch_advert_counts(adapter(), "T");
    ASSERT_TRUE(none.has_value()) << debug_form(none.error());
    EXPECT_TRUE(none->adverts.empty());
  }
  const auto not_counts = fetch_advert_counts(adapter(), "T");
  ASSERT_FALSE(not_counts.has_value());
  // Column 23 is the closing quote of "x": the text before that value, {"adverts":[],"all":, takes
  // 20 characters and the value three.
  EXPECT_EQ(display_text(not_counts.error()),
            "Ошибка парсинга данных: all: ожидалось число "
            "(invalid type: string \"x\", expected i64 at line 1 column 23)");
  const auto unreadable = fetch_advert_counts(adapter(), "T");
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_NE(unreadable.error().as<MarketplaceError::HttpClientBuildError>(), nullptr) << debug_form(unreadable.error());
  // One request for the first call, one each for the 204 and the three well-formed answers, and
  // four tries for the cut one.
  EXPECT_EQ(requests().size(), 1u + 4u + 4u);
}

TEST_F(AdvertFetch, AdSpend) {
  const auto spend = fetch_ad_spend(adapter(), "T", "2025-03-01", "2025-03-07");
  ASSERT_TRUE(spend.has_value()) << debug_form(spend.error());
  EXPECT_EQ(spend->size(), 2u);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/advert/adv/v1/upd?from=2025-03-01&to=2025-03-07");
  // Ad spend sends the bare token with no "Bearer" and does send a Content-Type, the opposite of
  // the statistics and the counts on both points.
  EXPECT_EQ(sent[0].header("Authorization"), "T");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(out_lines(), (std::vector<std::string>{"💸 [ad_spend] Загрузка затрат: 2025-03-01 → 2025-03-07",
                                                   "💸 [ad_spend] Получено 2 записи"}));

  // The letter takes two bytes in UTF-8, so this body shows that the extract is cut by characters:
  // the brace and 299 letters are 300 characters but 599 bytes. A cut by bytes would keep half as
  // many letters.
  const std::string bad = "{" + repeat_text("щ", 400);
  answer("GET", "advert", "/adv/v1/upd", {reply(204), ok(""), on_every_try(ok(bad))});
  // Here both a 204 and an empty body mean that there was no spending in the period: the list is
  // empty and no error is returned.
  for (int i = 0; i < 2; ++i) {
    const auto none = fetch_ad_spend(adapter(), "T", "a", "b");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(out_lines().back(), "💸 [ad_spend] Нет данных за период");
  }
  const auto unreadable = fetch_ad_spend(adapter(), "T", "a", "b");
  ASSERT_FALSE(unreadable.has_value());
  ASSERT_NE(unreadable.error().as<MarketplaceError::Parse>(), nullptr);
  // The warning goes to the ordinary output, not to the error lines, and the call still returns
  // the Parse error.
  EXPECT_THAT(out_lines().back(), StartsWith("⚠️ [ad_spend] Парсинг: "));
  EXPECT_THAT(out_lines().back(), ::testing::EndsWith(". Body: {" + repeat_text("щ", 299)));
}

class CampaignsPeriod : public AdvertFetch {
 protected:
  static constexpr time::CalendarDay d(unsigned m, unsigned day) { return time::CalendarDay{year{2025} / month{m} / day}; }

  // Writes one group of the counts answer. The count stays 1 however many ids are listed, so the
  // tests also show that the ids are taken from advert_list and not limited by that number.
  static std::string group(int status, std::vector<std::int64_t> ids) {
    std::string list;
    for (const auto id : ids) {
      if (!list.empty()) list += ',';
      list += R"({"advertId":)" + std::to_string(id) + R"(,"changeTime":"2023-05-10T12:12:52+03:00"})";
    }
    return R"({"type":9,"status":)" + std::to_string(status) + R"(,"count":1,"advert_list":[)" + list + "]}";
  }

  // The total is fixed at 9 whatever the groups hold; the line "9 всего" therefore proves that the
  // printed total comes from "all" and not from counting campaigns.
  void campaigns(std::vector<std::string> groups) {
    std::string adverts;
    for (const auto& g : groups) adverts += (adverts.empty() ? "" : ",") + g;
    answer_counts({ok(R"({"adverts":[)" + adverts + R"(],"all":9})")});
  }

  // From 1 January to 4 March 2025 is 31 + 28 + 4 = 63 days, which gives chunks of 31, 31 and 1.
  // The flag is optional, and a null pointer means the download cannot be cancelled.
  auto fetch(const time::CancelFlag* cancel = nullptr) {
    return fetch_campaigns_period(adapter(), "T", cancel, d(1, 1), d(3, 4));
  }

  // Leaves out the request for the campaign list, so that the queries line up one to one with the
  // chunks asked for.
  std::vector<std::string> stats_queries() {
    std::vector<std::string> queries;
    for (const auto& request : requests()) {
      if (request.target.starts_with("/advert/adv/v3/fullstats")) queries.push_back(request.query);
    }
    return queries;
  }
};

TEST_F(CampaignsPeriod, RunningCampaignsInThreeChunks) {
  // Statuses 7, 9 and 11 are asked for and 8 is not, so id 99 never appears. The ids keep the
  // order of the groups and repeats are kept: 3 is sent twice and counts twice in "4 кампаний".
  campaigns({group(7, {3}), group(9, {1, 3}), group(11, {2}), group(8, {99})});
  const auto chunks = fetch();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1].chunk_from, d(2, 1));
  // The second chunk starts on 1 February and runs 31 days, both ends included: the 28 days of
  // February and three of March.
  EXPECT_EQ(chunks[1].chunk_to, d(3, 3));
  EXPECT_EQ(chunks[2].stats.size(), fixture_stats().size());
  EXPECT_EQ(stats_queries(), (std::vector<std::string>{
                                 "ids=3,1,3,2&beginDate=2025-01-01&endDate=2025-01-31",
                                 "ids=3,1,3,2&beginDate=2025-02-01&endDate=2025-03-03",
                                 "ids=3,1,3,2&beginDate=2025-03-04&endDate=2025-03-04",
                             }));
  // Three chunks have two gaps between them, so ten pauses are five for each gap. The wait is
  // taken in steps of one second, which lets a cancel flag end it midway.
  EXPECT_EQ(pauses(), Pauses(10, 1s));
  const std::string chunk_figures =
      text::count_ru(fixture_stats().size(), {"кампания", "кампании", "кампаний"}) + ", " +
      text::count_ru(fixture_day_rows(), {"дневная запись", "дневные записи", "дневных записей"});
  // Compares these lines as a subset in no fixed order, so other printed lines do not break the
  // test; only the closing line below is checked by its place.
  EXPECT_THAT(out_lines(), ::testing::IsSupersetOf(std::vector<std::string>{
                               "📢 [campaigns_period] Загрузка рекламной статистики 2025-01-01 → 2025-03-04",
                               "   ✅ Список кампаний: 9 всего",
                               "   📊 Запрос статистики для 4 кампаний (63 дня → 3 чанка по 31 дню)",
                               "   ✅ Чанк 1/3: 2025-01-01 → 2025-01-31 → " + chunk_figures,
                           }));
  EXPECT_EQ(out_lines().back(), "📢 [campaigns_period] Итого: 3 чанка, " + totals(3 * fixture_stats().size(), 3 * fixture_day_rows()));
}

TEST_F(CampaignsPeriod, FailedChunkIsSkipped) {
  campaigns({group(9, {1})});
  // A 400 is not tried again, so three answers serve exactly three chunks. The failed one in the
  // middle leaves no entry behind, and chunks[1] is therefore the third period, the single day of
  // 4 March.
  answer_stats({ok("[]"), reply(400, "no"), ok("[]")});
  const auto chunks = fetch();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].chunk_from, d(3, 4));
  EXPECT_THAT(out_lines(), ::testing::Contains("   ⚠️  Чанк 2/3 (2025-02-01 → 2025-03-03) — ошибка: Ошибка HTTP 400: no"));
  EXPECT_EQ(out_lines().back(), "📢 [campaigns_period] Итого: 2 чанка, 0 записей кампаний, 0 дневных строк");
}

TEST_F(CampaignsPeriod, FlagSetBeforeTheStart) {
  campaigns({group(9, {1})});
  time::CancelFlag flag;
  flag.set();
  EXPECT_TRUE(fetch(&flag).empty());
  EXPECT_TRUE(stats_queries().empty());
  const auto lines = out_lines();
  // The cancel line comes just before the closing line, which is printed even when nothing was
  // loaded.
  EXPECT_EQ(lines[lines.size() - 2], "   ⏹  [campaigns_period] Отмена: прерываем после 0 чанков");
  EXPECT_EQ(lines.back(), "📢 [campaigns_period] Итого: 0 чанков, 0 записей кампаний, 0 дневных строк");
}

TEST_F(CampaignsPeriod, FlagSetDuringAPauseEndsQuietly) {
  campaigns({group(9, {1})});
  time::CancelFlag flag;
  // Sets the flag once two pauses have passed, in the middle of the wait after the first chunk.
  // The scoped clock below is declared later, so it is destroyed before the clock it refers to;
  // keep that order.
  CancellingClock cancelling{clock_, flag, 2};
  const time::ScopedClock scoped{cancelling};
  const auto chunks = fetch(&flag);
  EXPECT_EQ(chunks.size(), 1u);
  EXPECT_EQ(stats_queries().size(), 1u);
  EXPECT_EQ(pauses(), Pauses(2, 1s));
  // A flag raised during a wait ends the loop without the cancel line; the first chunk is kept and
  // still counted in the totals.
  EXPECT_THAT(out_lines(), ::testing::Not(::testing::Contains(HasSubstr("Отмена"))));
  EXPECT_EQ(out_lines().back(), "📢 [campaigns_period] Итого: 1 чанк, " + totals(fixture_stats().size(), fixture_day_rows()));
}

TEST_F(CampaignsPeriod, NothingToAskFor) {
  // A 500 is tried four times. The printed error lacks "down" because the text comes from the last
  // try, whose body is empty.
  answer_counts({reply(500, "down"), reply(500), reply(500), reply(500)});
  EXPECT_TRUE(fetch().empty());
  EXPECT_EQ(out_lines().back(), "   ⚠️  Не удалось получить список кампаний: Ошибка HTTP 500");

  // Statuses 8 and 4 are both outside the set that is asked for, so the list reads but no
  // statistics request follows.
  campaigns({group(8, {1}), group(4, {2})});
  EXPECT_TRUE(fetch().empty());
  EXPECT_EQ(out_lines().back(), "   ℹ️  Нет активных кампаний для загрузки статистики");
  EXPECT_TRUE(stats_queries().empty());
}

}  // namespace
}  // namespace quillon::market::testing
