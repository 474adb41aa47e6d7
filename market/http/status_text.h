#pragma once
// "200 OK": a status with its standard reason phrase. The phrase never comes from the wire (HTTP/2
// answers carry none).

#include <cstdint>
#include <string>

namespace quillon::market {

// "<status> <reason>", or "<status> <unknown status code>" for a status without a standard phrase.
std::string status_text(std::uint16_t status);

}  // namespace quillon::market
