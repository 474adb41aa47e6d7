// The mappings from the feedbacks API's records to review and question rows: the published answers
// column by column, and the rules that turn empty values into NULL.

#include "app/reputation/mapper.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json/json.h"
#include "market/records/feedbacks/envelope.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/fakes/fake_wb/script.h"

namespace quillon::reputation {
namespace {

// Reads a fixture, unwraps its envelope and returns the data. Failures are non-fatal because
// gtest's fatal assertions work only in functions returning void. On failure the caller gets an
// empty page, and its own size check stops the test before front() is called on it.
template <class Data>
Data published(const std::string& fixture) {
  const auto text = fakes::read_fixture(fakes::default_wb_fixtures(), fixture);
  EXPECT_TRUE(text.has_value()) << fixture;
  auto envelope = market::read_wb_feedback_envelope<Data>(text.value_or(""));
  EXPECT_TRUE(envelope.has_value()) << envelope.error().text();
  return envelope ? std::move(envelope->data) : Data{};
}

const std::string photo_base = "https://feedback04.wbbasket.ru/";
const std::string video_base = "https://videofeedback01.wbbasket.ru/8defc853-7f62-4d6d-b236-8a16cfb63128/";

TEST(ReviewMapping, ThePublishedReviewFillsEveryColumn) {
  const auto page = published<market::WBFeedbacksListData>("feedbacks/api.v1.feedbacks.json");
  ASSERT_EQ(page.feedbacks.size(), 1u);
  // Builds one element of the list as the mapper writes it: compact, with fullSize before
  // miniSize. The column is compared as text, so another key order would fail.
  const auto photo = [&](std::string_view folder) {
    return R"({"fullSize":")" + photo_base + std::string(folder) + R"(/123456789/photos/fs.jpg","miniSize":")" +
           photo_base + std::string(folder) + R"(/123456789/photos/ms.jpg"})";
  };
  // The drawbacks "Нет" are stored as they are: the mapping turns only empty values into NULL and
  // leaves it to the insights to judge which texts say nothing. Dates are held as text, with their
  // offset.
  const WbReviewRow expected{
      .id = "YX52RZEBhH9mrcYdEJuD",
      .nm_id = 987654321,
      .rating = 5,
      .text = "Спасибо, всё подошло",
      .pros = "Удобный",
      .cons = "Нет",
      .user_name = "Николай",
      .created_date = "2024-09-26T10:20:48+03:00",
      .answer_text = "Пожалуйста. Ждём вас снова!",
      .answer_state = "wbRu",
      .answer_create_date = std::nullopt,
      .photo_links_json = "[" + photo("vol1333/part133337") + "," + photo("vol1508/part150887") + "," +
                          photo("vol1486/part148682") + "]",
      .video_link = video_base + "index.m3u8",
      .video_preview = video_base + "preview.webp",
      .matching_size = "ok",
      .order_status = std::nullopt,
      .was_viewed = true,
      .bables_json = R"(["цена"])",
      .product_name = "ВАЗ",
      .supplier_article = "DP02/черный",
      .brand_name = "Бест Трикотаж",
      .size = "0",
      .subject_id = 219,
      .subject_name = "Футболки-поло",
      .color = "colorless",
      .last_order_shk_id = 123456789,
      .last_order_created_at = "2024-08-12T10:20:48+03:00",
      .parent_feedback_id = std::nullopt,
      .child_feedback_id = "bIjTCZDvJni7NGnLbUlf",
      .supplier_feedback_valuation = 1,
      .supplier_product_valuation = 2,
      .raw_ref_sha = "R",
      .seller_id = 1,
      .synced_at = "T",
  };
  // The sync time, the reference and the seller number are passed in by the caller and are no part
  // of the API's record.
  const WbReviewRow row = map_feedback_to_review(page.feedbacks.front(), "T", "R", 1);
  EXPECT_EQ(row, expected) << json::write(row).value();
}

// A review with its required keys (and an empty product unless `more` gives one), mapped.
std::string mapped_review(std::string_view more) {
  // The object stays open here so that `more` can add keys. `more` must therefore be empty or
  // begin with a comma.
  std::string text = R"({"id":"a","productValuation":5,"createdDate":"d")";
  // The empty product is added only when `more` brings none, so that the key never appears twice.
  if (more.find("productDetails") == std::string_view::npos) text += R"(,"productDetails":{})";
  text += std::string(more) + "}";
  const auto feedback = json::read<market::WBFeedback>(text, json::Use::answer_text);
  EXPECT_TRUE(feedback.has_value()) << text << ": " << feedback.error().text();
  // An empty string makes the searches in the tests fail after the parse error has been reported.
  if (!feedback) return {};
  return json::write(map_feedback_to_review(*feedback, "T", std::nullopt, 1)).value();
}

