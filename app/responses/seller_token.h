#pragma once
// The marketplace token of the responses: the first seller's "wildberries" connection of the profile
// file, read afresh for every pass and every manual answer.

#include <expected>
#include <optional>
#include <string>

namespace quillon::responses {

// None when the profile has no seller or its first seller no such connection; the error text
// "Ошибка загрузки профиля: " and the reason when the file cannot be loaded.
std::expected<std::optional<std::string>, std::string> first_wildberries_token();

}  // namespace quillon::responses
