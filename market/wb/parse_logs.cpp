/*
 * Prints a console line for a body that did not read and turns the reader's error into the
 * marketplace's. The named functions differ only in their wording and all end in
 * logged_parse_failure; a value that did read passes through parsed_or_logged without a line.
 */
#include "market/wb/parse_logs.h"

#include <string>

#include "core/console.h"
#include "core/text/truncate.h"

namespace quillon::market {
namespace {

// The Russian labels below spell this 300 out as text, so the two have to change together.
constexpr std::size_t quoted_body_chars = 300;

}  // namespace

MarketplaceError logged_parse_failure(std::string_view line_start, const json::ReadError& error,
                                      std::string_view body_label, std::string_view body,
                                      std::size_t quoted_chars) {
  std::string line{line_start};
  line += error.text();
  line += body_label;
  line += text::truncate_chars(body, quoted_chars);
  console::out_line(line);
  return parse_failure(error);
}

std::expected<json::RecordList<WBOrdersItem>, MarketplaceError> log_orders_parse_error(
    std::expected<json::RecordList<WBOrdersItem>, json::ReadError> outcome, std::string_view body) {
  // The outcome is moved on while the body stays a view, needed only when there is an error to
  // quote.
  return parsed_or_logged(std::move(outcome), "⚠️ [orders v1] Ошибка парсинга: ", ". Первые 300 символов: ", body,
                          quoted_body_chars);
}

std::expected<json::RecordList<WBAdSpendItem>, MarketplaceError> log_ad_spend_parse_error(
    std::expected<json::RecordList<WBAdSpendItem>, json::ReadError> outcome, std::string_view body) {
  return parsed_or_logged(std::move(outcome), "⚠️ [ad_spend] Парсинг: ", ". Body: ", body, quoted_body_chars);
}

MarketplaceError report_parse_failure(const json::ReadError& error, std::string_view kind, std::string_view body) {
  // The kind "paid_storage" starts the line with "⚠️ [paid_storage]".
  const std::string line_start = "⚠️ [" + std::string{kind} + "] Ошибка парсинга отчёта: ";
  return logged_parse_failure(line_start, error, ". Первые 300 символов: ", body, quoted_body_chars);
}

}  // namespace quillon::market