// Empty does not always mean NULL. An empty state inside an answer stays "", while an empty state
// of the review itself becomes NULL, and the review's state is used only when there is no answer.
// An empty product name or size also stays "", and a missing article or brand is NULL.
TEST(ReviewMapping, EmptyValuesBecomeNullWhereTheColumnMeansNothing) {
  // Zero means no value for the ids and the valuations, yet a negative number such as -3 is kept.
  // For a video, uri goes before link, and a link that is not a string counts as missing. Photo
  // links are written anew with a fixed key order, so extra keys such as "x" disappear.
  const struct {
    std::string_view more;
    std::string_view columns;
  } cases[] = {
      {R"(,"text":"","pros":"","cons":"","userName":"")", R"("text":null,"pros":null,"cons":null,"user_name":null,)"},
      {R"(,"answer":{"text":"","state":"wbRu"})",
       R"("answer_text":null,"answer_state":"wbRu","answer_create_date":null,)"},
      {R"(,"answer":{"text":"ok","state":"","createDate":"c"})",
       R"("answer_text":"ok","answer_state":"","answer_create_date":"c",)"},
      {R"(,"state":"none")", R"("answer_text":null,"answer_state":"none","answer_create_date":null,)"},
      {R"(,"state":"")", R"("answer_text":null,"answer_state":null,"answer_create_date":null,)"},
      {R"(,"photoLinks":[])", R"("photo_links_json":null,)"},
      {"", R"("photo_links_json":null,"video_link":null,"video_preview":null,)"},
      {R"(,"photoLinks":[{"miniSize":"m1","fullSize":"f1","x":1},{"fullSize":"f2","miniSize":"m2"}])",
       R"("photo_links_json":"[{\"fullSize\":\"f1\",\"miniSize\":\"m1\"},{\"fullSize\":\"f2\",\"miniSize\":\"m2\"}]",)"},
      {R"(,"bables":[])", R"("bables_json":null,)"},
      {R"(,"bables":["a\"b","в"])", R"("bables_json":"[\"a\\\"b\",\"в\"]",)"},
      {R"(,"video":{"previewImage":"p"})", R"("video_link":null,"video_preview":"p",)"},
      {R"(,"video":{"uri":"u","link":"l"})", R"("video_link":"u","video_preview":null,)"},
      {R"(,"video":{"link":"l"})", R"("video_link":"l",)"},
      {R"(,"video":{"link":7})", R"("video_link":null,)"},
      {R"(,"subjectId":0,"lastOrderShkId":0)", R"("subject_id":null,)"},
      {R"(,"subjectId":-3,"lastOrderShkId":-3)", R"("subject_id":-3,"subject_name":null,"color":null,"last_order_shk_id":-3,)"},
      {R"(,"supplierFeedbackValuation":0,"supplierProductValuation":-3)",
       R"("supplier_feedback_valuation":null,"supplier_product_valuation":-3,)"},
      {R"(,"productDetails":{"nmId":7,"productName":"","size":""})",
       R"("product_name":"","supplier_article":null,"brand_name":null,"size":"",)"},
      {R"(,"matchingSize":"","orderStatus":"")", R"("matching_size":null,"order_status":null,)"},
  };
  for (const auto& c : cases) {
    const std::string row = mapped_review(c.more);
    // Each fragment holds neighbouring columns with their commas, so the search checks the order
    // of the columns too, and a longer value cannot match by its beginning.
    EXPECT_NE(row.find(c.columns), std::string::npos) << c.more << "\n" << row;
  }
  // The article number is taken from the nested product, and the rating from productValuation.
  EXPECT_NE(mapped_review(R"(,"productDetails":{"nmId":7})").find(R"({"id":"a","nm_id":7,"rating":5,)"),
            std::string::npos);
  // A missing reference is written as null and not left out.
  EXPECT_TRUE(mapped_review("").ends_with(R"("raw_ref_sha":null,"seller_id":1,"synced_at":"T"})"));
}

TEST(QuestionMapping, ThePublishedQuestionAndAnEmptyAnswer) {
  const auto page = published<market::WBQuestionsListData>("feedbacks/api.v1.questions.json");
  ASSERT_EQ(page.questions.size(), 1u);
  // The published question has no answer, so both answer columns are NULL. The creation date keeps
  // its nine fractional digits because it is stored as text.
  const WbQuestionRow expected{
      .id = "2ncBtX4B9I0UHoornoqG",
      .nm_id = 14917842,
      .text = "Question text",
      .state = "suppliersPortalSynch",
      .answer_text = std::nullopt,
      .answer_create_date = std::nullopt,
      .created_date = "2022-02-01T11:18:08.769513469Z",
      .was_viewed = false,
      .is_warned = false,
      .product_name = "Coffee",
      .supplier_article = "123401",
      .brand_name = "Nescafe",
      .raw_ref_sha = "R",
      .seller_id = 1,
      .synced_at = "T",
  };
  EXPECT_EQ(map_question_row(page.questions.front(), "T", "R", 1), expected);

  market::WBQuestion answered = page.questions.front();
  // The copy keeps the published fields and changes only those the rules are about.
  answered.text = "";
  answered.state = "";
  answered.answer = market::WBFeedbackAnswer{.text = "", .state = "wbRu", .createDate = "c"};
  const WbQuestionRow row = map_question_row(answered, "T2", std::nullopt, 2);
  // An empty answer to a question stays "", whereas an empty answer to a review becomes NULL. The
  // question's own empty text and state do become NULL.
  EXPECT_EQ(row.answer_text, "");
  EXPECT_EQ(row.answer_create_date, "c");
  EXPECT_EQ(row.text, std::nullopt);
  // The answer's "wbRu" is not used here: the column holds the question's own state, which is
  // empty.
  EXPECT_EQ(row.state, std::nullopt);
  EXPECT_EQ(row.raw_ref_sha, std::nullopt);
  EXPECT_EQ(row.seller_id, 2);
}

}  // namespace
}  // namespace quillon::reputation
