#include "platform/json_text.h"

#include <nlohmann/json.hpp>

namespace quillon::platform {

namespace {

// Reads without building anything, so a body of hundreds of megabytes costs no memory here.
struct DiscardingReader : nlohmann::json_sax<nlohmann::json> {
  std::string message;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    message = error.what();
    return false;
  }
};

}  // namespace

std::expected<void, std::string> check_well_formed_json(std::string_view text) {
  DiscardingReader reader;
  if (nlohmann::json::sax_parse(text, &reader)) return {};
  return std::unexpected(reader.message);
}

void append_json_string(std::string& out, std::string_view text) {
  out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quillon::platform
