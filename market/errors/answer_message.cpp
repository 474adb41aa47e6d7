#include "market/errors/answer_message.h"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/json/value.h"
#include "core/text/lower_case.h"
#include "core/text/truncate.h"
#include "core/text/white_space.h"
#include "market/http/status_text.h"

namespace quillon::market {
namespace {

constexpr std::size_t longest_message = 300;

// The keys of the published error bodies, the most telling first: {title, detail} of most hosts,
// {errorText} of the feedbacks and calendar hosts, {message, type} and {error} of the advertising
// one, Google's {error: {code, message, status}}; the advertising host's {title, errors: [{detail,
// field}]} tells more in its list than in its title.
constexpr std::array<std::string_view, 4> message_keys{"detail", "errorText", "message", "error"};
constexpr std::string_view title_key = "title";

// The text on one line: every run of white space as one blank, none at the ends.
std::string one_line(std::string_view text) {
  return text::collapse_white_space(text::trim_white_space(text));
}

std::optional<std::string> text_of(const json::Value& value) {
  const auto* text = value.get_if<std::string>();
  if (text == nullptr) return std::nullopt;
  std::string line = one_line(*text);
  if (line.empty()) return std::nullopt;
  return line;
}

std::optional<std::string> message_of(const json::Value& value);

// The first item of `errors` that says something.
std::optional<std::string> first_error(const json::Value& errors) {
  const auto* items = errors.get_if<json::Value::Array>();
  if (items == nullptr) return std::nullopt;
  for (const json::Value& item : *items) {
    if (auto message = message_of(item)) return message;
  }
  return std::nullopt;
}

std::optional<std::string> message_of(const json::Value& value) {
  if (auto text = text_of(value)) return text;
  const auto* object = value.get_if<json::Value::Object>();
  if (object == nullptr) return std::nullopt;
  for (const std::string_view key : message_keys) {
    const auto found = object->find(std::string{key});
    if (found == object->end()) continue;
    // A nested object (Google's `error`) tells its message in its own keys.
    if (auto message = message_of(found->second)) return message;
  }
  if (const auto errors = object->find("errors"); errors != object->end()) {
    if (auto first = first_error(errors->second)) return first;
  }
  const auto title = object->find(std::string{title_key});
  return title == object->end() ? std::nullopt : text_of(title->second);
}

// A body that is neither JSON nor a page of markup is the server's sentence itself.
bool is_plain_text(std::string_view line) {
  return !line.empty() && line.front() != '{' && line.front() != '[' && line.front() != '<';
}

std::optional<std::string> body_message(std::string_view body) {
  if (auto document = json::read<json::Value>(body, json::Use::answer_text)) return message_of(*document);
  if (std::string line = one_line(body); is_plain_text(line)) return line;
  return std::nullopt;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A word of eight or more hexadecimal digits with both digits and letters: a request id
// ("7b807424…"), a limiter's id ("c122a060", the first group of a UUID), a trace code.
bool is_id_word(std::string_view word) {
  if (word.size() < 8 || !std::ranges::all_of(word, is_hex_digit)) return false;
  const bool digits = std::ranges::any_of(word, [](char c) { return c <= '9'; });
  const bool letters = std::ranges::any_of(word, [](char c) { return c > '9'; });
  return digits && letters;
}

bool carries_id(std::string_view message) {
  std::size_t word_start = 0;
  for (std::size_t at = 0; at <= message.size(); ++at) {
    if (at < message.size() && is_ascii_alphanumeric(message[at])) continue;
    if (is_id_word(message.substr(word_start, at - word_start))) return true;
    word_start = at + 1;
  }
  return false;
}

// Cyrillic letters (U+0400 to U+04FF) lead with the bytes D0 to D3.
bool has_cyrillic(std::string_view message) {
  for (std::size_t at = 0; at + 1 < message.size(); ++at) {
    const auto lead = static_cast<unsigned char>(message[at]);
    const auto next = static_cast<unsigned char>(message[at + 1]);
    if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80) return true;
  }
  return false;
}

// "Too Many Requests", "something went wrong.": words that only name the status.
bool only_names_status(std::uint16_t status, std::string_view message) {
  std::string lowered = text::lower_case(message);
  while (!lowered.empty() && (lowered.back() == '.' || lowered.back() == '!')) lowered.pop_back();
  const auto phrase = reason_phrase(status);
  return lowered == "something went wrong" || (phrase && lowered == text::lower_case(*phrase));
}

// The statuses that say all a merchant can act on: the token, the route's category, the limit, the server.
bool status_says_it_all(std::uint16_t status) {
  return status == 401 || status == 403 || status == 429 || status >= 500;
}

bool tells_the_merchant(std::uint16_t status, std::string_view message) {
  if (carries_id(message)) return false;
  if (has_cyrillic(message)) return true;
  return !only_names_status(status, message) && !status_says_it_all(status);
}

}  // namespace

std::optional<std::string> answer_own_message(std::uint16_t status, std::string_view body) {
  const std::optional<std::string> message = body_message(body);
  if (!message || !tells_the_merchant(status, *message)) return std::nullopt;
  return text::truncate_with_ellipsis(*message, longest_message);
}

std::string http_failure_text(std::uint16_t status, std::string_view body) {
  const auto message = answer_own_message(status, body);
  if (!message) return fmt::format("Ошибка HTTP {}", status);
  return fmt::format("Ошибка HTTP {}: {}", status, *message);
}

}  // namespace quillon::market
