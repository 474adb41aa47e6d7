// The feedbacks API's records: the published answers read and written back byte for byte, the
// page keys those bytes give, every answer the published schemas allow, and the reader's failures on
// envelopes, pages, reviews and questions.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/hash/sha256.h"
#include "core/json/json.h"
#include "market/records/feedbacks/envelope.h"
#include "tests/market/records/fixture_file.h"
#include "tests/market/records/published_variants.h"

namespace quillon::market {
namespace {

using testing::element_failure_of;
using testing::failure_of;
using testing::wb_fixture;

// SHA-256 of the three parts one after the other, as the raw store keys a text.
std::string content_key(std::string_view endpoint, std::string_view params, std::string_view body) {
  // The parts are fed in order with nothing between them, so the result equals the hash of the
  // joined text. For an empty review list that text is `wb_feedbacksbatch[]`.
  hash::Sha256 hasher;
  for (std::string_view part : {endpoint, params, body}) hasher.update(part);
  return hasher.finish_hex();
}

// A review with its four required keys, then `more` (which starts with a comma when given).
std::string feedback(std::string_view more = "") {
  // `more` goes behind the last required key, so without its leading comma the object would not be
  // valid JSON. It may also repeat a required key, which one of the failure cases uses.
  return std::string(R"({"id":"a","productValuation":5,"createdDate":"d","productDetails":{})") + std::string(more) +
         "}";
}

// Takes the text between the list brackets, so several reviews are passed as one text with commas
// between them. The counts and the other envelope keys are left out and take their defaults.
std::string feedback_page(std::string_view feedbacks) {
  return std::string(R"({"data":{"feedbacks":[)") + std::string(feedbacks) + "]}}";
}

// The same wrapping for questions, whose list stands under another key of `data`.
std::string question_page(std::string_view questions) {
  return std::string(R"({"data":{"questions":[)") + std::string(questions) + "]}}";
}

// The exact text expected for the one review of the sample answer: no spaces between tokens, nulls
// written out, and the video's further keys after its two addresses. Adjacent literals are joined
// by the compiler, so the line ends here add nothing to the text.
const std::string published_feedback =
    R"({"id":"YX52RZEBhH9mrcYdEJuD","text":"Спасибо, всё подошло","pros":"Удобный","cons":"Нет",)"
    R"("productValuation":5,"createdDate":"2024-09-26T10:20:48+03:00",)"
    R"("answer":{"text":"Пожалуйста. Ждём вас снова!","state":"wbRu","createDate":null,"editable":false},)"
    R"("state":"wbRu","productDetails":{"imtId":123456789,"nmId":987654321,"productName":"ВАЗ",)"
    R"("supplierArticle":"DP02/черный","supplierName":"ГП Реклама и услуги","brandName":"Бест Трикотаж","size":"0"},)"
    R"("video":{"uri":null,"previewImage":"https://videofeedback01.wbbasket.ru/8defc853-7f62-4d6d-b236-8a16cfb63128/preview.webp",)"
    R"("durationSec":10,"link":"https://videofeedback01.wbbasket.ru/8defc853-7f62-4d6d-b236-8a16cfb63128/index.m3u8"},)"
    R"("wasViewed":true,"photoLinks":[)"
    R"({"fullSize":"https://feedback04.wbbasket.ru/vol1333/part133337/123456789/photos/fs.jpg",)"
    R"("miniSize":"https://feedback04.wbbasket.ru/vol1333/part133337/123456789/photos/ms.jpg"},)"
    R"({"fullSize":"https://feedback04.wbbasket.ru/vol1508/part150887/123456789/photos/fs.jpg",)"
    R"("miniSize":"https://feedback04.wbbasket.ru/vol1508/part150887/123456789/photos/ms.jpg"},)"
    R"({"fullSize":"https://feedback04.wbbasket.ru/vol1486/part148682/123456789/photos/fs.jpg",)"
    R"("miniSize":"https://feedback04.wbbasket.ru/vol1486/part148682/123456789/photos/ms.jpg"}],)"
    R"("userName":"Николай","matchingSize":"ok","isAbleSupplierFeedbackValuation":false,"supplierFeedbackValuation":1,)"
    R"("isAbleSupplierProductValuation":false,"supplierProductValuation":2,"isAbleReturnProductOrders":false,)"
    R"("returnProductOrdersDate":"2024-08-20T16:39:49Z","bables":["цена"],"orderStatus":"","lastOrderShkId":123456789,)"
    R"("lastOrderCreatedAt":"2024-08-12T10:20:48+03:00","color":"colorless","subjectId":219,)"
    R"("subjectName":"Футболки-поло","parentFeedbackId":null,"childFeedbackId":"bIjTCZDvJni7NGnLbUlf"})";

// The leading space in `supplierName` is part of the value and must survive. `answer` and `size`
// are none here and are written as null instead of being dropped.
const std::string published_question =
    R"({"id":"2ncBtX4B9I0UHoornoqG","text":"Question text","createdDate":"2022-02-01T11:18:08.769513469Z",)"
    R"("state":"suppliersPortalSynch","answer":null,"productDetails":{"imtId":11157265,"nmId":14917842,)"
    R"("productName":"Coffee","supplierArticle":"123401","supplierName":" ГП Реклама и услуги","brandName":)"
    R"("Nescafe","size":null},"wasViewed":false,"isWarned":false})";

// The expected text is the whole written list, so a review field that is lost, reordered or
// formatted in another way shows up here even when no single expectation names it.
TEST(FeedbacksAnswer, ThePublishedPageReadsAndWritesBackByteForByte) {
  const auto page = read_wb_feedback_envelope<WBFeedbacksListData>(wb_fixture("feedbacks/api.v1.feedbacks.json"));
  ASSERT_TRUE(page.has_value()) << page.error().text();
  EXPECT_EQ(page->data.countUnanswered, 52);
  EXPECT_EQ(page->data.countArchive, 1000);
  ASSERT_EQ(page->data.feedbacks.size(), 1u);
  EXPECT_FALSE(page->error);
  // The answer's additional errors are none here, which is different from a present but empty
  // value.
  EXPECT_FALSE(page->additionalErrors.has_value());

  const std::string written = write_wb_feedbacks(page->data.feedbacks);
  EXPECT_EQ(written, "[" + published_feedback + "]");
  // A second write of the same records must give the same bytes, because the content key is
  // computed from them.
  EXPECT_EQ(write_wb_feedbacks(page->data.feedbacks), written);
  // A review written alone has the same text as inside the list, without the brackets.
  EXPECT_EQ(json::write(page->data.feedbacks.front()).value(), published_feedback);
}

// Besides the text itself, the test pins the hash made from it. A change in key order, null
// handling or escaping would give an unchanged question another key.
TEST(FeedbacksAnswer, ThePublishedQuestionReadsAndWritesBackInDeclarationOrder) {
  const auto page = read_wb_feedback_envelope<WBQuestionsListData>(wb_fixture("feedbacks/api.v1.questions.json"));
  ASSERT_TRUE(page.has_value()) << page.error().text();
  EXPECT_EQ(page->data.countUnanswered, 24);
  ASSERT_EQ(page->data.questions.size(), 1u);
  EXPECT_EQ(write_wb_questions(page->data.questions), "[" + published_question + "]");
  // The hash covers the endpoint name, the word `batch` and the written list, in that order;
  // exchanging them would change the key.
  EXPECT_EQ(content_key("wb_questions", "batch", write_wb_questions(page->data.questions)),
            "d37803471ff2027ec554bf352294718eee03bb03ba27c3ebb7ab8bf04d54fc73");
}

// Both empty lists are written as `[]`, so the two keys differ only through the endpoint name that
// is hashed before the text.
TEST(FeedbacksAnswer, EmptyPagesKeyAsTheirEmptyLists) {
  EXPECT_EQ(write_wb_feedbacks({}), "[]");
  EXPECT_EQ(content_key("wb_feedbacks", "batch", write_wb_feedbacks({})),
            "63a8ffc4e8898b562705df4c7409a7a0268368e32011af5fc7e9dbda0201c235");
  EXPECT_EQ(content_key("wb_questions", "batch", write_wb_questions({})),
            "7e46e53b8d82b4a04522904efde3da08b05b07ffd66891076ba8db56ee5e1e6e");
}

TEST(FeedbacksAnswer, TextsAreEscapedOnlyWhereJsonMust) {
  WBFeedback review;
  // Holds one character of each sort: a control byte without a short escape, a tab, a quote, a
  // backslash, a slash, the byte 0x7f and a line break.
  review.text = "a\x1f\tb\"\\/\x7f\n";
  review.pros = "ё";
  const std::string written = json::write(review).value();
  EXPECT_NE(written.find(R"("text":"a\u001f\tb\"\\/)" "\x7f" R"(\n","pros":"ё")"), std::string::npos) << written;
  // The end of the text shows that a default review still writes its last optionals, as null.
  EXPECT_TRUE(written.ends_with(R"("subjectName":null,"parentFeedbackId":null,"childFeedbackId":null})")) << written;
}

// The first review is an object with odd extra keys, the second an array whose values are matched
// to fields by position.
TEST(FeedbacksAnswer, ReviewsKeepWhatTheAnswerGaveAndDefaultTheRest) {
  const auto page = read_wb_feedback_envelope<WBFeedbacksListData>(feedback_page(
      feedback(R"(,"Text":"x","photoLinks":[],"bables":null,"answer":{"text":""},"productValuation2":[[{}]])") + "," +
      R"(["b","","","",-1,"e",null,"",[]])"));
  ASSERT_TRUE(page.has_value()) << page.error().text();
  const WBFeedback& first = page->data.feedbacks.at(0);
  // Keys are matched with their case, so `Text` is an unknown key and the real `text` keeps its
  // empty default.
  EXPECT_EQ(first.text, "");
  // An empty list that was sent stays a present, empty list, while the null sent for `bables`
  // becomes none. The two must not be merged.
  ASSERT_TRUE(first.photoLinks.has_value());
  EXPECT_TRUE(first.photoLinks->empty());
  EXPECT_FALSE(first.bables.has_value());
  ASSERT_TRUE(first.answer.has_value());
  // An answer object with only `text` is still an answer; its missing members take their defaults.
  EXPECT_EQ(first.answer->state, "");
  EXPECT_FALSE(first.answer->createDate.has_value());
  const WBFeedback& second = page->data.feedbacks.at(1);
  // In the array form the fifth value is the valuation, here -1. The array ends after the product
  // details, themselves an empty array, so fields from there on, such as `wasViewed` and
  // `subjectId`, keep their defaults.
  EXPECT_EQ(second.productValuation, -1);
  EXPECT_FALSE(second.wasViewed);
  EXPECT_EQ(second.subjectId, 0);
}

// What `key` holds in each record of a page's `list`, or the reader's failure.
template <typename Data, typename Record>
std::vector<std::string> keys_of(const std::string& page, json::RecordList<Record> Data::* list,
                                 std::string Record::* key) {
  // `Data` and `Record` are deduced from the two member pointers, so one helper serves both
  // reviews and questions and any text field of theirs.
  const auto read = read_wb_feedback_envelope<Data>(page);
  // A failed read gives a list with the message as its one entry, so the comparison fails and
  // prints the reason.
  if (!read) return {read.error().text()};
  std::vector<std::string> keys;
  // Both member pointers are applied here: `list` picks the records out of the payload and `key`
  // the text out of each record.
  for (const Record& record : read->data.*list) keys.push_back(record.*key);
  return keys;
}

// A missing `id` or `createdDate` reads as an empty text and the record keeps its place, so the
// middle entry is `""` and its neighbours are untouched. Dropping such a record is not the
// reader's task.
TEST(FeedbacksAnswer, APageOfThreeReadsWholeWhenOneRecordLacksItsKey) {
  // The reputation sync leaves out the record without its key and counts it.
  const struct {
    // The pages are read while the table is being built; the loop below only compares.
    std::vector<std::string> found;
    std::vector<std::string> expected;
  } cases[] = {
      {keys_of(feedback_page(R"({"id":"a","createdDate":"d1"},{"createdDate":"d2"},{"id":"c","createdDate":"d3"})"),
               &WBFeedbacksListData::feedbacks, &WBFeedback::id),
       {"a", "", "c"}},
      {keys_of(feedback_page(R"({"id":"a","createdDate":"d1"},{"id":"b"},{"id":"c","createdDate":"d3"})"),
               &WBFeedbacksListData::feedbacks, &WBFeedback::createdDate),
       {"d1", "", "d3"}},
      {keys_of(question_page(R"({"id":"a","createdDate":"d1"},{"createdDate":"d2"},{"id":"c","createdDate":"d3"})"),
               &WBQuestionsListData::questions, &WBQuestion::id),
       {"a", "", "c"}},
      {keys_of(question_page(R"({"id":"a","createdDate":"d1"},{"id":"b"},{"id":"c","createdDate":"d3"})"),
               &WBQuestionsListData::questions, &WBQuestion::createdDate),
       {"d1", "", "d3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected);
}

// Each nested object lacks some of its members, and those that are present must be kept while the
// others take their defaults.
TEST(FeedbacksAnswer, OptionalMembersLeftOutReadAsTheirDefaults) {
  const auto reviews = read_wb_feedback_envelope<WBFeedbacksListData>(feedback_page(
      feedback(R"(,"photoLinks":[{"fullSize":"f"},{"miniSize":"m"}],"answer":{"state":"wbRu"})")));
  ASSERT_TRUE(reviews.has_value()) << reviews.error().text();
  const WBFeedback& review = reviews->data.feedbacks.at(0);
  // A link with only one of its two addresses still counts as a link, so both entries remain.
  ASSERT_EQ(review.photoLinks->size(), 2u);
  EXPECT_EQ((*review.photoLinks)[0].fullSize, "f");
  // The missing address is an empty text and not none, in the first link as in the second.
  EXPECT_EQ((*review.photoLinks)[0].miniSize, "");
  EXPECT_EQ((*review.photoLinks)[1].fullSize, "");
  EXPECT_EQ((*review.photoLinks)[1].miniSize, "m");
  ASSERT_TRUE(review.answer.has_value());
  EXPECT_EQ(review.answer->text, "");
  EXPECT_EQ(review.answer->state, "wbRu");

  const auto questions = read_wb_feedback_envelope<WBQuestionsListData>(
      question_page(R"({"id":"q","createdDate":"c","answer":{"editable":true}})"));
  ASSERT_TRUE(questions.has_value()) << questions.error().text();
  // The question's answer holds only `editable`, which is enough to make the answer present with
  // an empty text.
  const WBQuestion& question = questions->data.questions.at(0);
  ASSERT_TRUE(question.answer.has_value());
  EXPECT_EQ(question.answer->text, "");
  EXPECT_TRUE(question.answer->editable);
}

// Reads the small payloads and then the array form at two levels, the envelope and a question.
TEST(FeedbacksAnswer, EnvelopesAndSmallPayloadsRead) {
  const auto flags = read_wb_feedback_envelope<WBNewFeedbacksQuestionsData>(
      R"({"data":{"hasNewQuestions":true,"hasNewFeedbacks":false},"error":false,"errorText":"",)"
      R"("additionalErrors":null})");
  ASSERT_TRUE(flags.has_value()) << flags.error().text();
  EXPECT_TRUE(flags->data.hasNewQuestions);
  EXPECT_FALSE(flags->data.hasNewFeedbacks);

  // `error` set to true in the answer is plain data here: the read succeeds, and it is left to the
  // caller to look at the flag.
  const auto rating = read_wb_feedback_envelope<WBSellerRatingData>(
      R"({"data":{"valuation":5,"feedbacksCount":120},"error":true,"errorText":"x","additionalErrors":{"b":[1]}})");
  ASSERT_TRUE(rating.has_value()) << rating.error().text();
  EXPECT_EQ(rating->data.valuation, 5.0);
  EXPECT_EQ(rating->data.feedbacksCount, 120);
  EXPECT_TRUE(rating->error);
  // The additional errors are kept as the JSON they came in, whatever their shape, and can be
  // written again.
  EXPECT_EQ(json::write(rating->additionalErrors).value(), R"({"b":[1]})");

  // An envelope given as an array holds `data` first; the values after it may be missing, so
  // `errorText` is empty. The second literal is an ordinary one, which makes its escapes real
  // white space after the value.
  const auto positional = read_wb_feedback_envelope<WBFeedbacksListData>(R"([{"feedbacks":[]}])" "\r\n\t ");
  ASSERT_TRUE(positional.has_value()) << positional.error().text();
  EXPECT_EQ(positional->errorText, "");

  // The six values are id, text, date, state, answer and product details. The details are an empty
  // array, so `nmId` reads as 0, and the two flags after them are left out.
  const auto short_question = read_wb_feedback_envelope<WBQuestionsListData>(
      question_page(R"(["q","t","c","s",null,[]])"));
  ASSERT_TRUE(short_question.has_value()) << short_question.error().text();
  EXPECT_EQ(short_question->data.questions.at(0).productDetails.nmId, 0);
}

// Each published answer is passed on together with a reader, a function that tells what was read,
// and a table of what it must tell for a given path and variant.
TEST(FeedbacksAnswer, EveryPublishedAnswerReads) {
  using testing::Variant;
  using testing::VariantCase;
  const auto reviews = [](std::string_view body) { return read_wb_feedback_envelope<WBFeedbacksListData>(body); };
  // Turns a page into a short text for the path that was varied, to be compared with the last
  // column of the table.
  const auto review_held = [](const WBFeedbackEnvelope<WBFeedbacksListData>& page, std::string_view path) {
    // This check has to come first: without `data` the list is empty, and `feedbacks[0]` would
    // refer to nothing.
    if (page.data.feedbacks.empty()) return std::string{"no reviews"};
    const WBFeedback& review = page.data.feedbacks[0];
    if (path.ends_with("productDetails")) return "nmId " + std::to_string(review.productDetails.nmId);
    // The match is on the end of the path and with case, so `supplierProductValuation` is not
    // taken for `productValuation`, which is the fallback in the last line.
    if (path.ends_with("supplierFeedbackValuation")) return std::to_string(review.supplierFeedbackValuation);
    if (path.ends_with("supplierProductValuation")) return std::to_string(review.supplierProductValuation);
    return std::to_string(review.productValuation);
  };
  // A missing part must read as its default: no `data` gives an empty list, no product details
  // give `nmId 0` and no valuation gives 0. The largest exact value is tried on all three
  // valuations, and each must come back digit for digit.
  const VariantCase review_cases[] = {
      {"data", Variant::absent, "no reviews"},
      {"data.feedbacks.0.productDetails", Variant::absent, "nmId 0"},
      {"data.feedbacks.0.productValuation", Variant::absent, "0"},
      {"data.feedbacks.0.productValuation", Variant::largest_exact, testing::largest_exact_text},
      {"data.feedbacks.0.supplierFeedbackValuation", Variant::largest_exact, testing::largest_exact_text},
      {"data.feedbacks.0.supplierProductValuation", Variant::largest_exact, testing::largest_exact_text},
  };
  testing::expect_each_variant_reads(wb_fixture("feedbacks/api.v1.feedbacks.json"), review_cases, reviews, review_held);

  const auto questions = [](std::string_view body) { return read_wb_feedback_envelope<WBQuestionsListData>(body); };
  // The path has no name because both question cases can be told apart from the page alone.
  const auto question_held = [](const WBFeedbackEnvelope<WBQuestionsListData>& page, std::string_view) {
    if (page.data.questions.empty()) return std::string{"no questions"};
    return "nmId " + std::to_string(page.data.questions[0].productDetails.nmId);
  };
  // Leaving out the whole payload and leaving out only the product details are different cases:
  // the first gives no question, the second a question with `nmId 0`.
  const VariantCase question_cases[] = {
      {"data", Variant::absent, "no questions"},
      {"data.questions.0.productDetails", Variant::absent, "nmId 0"},
  };
  testing::expect_each_variant_reads(wb_fixture("feedbacks/api.v1.questions.json"), question_cases, questions,
                                     question_held);

  const auto flags = [](std::string_view body) { return read_wb_feedback_envelope<WBNewFeedbacksQuestionsData>(body); };
  const auto flags_held = [](const WBFeedbackEnvelope<WBNewFeedbacksQuestionsData>& answer, std::string_view) {
    // A bool is promoted to an integer here, so each flag gives one digit; a missing payload
    // leaves both false, hence `00`.
    return std::to_string(answer.data.hasNewQuestions) + std::to_string(answer.data.hasNewFeedbacks);
  };
  const VariantCase flag_cases[] = {{"data", Variant::absent, "00"}};
  testing::expect_each_variant_reads(wb_fixture("feedbacks/api.v1.new-feedbacks-questions.json"), flag_cases, flags,
                                     flags_held);

  const auto rating = [](std::string_view body) { return read_wb_feedback_envelope<WBSellerRatingData>(body); };
  const auto rating_held = [](const WBFeedbackEnvelope<WBSellerRatingData>& answer, std::string_view) {
    // Either figure being nonzero counts as a rating, so `no rating` means that both kept their
    // zero defaults.
    return std::string{answer.data.valuation || answer.data.feedbacksCount ? "a rating" : "no rating"};
  };
  const VariantCase rating_cases[] = {{"data", Variant::absent, "no rating"}};
  testing::expect_each_variant_reads(wb_fixture("feedbacks/common.v1.rating.json"), rating_cases, rating, rating_held);
}

// Arrays nested `depth` deep under `key` of an envelope.
std::string nested_under(std::string_view key, int depth) {
  // A depth of 2 under `x` gives `{"data":{},"x":[[]]}`. The key is pasted unescaped, so it must
  // be plain text.
  return R"({"data":{},")" + std::string(key) + R"(":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// A page's failure, else that of the first review or question it left out for not reading.
std::string review_failure(const std::string& page) {
  // The lambda names its return type as a reference because plain deduction would copy the list on
  // each call.
  return element_failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(page),
                            [](const auto& answer) -> const auto& { return answer.data.feedbacks; });
}
std::string question_failure(const std::string& page) {
  // The question counterpart of the helper above, reading another payload type and reaching its
  // `questions` list.
  return element_failure_of(read_wb_feedback_envelope<WBQuestionsListData>(page),
                            [](const auto& answer) -> const auto& { return answer.data.questions; });
}

// Covers three levels: envelope faults fail the whole read, faults inside one review or question
// are taken from the list's left-out entries, and texts that merely lack keys must give "read".
TEST(FeedbacksAnswer, ReadingFailsWholeWithTheReadersMessage) {
  struct Case {
    std::string message;
    // Filled while the table is built, so each read has already happened when the loop starts.
    std::string outcome;
  };
  // An array may be shorter than its record but not longer: a fifth value in the envelope, a
  // fourth in the feedbacks payload or a ninth in a question gives "trailing characters". For
  // `additionalErrors` nesting counts the envelope too, so 126 arrays inside it make 127 levels
  // and read, while 127 arrays fail. An unlisted key is skipped without that limit, as its 5000
  // levels show.
  const Case cases[] = {
      {"invalid type: null, expected struct WBSellerRatingData",
       failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"data":null})"))},
      // An envelope without `data` holds an empty payload: the published answer may leave it out.
      {"read", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"error":false,"errorText":""})"))},
      {"read", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"Data":{}})"))},
      {"read", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"data":{},"data":{}})"))},
      {"read", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"x":1,"data":{},"x":2})"))},
      {"read", failure_of(read_wb_feedback_envelope<WBFeedbacksListData>("[]"))},
      {"trailing characters", failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"([{},false,"",null,1])"))},
      {"trailing characters", failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"({"data":{}} {})"))},
      {"trailing characters", failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"({"data":[0,0,[],1]})"))},
      {"invalid type: string \"x\", expected struct WBFeedbacksListData",
       failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"(["x"])"))},
      {"invalid type: null, expected a string",
       failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"({"data":{},"errorText":null})"))},
      {"invalid type: string \"false\", expected a boolean",
       failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"({"data":{},"error":"false"})"))},
      {"invalid value: integer `9223372036854775808`, expected i64",
       failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"({"data":{"countUnanswered":9223372036854775808}})"))},
      {"invalid type: null, expected a sequence",
       failure_of(read_wb_feedback_envelope<WBFeedbacksListData>(R"({"data":{"feedbacks":null}})"))},
      {"invalid type: string \"4.7\", expected f64",
       failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"data":{"valuation":"4.7"}})"))},
      {"invalid type: floating point `120.5`, expected i64",
       failure_of(read_wb_feedback_envelope<WBSellerRatingData>(R"({"data":{"feedbacksCount":120.5}})"))},
      // A review without its date or its identifier still reads: the sync leaves it out and counts it.
      {"read",
       review_failure(feedback_page(R"({"id":"a","productDetails":{}})"))},
      {"invalid type: floating point `5.5`, expected i64",
       review_failure(feedback_page(R"({"id":"a","productValuation":5.5})"))},
      {"read",
       review_failure(feedback_page(feedback(R"(,"productValuation":5)")))},
      {"invalid type: string \"5\", expected i64",
       review_failure(feedback_page(R"({"id":"a","productValuation":"5"})"))},
      {"read", review_failure(feedback_page(R"({"id":"a","productValuation":2147483648,"createdDate":"d"})"))},
      {"invalid type: null, expected a string",
       review_failure(feedback_page(feedback(R"(,"text":null)")))},
      {"invalid type: null, expected a string",
       review_failure(feedback_page(feedback(R"(,"bables":[null])")))},
      {"invalid type: string \"true\", expected a boolean",
       review_failure(feedback_page(feedback(R"(,"wasViewed":"true")")))},
      {"invalid type: null, expected struct WBFeedback",
       review_failure(feedback_page(feedback() + ",null"))},
      {"read",
       review_failure(feedback_page("[]"))},
      {"invalid type: null, expected struct WBFeedbackProductDetails",
       review_failure(feedback_page(R"({"id":"a","productValuation":5,"createdDate":"d","productDetails":null})"))},
      {"read",
       review_failure(feedback_page(feedback(R"(,"answer":{"state":"x"})")))},
      {"read",
       review_failure(feedback_page(feedback(R"(,"photoLinks":[{"fullSize":"f"}])")))},
      {"read",
       question_failure(question_page(R"(["q","t"])"))},
      {"trailing characters",
       question_failure(question_page(R"(["q","t","c","s",null,{},false,false,1])"))},
      {"read",
       question_failure(question_page(R"({"ID":"q","productDetails":{}})"))},
      {"invalid type: string \"1\", expected i64",
       question_failure(question_page(R"({"id":"q","createdDate":"c","productDetails":{"nmId":"1"}})"))},
      {"invalid type: integer `1`, expected a boolean",
       failure_of(read_wb_feedback_envelope<WBNewFeedbacksQuestionsData>(R"({"data":{"hasNewFeedbacks":1}})"))},
      {"recursion limit exceeded", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(
                                       nested_under("additionalErrors", 127)))},
      {"read", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(nested_under("additionalErrors", 126)))},
      {"read", failure_of(read_wb_feedback_envelope<WBSellerRatingData>(nested_under("unlisted", 5000)))},
  };
  // Both sides are plain texts, so a mismatch prints the two messages.
  for (const auto& c : cases) EXPECT_EQ(c.outcome, c.message);
}

TEST(FeedbacksAnswer, FailuresCarryTheirPosition) {
  // The line break puts the faulty key on a second line, which shows that lines are counted and
  // columns start anew.
  const auto failed = read_wb_feedback_envelope<WBFeedbacksListData>("{\"data\":{\n\"countArchive\":null}}");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "invalid type: null, expected i64 at line 2 column 19");
  // A review that does not read is left out with its field, beside the reviews that do.
  const auto page = read_wb_feedback_envelope<WBFeedbacksListData>(
      "{\"data\":{\"feedbacks\":[\n" + feedback() + ",\n" + feedback(R"(,"text":null)") + "]}}");
  // The page as a whole reads although its second review has a null `text`; only that review is
  // missing from the list.
  ASSERT_TRUE(page.has_value()) << page.error().text();
  EXPECT_EQ(page->data.feedbacks.size(), 1u);
  // ASSERT stops the test here if nothing was left out, since `front()` needs an entry.
  ASSERT_EQ(page->data.feedbacks.left_out.size(), 1u);
  EXPECT_EQ(page->data.feedbacks.left_out.front().error.path, "text");
}

}  // namespace
}  // namespace quillon::market
