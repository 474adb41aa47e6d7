#include "market/errors/answer_message.h"

#include <array>
#include <optional>

#include "core/json/json.h"
#include "core/json/value.h"
#include "core/text/truncate.h"
#include "core/text/white_space.h"
#include "market/http/status_text.h"

namespace quillon::market {
namespace {

constexpr std::size_t longest_message = 300;

// The keys of the published error bodies, the most telling first: {title, detail} of most hosts,
// {errorText} of the feedbacks and calendar hosts, {message, type} and {error} of the advertising
// one; its {title, errors: [{detail, field}]} tells more in its list than in its title.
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
  const auto text_at = [object](std::string_view key) -> std::optional<std::string> {
    const auto found = object->find(std::string{key});
    return found == object->end() ? std::nullopt : text_of(found->second);
  };
  for (const std::string_view key : message_keys) {
    if (auto text = text_at(key)) return text;
  }
  if (const auto errors = object->find("errors"); errors != object->end()) {
    if (auto first = first_error(errors->second)) return first;
  }
  return text_at(title_key);
}

// A body that is neither JSON nor a page of markup is the server's sentence itself.
bool is_plain_text(std::string_view line) {
  return !line.empty() && line.front() != '{' && line.front() != '[' && line.front() != '<';
}

}  // namespace

std::optional<std::string> answer_own_message(std::string_view body) {
  std::optional<std::string> message;
  if (auto document = json::read<json::Value>(body, json::Use::answer_text)) {
    message = message_of(*document);
  } else if (std::string line = one_line(body); is_plain_text(line)) {
    message = std::move(line);
  }
  if (!message) return std::nullopt;
  return text::truncate_with_ellipsis(*message, longest_message);
}

std::string answer_message(std::uint16_t status, std::string_view body) {
  return answer_own_message(body).value_or(std::string{reason_phrase(status).value_or("ответ без описания")});
}

}  // namespace quillon::market
