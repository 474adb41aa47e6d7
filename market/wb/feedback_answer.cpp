/*
 * Writes a review's id and the answer text as a JSON object and posts it to the feedbacks host,
 * passing on only success or the client's error.
 */
#include "market/wb/feedback_answer.h"

#include <string>

#include "core/json/writer.h"
#include "market/wb/hosts.h"

namespace quillon::market {
namespace {

// For the id "abc" and the text "Hi" the body is {"id":"abc","text":"Hi"}.
std::string answer_body(std::string_view review_id, std::string_view text) {
  json::Writer writer(json::Layout::compact);
  writer.begin_object();
  writer.key("id");
  writer.string(review_id);
  writer.key("text");
  writer.string(text);
  writer.end_object();
  return std::move(writer).finish().value_or(std::string{});
}

}  // namespace

std::expected<void, MarketplaceError> post_feedback_answer(const WildberriesAdapter& adapter, std::string_view token,
                                                           std::string_view review_id, std::string_view text) {
  const std::string url = host_address(HostRole::feedbacks) + "/api/v1/feedbacks/answer";
  // Keep the narrow resend rule: after a failure that leaves it open whether the post arrived, a
  // repeat could publish the answer twice.
  auto sent = adapter.client(HostRole::feedbacks)
                  .send_with_retry(HttpMethod::post, url, default_headers(token), answer_body(review_id, text),
                                   Resend::only_when_not_taken);
  if (!sent) return std::unexpected(std::move(sent.error()));
  return {};
}

}  // namespace quillon::market
