#pragma once
// What the fake marketplace answers: the default route table (routes.json) and scripts, which put
// their answers in front of the routes until they are used up.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::fakes {

// One scripted answer. The body comes from `body`, `body_base64` (bytes that are not UTF-8) or
// `fixture` (a file below the fixtures folder), or is empty.
struct FakeAnswer {
  std::uint32_t status = 200;
  std::optional<std::string> body;
  std::optional<std::string> body_base64;
  std::optional<std::string> fixture;
  std::map<std::string, std::string> headers;
  std::uint64_t delay_ms = 0;  // waits this long before answering
  // Sends only this many bytes of the body, with the whole length declared, then closes.
  std::optional<std::uint64_t> truncate_after;
  std::uint32_t repeat = 1;  // answers this many requests
  // A review or question list this many records long, answered page by page (feedback_pages.h).
  std::optional<std::uint64_t> list_length;
  // A change list answered from the request's `dateFrom` on, this many records a page (change_pages.h).
  std::optional<std::uint64_t> changed_since_rows;
  // Held until a request of this path (after the role) has come, before this one or while it waits:
  // two requests that must overlap. A hold still waiting after held_answer_limit answers 504.
  std::optional<std::string> held_until;

  static const json::RecordTable& json_table();
};

// The longest an answer is held, in real time: shorter than a client's try, so that a request that
// never came shows as the 504 in the log.
inline constexpr std::chrono::seconds held_answer_limit{20};

// Which requests a script or route answers: method, role (the first path segment), the path after
// the role with "{name}" standing for any one segment, and optionally query pairs that must be
// present ("isAnswered=true").
struct FakeScript {
  std::string method;
  std::string role;
  std::string path;
  std::optional<std::string> query;
  std::vector<FakeAnswer> answers;

  static const json::RecordTable& json_table();
};

// A route answers its fixture with its status (200 unless given; no fixture: an empty body). A
// route with `check` "feedback_answer" or "paged_report" first checks the request as the
// marketplace's endpoint of that kind does, one with "public_card_request" the public card
// request's form (see answer_check.h); one with "feedbacks_page" answers its list in pages
// (feedback_pages.h), one with "advert_days" the advertising statistics of the asked days
// (advert_days.h).
struct FakeRoute {
  std::string method;
  std::string role;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fixture;
  std::uint32_t status = 200;
  std::optional<std::string> check;
  // The published limit of the endpoint: a further request of the same Authorization within a
  // minute of the oldest of these (on the scaled time) gets 429 (errors/429.json) with the
  // marketplace's rate-limit headers.
  std::optional<std::uint32_t> per_minute;

  static const json::RecordTable& json_table();
};

// The answer as it goes out, its body resolved.
struct CannedAnswer {
  int status = 200;
  std::string body;
  std::map<std::string, std::string> headers;
  std::uint64_t delay_ms = 0;
  std::optional<std::uint64_t> truncate_after;
  std::optional<std::uint64_t> list_length;
  std::optional<std::uint64_t> changed_since_rows;
  std::optional<std::string> held_until;
};

std::optional<std::string> read_fixture(const std::filesystem::path& fixtures, const std::string& name);

// Resolves the body (reading the fixture, decoding base64); fails with a text.
std::expected<CannedAnswer, std::string> resolve_answer(const FakeAnswer& answer,
                                                       const std::filesystem::path& fixtures);

}  // namespace quillon::fakes
