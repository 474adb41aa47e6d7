#pragma once
// The error of the Google spreadsheet writer.

#include <concepts>
#include <string>
#include <type_traits>
#include <variant>

namespace quillon::market {

struct SheetsError {
  struct CreateSheet {
    std::string text;
  };
  struct WriteData {
    std::string text;
  };
  // The spreadsheet service client's error text.
  struct Api {
    std::string client_error;
  };
  // The date-time parser's error text.
  struct Time {
    std::string parser_error;
  };
  // The file system's error text.
  struct Io {
    std::string file_error;
  };
  struct ProductIdParse {
    std::string text;
  };
  struct ValueParse {
    std::string text;
  };
  struct Other {
    std::string text;
  };

  using Variant = std::variant<CreateSheet, WriteData, Api, Time, Io, ProductIdParse, ValueParse, Other>;
  Variant value;

  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative&&> &&
             (!std::same_as<std::remove_cvref_t<Alternative>, SheetsError>)
  SheetsError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

  template <class Alternative>
  const Alternative* as() const {
    return std::get_if<Alternative>(&value);
  }
};

std::string display_text(const SheetsError& error);

}  // namespace quillon::market
