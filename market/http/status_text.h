#pragma once
// "200 OK": a status with its standard reason phrase. The phrase never comes from the wire (HTTP/2
// answers carry none).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::market {

// "<status> <reason>", or "<status> <unknown status code>" for a status without a standard phrase.
std::string status_text(std::uint16_t status);

// The standard reason phrase alone ("Unauthorized"); none for a status without one.
std::optional<std::string_view> reason_phrase(std::uint16_t status);

}  // namespace quillon::market
