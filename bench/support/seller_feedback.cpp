/*
 * Fills the tables of reviews and questions. A review starts from a random sale, is dated one to
 * ten days after it but no later than the last day, and then gets a rating that steers its texts,
 * return status and answer. The drawn sales are sorted by review day before rows are made, so rows
 * are inserted in day order, and those without an answer are handed back in reverse. Questions
 * pick their days evenly and don't depend on the reviews. Both draw from the fill's random source,
 * so the order of calls and draws fixes the result.
 */
#include "bench/support/seller_feedback.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "bench/support/table_insert.h"

namespace quillon::bench {
namespace {

constexpr std::array<std::string_view, 10> buyers = {"Анна", "Ольга", "Мария", "Елена", "Дмитрий",
                                                      "Сергей", "Наталья", "Ирина", "Алексей", "Татьяна"};
constexpr std::array<std::string_view, 4> praise = {
    "Отличное качество, всё как на фото. Доставка быстрая, упаковано аккуратно.",
    "Очень довольна покупкой, буду заказывать ещё.", "Хороший товар за свои деньги, рекомендую.",
    "Всё подошло, материал приятный, швы ровные."};
constexpr std::array<std::string_view, 3> complaints = {
    "Пришёл не тот цвет, что на фото, и запах неприятный.", "Качество ужасное, после первой стирки потеряло вид.",
    "Размер не соответствует таблице, пришлось вернуть."};
// answer() picks by position: the first two entries thank for ratings of 4 and 5, the third
// apologises for lower ones, so the order must hold.
constexpr std::array<std::string_view, 3> answers = {
    "Спасибо за отзыв! Рады, что покупка понравилась.", "Благодарим за оценку, ждём вас снова!",
    "Нам очень жаль, что товар не оправдал ожиданий. Напишите нам, и мы всё исправим."};
constexpr std::array<std::string_view, 4> questions = {
    "Подскажите, пожалуйста, какой размер взять на рост 170?", "Есть ли этот товар в другом цвете?",
    "Когда будет поступление?", "Из какого материала сделан товар?"};

// A marketplace id: 20 letters and digits.
std::string marketplace_id(std::mt19937_64& random) {
  static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id(20, ' ');
  for (char& c : id) c = letters[random() % letters.size()];
  return id;
}

std::string stamp(const std::string& day, std::size_t seconds) {
  return fmt::format("{}T{:02}:{:02}:{:02}Z", day, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

// Cumulative thresholds over an even draw from 0 to 1: 7% get 1, 4% get 2, 7% get 3, 14% get 4 and
// the remaining 68% get 5. A luck of 0.15 is past 0.11 but below 0.18, so it gives 3. The tests
// must stay in rising order.
std::int64_t rating(double luck) {
  if (luck < 0.07) return 1;
  if (luck < 0.11) return 2;
  if (luck < 0.18) return 3;
  if (luck < 0.32) return 4;
  return 5;
}

// Builds the JSON array by hand: doubled braces are fmt's escape for literal ones, and the comma
// goes before each entry but the first. `part` has six digits and the volume is its first four, so
// 123456 lies in vol1234. A count of 0 gives an empty array.
std::string photo_links(std::mt19937_64& random, std::size_t count) {
  std::string links = "[";
  for (std::size_t i = 0; i < count; ++i) {
    const auto part = random() % 900'000 + 100'000;
    links += fmt::format(R"({}{{"fullSize":"https://feedback04.wbbasket.ru/vol{}/part{}/photos/fs.webp",)"
                         R"("miniSize":"https://feedback04.wbbasket.ru/vol{}/part{}/photos/ms.webp"}})",
                         i == 0 ? "" : ",", part / 100, part, part / 100, part);
  }
  return links + "]";
}

reputation::WbReviewRow review_of(SellerFill& fill, const SoldItem& item, std::size_t day, const std::string& synced) {
  const SellerProduct& product = fill.catalog.products[item.product];
  const std::string& date = fill.days[day];
  reputation::WbReviewRow review;
  review.id = marketplace_id(fill.random);
  review.nm_id = product.nm_id;
  review.rating = rating(fill.share());
  const bool good = review.rating >= 4;
  if (fill.share() < 0.7) review.text = std::string(good ? praise[fill.pick(praise.size())] : complaints[fill.pick(complaints.size())]);
  if (fill.share() < 0.3) review.pros = good ? "Качество, цена" : "Цена";
  if (!good && fill.share() < 0.5) review.cons = "Размер, запах";
  review.user_name = std::string(buyers[fill.pick(buyers.size())]);
  review.created_date = stamp(date, fill.pick(86'400));
  if (fill.share() < 0.15) review.photo_links_json = photo_links(fill.random, 1 + fill.pick(4));
  if (fill.share() < 0.02) {
    const auto video = fill.random() % 1'000'000;
    review.video_link = fmt::format("https://videofeedback01.wbbasket.ru/{:x}/index.m3u8", video);
    review.video_preview = fmt::format("https://videofeedback01.wbbasket.ru/{:x}/preview.webp", video);
  }
  // The fit is set only for products with more than one size: 80% ok, 10% smaller, 10% bigger.
  if (product.sizes.size() > 1) {
    const double fit = fill.share();
    review.matching_size = fit < 0.8 ? "ok" : fit < 0.9 ? "smaller" : "bigger";
  }
  // The share is drawn only for ratings of 1 and 2, because `&&` stops early, so changing how
  // ratings fall also shifts the later draws. About 0.11 × 0.4 = 4.4% of all reviews come out
  // returned.
  review.order_status = review.rating <= 2 && fill.share() < 0.4 ? "returned" : "buyout";
  review.was_viewed = fill.share() < 0.8;
  review.product_name = product.name;
  review.supplier_article = product.vendor_code;
  review.brand_name = product.brand;
  review.size = product.sizes[item.size].name;
  review.subject_id = product.subject_id;
  review.subject_name = product.subject;
  review.color = "colorless";
  review.last_order_shk_id = 9'000'000'000 + static_cast<std::int64_t>(fill.random() % 1'000'000'000);
  review.last_order_created_at = stamp(fill.days[item.day], 43'200);
  review.synced_at = synced;
  return review;
}

void answer(SellerFill& fill, reputation::WbReviewRow& review, std::size_t day) {
  review.answer_text = std::string(answers[review.rating >= 4 ? fill.pick(2) : 2]);
  review.answer_state = "wbRu";
  review.answer_create_date = stamp(fill.days[std::min(day + 1 + fill.pick(3), fill.days.size() - 1)], 36'000);
}

}  // namespace

std::expected<UnansweredReviews, sqlite::Error> write_reviews(SellerFill& fill) {
  UnansweredReviews unanswered;
  if (fill.sold.empty() || fill.days.empty()) return unanswered;
  TableInsert insert(fill.connection, "wb_reviews", reputation::WbReviewRow::json_table());
  const std::string synced = fill.days.back() + "T06:30:00Z";
  // Drawn from the sales, so that a product's reviews follow its sales; in the order they were
  // written.
  std::vector<std::pair<std::size_t, SoldItem>> drawn;
  for (std::size_t i = 0; i < fill.shape.reviews; ++i) {
    const SoldItem& item = fill.sold[fill.pick(fill.sold.size())];
    // The cap gathers late reviews on the last day: of 365 days, a sale on day 360 reviewed 8 days
    // later would fall on 368 and lands on index 364.
    drawn.push_back({std::min<std::size_t>(item.day + 1 + fill.pick(10), fill.days.size() - 1), item});
  }
  // Compares the day alone. The sort isn't stable, so the order of reviews within one day is
  // unspecified.
  std::ranges::sort(drawn, {}, [](const auto& entry) { return entry.first; });
  for (const auto& [day, item] : drawn) {
    reputation::WbReviewRow review = review_of(fill, item, day, synced);
    // A third answered: the older ones more often than the last days'.
    const bool recent = day + 7 >= fill.days.size();
    // With 365 days, indices 358 to 364 are recent and stay unanswered without a draw. The 36%
    // applies to the older ones.
    if (!recent && fill.share() < 0.36) answer(fill, review, day);
    insert.add_record(review);
    // The move must come after add_record(), which would otherwise be given an emptied row.
    if (!review.answer_text) unanswered.push_back(std::move(review));
  }
  std::ranges::reverse(unanswered);
  if (auto done = insert.finish(); !done) return std::unexpected(done.error());
  return unanswered;
}

std::expected<void, sqlite::Error> write_questions(SellerFill& fill) {
  TableInsert insert(fill.connection, "wb_questions", reputation::WbQuestionRow::json_table());
  if (fill.days.empty()) return {};
  const std::string synced = fill.days.back() + "T06:30:00Z";
  std::vector<std::size_t> days;
  for (std::size_t i = 0; i < fill.shape.questions; ++i) days.push_back(fill.pick(fill.days.size()));
  std::ranges::sort(days);
  for (const std::size_t day : days) {
    // A question is asked about a product in proportion to its sales too.
    const SoldItem& item = fill.sold.empty() ? SoldItem{0, 0, 0} : fill.sold[fill.pick(fill.sold.size())];
    // Without sales the item is all zeros, so each question falls on the first product of the
    // catalogue.
    const SellerProduct& product = fill.catalog.products[item.product];
    reputation::WbQuestionRow question;
    question.id = marketplace_id(fill.random);
    question.nm_id = product.nm_id;
    question.text = std::string(questions[fill.pick(questions.size())]);
    question.created_date = stamp(fill.days[day], fill.pick(86'400));
    if (fill.share() < 0.34) {
      question.state = "wbRu";
      question.answer_text = "Здравствуйте! Подробности указаны в карточке товара, будем рады помочь.";
      question.answer_create_date = stamp(fill.days[std::min(day + 1, fill.days.size() - 1)], 40'000);
    } else {
      question.state = "suppliersPortalSynch";
    }
    // An answered question always counts as viewed, and no share is drawn for it; of the others
    // about half do.
    question.was_viewed = question.answer_text.has_value() || fill.share() < 0.5;
    question.product_name = product.name;
    question.supplier_article = product.vendor_code;
    question.brand_name = product.brand;
    question.synced_at = synced;
    insert.add_record(question);
  }
  return insert.finish();
}

}  // namespace quillon::bench
