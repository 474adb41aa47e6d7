#pragma once
// The error of the Google sign-in and its token file.

#include <concepts>
#include <string>
#include <type_traits>
#include <variant>

namespace quillon::market {

// Every payload is the underlying error's own text.
struct GoogleAuthError {
  struct OAuth {
    std::string text;
  };
  struct Http {
    std::string client_error;
  };
  struct TokenSerialization {
    std::string json_error;
  };
  struct TokenIo {
    std::string file_error;
  };
  struct UrlParse {
    std::string parser_error;
  };
  struct InvalidToken {};
  struct InvalidAuthResponse {};
  // The detail says which step failed; it is not displayed.
  struct RedirectListener {
    std::string detail;
  };
  struct RedirectRead {
    std::string text;
  };
  // The variable is absent, or present but not valid Unicode.
  struct MissingEnvVar {
    std::string lookup_error;
  };
  struct Config {
    std::string text;
  };

  using Variant = std::variant<OAuth, Http, TokenSerialization, TokenIo, UrlParse, InvalidToken,
                               InvalidAuthResponse, RedirectListener, RedirectRead, MissingEnvVar, Config>;
  Variant value;

  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative&&> &&
             (!std::same_as<std::remove_cvref_t<Alternative>, GoogleAuthError>)
  GoogleAuthError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

  template <class Alternative>
  const Alternative* as() const {
    return std::get_if<Alternative>(&value);
  }
};

std::string display_text(const GoogleAuthError& error);

}  // namespace quillon::market
