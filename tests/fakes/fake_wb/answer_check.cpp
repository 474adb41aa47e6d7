/*
 * Decides from a request's query, headers or body whether the fake turns it away. Two of the
 * checks give back the status and fixture of the refusal, or nothing when the request passes; the
 * card check only says yes or no and leaves the answer to its caller. None of them remembers
 * earlier requests.
 */
#include "tests/fakes/fake_wb/answer_check.h"

#include <algorithm>
#include <charconv>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/utf8.h"
#include "tests/fakes/fake_wb/request_match.h"

namespace quillon::fakes {
namespace {

struct AnswerBody {
  std::string id;
  std::string text;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"AnswerBody", {field<&AnswerBody::id>("id"), field<&AnswerBody::text>("text")}};
    return table;
  }
};

bool is_json_type(const std::optional<std::string>& content_type) {
  if (!content_type) return false;
  // Parameters are cut off, so "application/json; charset=utf-8" passes; without a ";" find gives
  // npos and the whole text is compared.
  const std::string_view type = std::string_view(*content_type).substr(0, content_type->find(';'));
  return type == "application/json";
}

}  // namespace

std::optional<Refusal> refuse_paged_report(std::string_view query) {
  const Refusal refused{400, "errors/400.json"};
  const auto limit = query_value(query, "limit");
  if (!query_value(query, "dateTo") || !limit) return refused;
  int value = 0;
  const auto [end, failure] = std::from_chars(limit->data(), limit->data() + limit->size(), value);
  // Overflow and trailing characters are refused as well: "100x" stops before the end of the text.
  if (failure != std::errc{} || end != limit->data() + limit->size() || value > 1000) return refused;
  return std::nullopt;
}

std::optional<Refusal> refuse_feedback_answer(const std::optional<std::string>& content_type,
                                              const std::optional<std::string>& authorization,
                                              std::string_view body) {
  // The order settles which refusal wins: a request with both a wrong content type and no
  // Authorization gets 400, not 401.
  if (!is_json_type(content_type)) return Refusal{400, "errors/400.contentTypeHeaderNotSpecified.json"};
  if (!authorization || authorization->empty()) return Refusal{401, "errors/401.json"};
  const auto answer = json::read<AnswerBody>(body, json::Use::answer_text);
  const std::size_t chars = answer ? text::char_count(answer->text) : 0;
  if (!answer || chars < 2 || chars > 5000) return Refusal{400, "errors/400.invalidJsonSyntax.json"};
  return std::nullopt;
}

namespace {

// Consumes a run of decimal digits at the front of `text`; false when there is none.
bool take_digits(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  text.remove_prefix(digits);
  return digits > 0;
}

}  // namespace

bool is_public_card_request(std::string_view query, bool has_credentials) {
  constexpr std::string_view head = "appType=1&curr=rub&dest=";
  constexpr std::string_view middle = "&hide_dtype=13&spp=30&ab_testing=false&lang=ru&nm=";
  if (has_credentials || !query.starts_with(head)) return false;
  query.remove_prefix(head.size());
  if (query.starts_with('-')) query.remove_prefix(1);
  if (!take_digits(query) || !query.starts_with(middle)) return false;
  query.remove_prefix(middle.size());
  // "1;2" takes 1, the ";" and 2, and ends on the empty rest. A trailing ";" fails at the next
  // take_digits, and one after the hundredth id runs out of the loop.
  for (int ids = 1; ids <= 100; ++ids) {
    if (!take_digits(query)) return false;
    if (query.empty()) return true;
    if (!query.starts_with(';')) return false;
    query.remove_prefix(1);
  }
  return false;
}

}  // namespace quillon::fakes
