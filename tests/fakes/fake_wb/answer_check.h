#pragma once
// What two kinds of marketplace endpoint refuse, as their published descriptions say.
//
// The answer endpoint (POST feedbacks /api/v1/feedbacks/answer) refuses, as its
// published description says: a content type other than JSON (400), an empty or missing
// Authorization (401), and a body that is no JSON object with a string `id` and a string `text` of 2
// to 5000 characters (400). Each refusal answers the published example.

#include <optional>
#include <string>
#include <string_view>

namespace quillon::fakes {

struct Refusal {
  int status;
  std::string fixture;  // below the fixtures folder
};

std::optional<Refusal> refuse_feedback_answer(const std::optional<std::string>& content_type,
                                              const std::optional<std::string>& authorization,
                                              std::string_view body);

// The public card service's request form ("/cards/v4/detail"): exactly the fixed query with a
// signed decimal `dest` and 1 to 100 decimal ids joined by ";", and neither Authorization nor
// Cookie. Anything else is refused with 400 "bad card request".
bool is_public_card_request(std::string_view query, bool has_credentials);

// The paged compliance reports of the analytics host (GET /api/v1/analytics/warehouse-measurements
// of either `tab`, GET /api/analytics/v1/deductions): `dateTo` and `limit` are required and `limit`
// is at most 1000, else 400 (errors/400.json). `query` is the raw query after "?". (A
// warehouse-measurements request without a known `tab` matches no route of its tab and gets 400.)
std::optional<Refusal> refuse_paged_report(std::string_view query);

}  // namespace quillon::fakes
