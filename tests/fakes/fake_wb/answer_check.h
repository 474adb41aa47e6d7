#pragma once
// What the marketplace's answer endpoint (POST feedbacks /api/v1/feedbacks/answer) refuses, as its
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

}  // namespace quillon::fakes
