/*
 * Holds one failure out of a closed set, each a small struct with just the data its sentence
 * needs. Code that fails returns such a struct, which converts to the common error type; code that
 * handles the error asks for one alternative by type or has the whole turned into text.
 */
#pragma once
// The English-language error of the marketplace data loads that the synchronisation runs.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace quillon::market {

struct AdapterError {
  struct UnsupportedMarketplace {
    std::string marketplace;
  };
  struct AdapterInit {
    std::string marketplace;
    std::string source;  // the underlying error's text
  };
  struct DateTimeParse {
    std::string input;
    std::string source;  // the date-time parser's error text
  };
  struct InvalidDateRange {};
  struct StartDateInFuture {};
  struct PaginatedResponseParse {
    std::string reader_error;
  };
  struct ResponseRead {
    std::string text;
  };
  struct Http {
    std::uint16_t status = 0;
    std::string message;
  };
  struct UnknownApi {
    std::string text;
  };
  struct InvalidTokenFormat {};
  struct InvalidLimit {
    std::uint32_t limit = 0;
  };
  struct OffsetTooLarge {
    std::uint32_t offset = 0;
  };
  struct Cache {
    std::string text;
  };
  struct InvalidTimestamp {
    std::string text;
  };

  using Variant = std::variant<UnsupportedMarketplace, AdapterInit, DateTimeParse, InvalidDateRange,
                               StartDateInFuture, PaginatedResponseParse, ResponseRead, Http, UnknownApi,
                               InvalidTokenFormat, InvalidLimit, OffsetTooLarge, Cache, InvalidTimestamp>;
  // A new alternative must be added to the list above and given a sentence in the source file.
  Variant value;

  // Not explicit, so a function returning AdapterError can return AdapterError::Http{404, "x"}
  // directly. Excluding AdapterError itself leaves copies and moves to the ordinary constructors.
  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative&&> &&
             (!std::same_as<std::remove_cvref_t<Alternative>, AdapterError>)
  AdapterError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

  // Null when another alternative is held. The pointer refers into this error and must not outlive
  // it.
  template <class Alternative>
  const Alternative* as() const {
    return std::get_if<Alternative>(&value);
  }
};

std::string display_text(const AdapterError& error);

}  // namespace quillon::market
