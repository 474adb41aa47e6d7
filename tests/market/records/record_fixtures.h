#pragma once
// What the marketplace tests share: the answer fixtures and the failure text of a read.

#include <expected>
#include <string>
#include <string_view>

#include "core/json/read_error.h"

namespace quillon::market::testing {

// A fixture below tests/fakes/fixtures/wb/, such as "advert/adv.v1.upd.json".
std::string wb_fixture(std::string_view name);

// "read" for a record read, else the reader's message without its position.
template <class T>
std::string failure_of(const std::expected<T, json::ReadError>& read) {
  return read ? "read" : read.error().message;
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
