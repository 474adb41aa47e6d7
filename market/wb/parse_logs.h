#pragma once
// Answers that do not read: a console line quoting the reader's error and the start of the body,
// then Parse. The three named mappings are those of the orders list, the report-task downloads and
// the advertising spend.

#include <cstddef>
#include <expected>
#include <string_view>
#include <utility>

#include "core/json/read_error.h"
#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/advertising/ad_spend_item.h"
#include "market/records/orders_item.h"

namespace quillon::market {

// Prints "<line_start><the reader's error><body_label><the body's first `quoted_chars` characters>"
// to standard output and gives Parse with the reader's error.
MarketplaceError logged_parse_failure(std::string_view line_start, const json::ReadError& error,
                                      std::string_view body_label, std::string_view body,
                                      std::size_t quoted_chars);

// The value read, or the line of logged_parse_failure and Parse.
template <class T>
std::expected<T, MarketplaceError> parsed_or_logged(std::expected<T, json::ReadError> outcome,
                                                    std::string_view line_start, std::string_view body_label,
                                                    std::string_view body, std::size_t quoted_chars) {
  if (outcome) return std::move(*outcome);
  return std::unexpected(logged_parse_failure(line_start, outcome.error(), body_label, body, quoted_chars));
}

std::expected<json::RecordList<WBOrdersItem>, MarketplaceError> log_orders_parse_error(
    std::expected<json::RecordList<WBOrdersItem>, json::ReadError> outcome, std::string_view body);

std::expected<json::RecordList<WBAdSpendItem>, MarketplaceError> log_ad_spend_parse_error(
    std::expected<json::RecordList<WBAdSpendItem>, json::ReadError> outcome, std::string_view body);

// The line of a report download that does not read, for any report kind.
MarketplaceError report_parse_failure(const json::ReadError& error, std::string_view kind, std::string_view body);

template <class Row>
std::expected<json::RecordList<Row>, MarketplaceError> log_report_parse_error(
    std::expected<json::RecordList<Row>, json::ReadError> outcome, std::string_view kind, std::string_view body) {
  if (outcome) return std::move(*outcome);
  return std::unexpected(report_parse_failure(outcome.error(), kind, body));
}

}  // namespace quillon::market
