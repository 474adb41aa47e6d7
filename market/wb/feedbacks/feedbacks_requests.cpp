/*
 * Asks the feedbacks host for its lists and summary figures and unwraps the envelope around each
 * answer. The public functions only choose a path and a data type; get_envelope sends the request
 * and reads the envelope as one attempt, and get_page or get_data takes the `data` out of it. The
 * pages go through get_page, which also turns an envelope marked as failed into an error. Each
 * call makes one page request, so stepping `skip` through a list is left to the caller.
 */
#include "market/wb/feedbacks/feedbacks_requests.h"

#include "market/http/build_query.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::market {
namespace {

// A default request gives isAnswered=false, take=5000, skip=0 and order=dateDesc.
QueryParams page_query(const FeedbackPageRequest& page) {
  QueryParams query{{"isAnswered", page.is_answered ? "true" : "false"},
                    {"take", std::to_string(page.take)},
                    {"skip", std::to_string(page.skip)},
                    {"order", page.order}};
  // The test is whether a date was given, not whether it is non-zero: a date of 0 is sent as "0",
  // and a missing one leaves the parameter out.
  if (page.date_from) query.emplace("dateFrom", std::to_string(*page.date_from));
  if (page.date_to) query.emplace("dateTo", std::to_string(*page.date_to));
  return query;
}

// An envelope the marketplace marked as failed: ApiContract with its `errorText`.
MarketplaceError refused_envelope(const std::string& error_text) {
  // The parentheses matter, since `+` binds tighter than `?:`. A text "limit" gives `ответ с
  // "error": true: limit`; an empty one leaves no dangling colon.
  return MarketplaceError::ApiContract{"ответ с \"error\": true" + (error_text.empty() ? "" : ": " + error_text)};
}

// GET on the feedbacks host and the envelope.
template <class Data>
std::expected<WBFeedbackEnvelope<Data>, MarketplaceError> get_envelope(const WildberriesAdapter& adapter,
                                                                       std::string_view token, std::string_view path,
                                                                       const QueryParams& query) {
  const std::string url = build_query(host_address(HostRole::feedbacks) + std::string{path}, query);
  // The envelope is read inside send_and_read, so text that is cut short is asked again along with
  // the request, while a request failure comes back as the client reports it.
  return adapter.client(HostRole::feedbacks)
      .send_and_read(http_request(HttpMethod::get, url, default_headers(token)),
                     reading_record(read_wb_feedback_envelope<Data>));
}

// The envelope's `data`.
template <class Data>
std::expected<Data, MarketplaceError> get_data(const WildberriesAdapter& adapter, std::string_view token,
                                               std::string_view path, const QueryParams& query) {
  // Used for the rating and the new-items flag, which are single answers with no list to end;
  // `data` is returned as it was read.
  auto envelope = get_envelope<Data>(adapter, token, path, query);
  if (!envelope) return std::unexpected(std::move(envelope.error()));
  return std::move(envelope->data);
}

// A page's `data`; an envelope with `error` true is a failure, whatever `data` it holds: a page
// read as empty would end the list without a loss.
template <class Data>
std::expected<Data, MarketplaceError> get_page(const WildberriesAdapter& adapter, std::string_view token,
                                               std::string_view path, const FeedbackPageRequest& page) {
  auto envelope = get_envelope<Data>(adapter, token, path, page_query(page));
  if (!envelope) return std::unexpected(std::move(envelope.error()));
  // This test comes after send_and_read has returned, so a marked envelope is final here and is
  // not asked again, unlike a body that breaks off.
  if (envelope->error) return std::unexpected(refused_envelope(envelope->errorText));
  return std::move(envelope->data);
}

}  // namespace

std::expected<WBFeedbacksListData, MarketplaceError> fetch_feedbacks_page(const WildberriesAdapter& adapter,
                                                                         std::string_view token,
                                                                         const FeedbackPageRequest& page) {
  // The data type picks the envelope's reader, so it has to change together with the path.
  return get_page<WBFeedbacksListData>(adapter, token, "/api/v1/feedbacks", page);
}

std::expected<WBQuestionsListData, MarketplaceError> fetch_questions_page(const WildberriesAdapter& adapter,
                                                                         std::string_view token,
                                                                         const FeedbackPageRequest& page) {
  return get_page<WBQuestionsListData>(adapter, token, "/api/v1/questions", page);
}

std::expected<WBSellerRatingData, MarketplaceError> fetch_seller_rating(const WildberriesAdapter& adapter,
                                                                       std::string_view token) {
  return get_data<WBSellerRatingData>(adapter, token, "/api/common/v1/rating", {});
}

std::expected<WBNewFeedbacksQuestionsData, MarketplaceError> fetch_new_feedbacks_questions(
    const WildberriesAdapter& adapter, std::string_view token) {
  return get_data<WBNewFeedbacksQuestionsData>(adapter, token, "/api/v1/new-feedbacks-questions", {});
}

}  // namespace quillon::market
