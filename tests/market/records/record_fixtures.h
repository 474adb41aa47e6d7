#pragma once
// What the marketplace tests share: the answer fixtures and the failure text of a read.

#include <expected>
#include <string>
#include <string_view>

#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market::testing {

// A fixture below tests/fakes/fixtures/wb/, such as "advert/adv.v1.upd.json".
std::string wb_fixture(std::string_view name);

// "read" for a record read, else the reader's message without its position.
template <class T>
std::string failure_of(const std::expected<T, json::ReadError>& read) {
  return read ? "read" : read.error().message;
}

// For a list read element by element: its own failure, else the failure of the first element it
// left out, else "read".
template <class T>
std::string element_failure_of(const std::expected<json::RecordList<T>, json::ReadError>& read) {
  if (!read) return read.error().message;
  return read->left_out.empty() ? "read" : read->left_out.front().error.message;
}

// The same for the list of an answer that `list_of` finds.
template <class Answer, class ListOf>
std::string element_failure_of(const std::expected<Answer, json::ReadError>& read, ListOf list_of) {
  if (!read) return read.error().message;
  const auto& left_out = list_of(*read).left_out;
  return left_out.empty() ? "read" : left_out.front().error.message;
}

// The same with the position, where a test shows it.
template <class T>
std::string failure_text_of(const std::expected<T, json::ReadError>& read) {
  return read ? "read" : read.error().text();
}

struct Failure {
  std::string text;
  std::string error;
};

}  // namespace quillon::market::testing
