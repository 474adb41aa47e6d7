/*
 * Builds the English sentence for an adapter error. The public function visits the variant, and
 * overload resolution picks the sentence by the type of the alternative held. Payload texts are
 * inserted as they stand, without escaping or shortening.
 */
#include "market/errors/adapter_error.h"

#include <fmt/format.h>

namespace quillon::market {
namespace {

using E = AdapterError;

std::string display(const E::UnsupportedMarketplace& e) { return "Unsupported marketplace: " + e.marketplace; }
std::string display(const E::AdapterInit& e) {
  return fmt::format("Failed to initialize adapter for {}: {}", e.marketplace, e.source);
}
// The quotes keep an empty input visible: "Failed to parse datetime '': premature end of input".
std::string display(const E::DateTimeParse& e) {
  return fmt::format("Failed to parse datetime '{}': {}", e.input, e.source);
}
// The type alone decides the sentence, so the parameter is unnamed.
std::string display(const E::InvalidDateRange&) { return "Invalid date range: start date after end date"; }
std::string display(const E::StartDateInFuture&) { return "Invalid date: start date cannot be in the future"; }
std::string display(const E::PaginatedResponseParse& e) {
  return "Failed to parse paginated response: " + e.reader_error;
}
std::string display(const E::ResponseRead& e) { return "Failed to read API response: " + e.text; }
std::string display(const E::Http& e) { return fmt::format("HTTP {}: {}", e.status, e.message); }
std::string display(const E::UnknownApi& e) { return "Unknown API error: " + e.text; }
std::string display(const E::InvalidTokenFormat&) { return "Invalid token format"; }
std::string display(const E::InvalidLimit& e) {
  return fmt::format("Limit must be between 1 and 1000, got {}", e.limit);
}
std::string display(const E::OffsetTooLarge& e) { return fmt::format("Offset too large: {}", e.offset); }
std::string display(const E::Cache& e) { return "Cache read/write error: " + e.text; }
std::string display(const E::InvalidTimestamp& e) { return "Invalid timestamp: " + e.text; }

}  // namespace

// The generic lambda is compiled for each alternative of the variant, so an alternative added
// without its own overload of display stops the build here.
std::string display_text(const AdapterError& error) {
  return std::visit([](const auto& alternative) { return display(alternative); }, error.value);
}

}  // namespace quillon::market
