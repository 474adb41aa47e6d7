#pragma once
// The error of the user profile file and its seller and connection operations.

#include <concepts>
#include <string>
#include <type_traits>
#include <variant>

namespace quillon::market {

struct ProfileError {
  struct FileNotFound {
    std::string path;
  };
  // The file system's error text.
  struct ReadFailed {
    std::string text;
  };
  // The JSON reader's or writer's error text.
  struct ParseFailed {
    std::string text;
  };
  struct SaveFailed {
    std::string text;
  };
  struct SellerExists {
    std::string seller_id;
  };
  struct SellerNotFound {
    std::string seller_id;
  };
  struct MarketplaceNotFound {
    std::string marketplace;
    std::string seller;
  };
  struct AdapterCreation {
    std::string text;
  };

  using Variant = std::variant<FileNotFound, ReadFailed, ParseFailed, SaveFailed, SellerExists, SellerNotFound,
                               MarketplaceNotFound, AdapterCreation>;
  Variant value;

  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative&&> &&
             (!std::same_as<std::remove_cvref_t<Alternative>, ProfileError>)
  ProfileError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

  template <class Alternative>
  const Alternative* as() const {
    return std::get_if<Alternative>(&value);
  }
};

std::string display_text(const ProfileError& error);

}  // namespace quillon::market
