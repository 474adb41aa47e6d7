#pragma once
// The vault profile of the live view's tests: writing it at the path the run set, and
// the profiles the token look-up tells apart.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app::test {

// The first seller holds the token "T".
inline constexpr std::string_view profile_with_token =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"T","last_validated":null,)"
    R"("active":false,"additional_params":{}}}}],"spreadsheet_id":null})";
inline constexpr std::string_view profile_without_sellers = R"({"sellers":[],"spreadsheet_id":null})";
// Only the second seller has a "wildberries" connection.
inline constexpr std::string_view profile_with_token_of_second_seller =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{}},{"id":"seller_b","name":"b","marketplaces":{)"
    R"("wildberries":{"token":"T","last_validated":null,"active":true,"additional_params":{}}}}],"spreadsheet_id":null})";

// The error text of a result that must have failed; "" when it succeeded.
template <class T>
std::string failure(const std::expected<T, std::string>& result) {
  return result ? std::string() : result.error();
}

// Writes `text` as the vault's profile.
inline void write_vault_profile(std::string_view text) { quillon::testing::write_text(vault::profile_file_path(), text); }

}  // namespace quillon::app::test
