/*
 * Sorts the token lookup into three outcomes: the token, none for a missing connection, and an
 * error text for any other reason.
 */
#include "app/responses/seller_token.h"

#include "app/token/token.h"

namespace quillon::responses {

std::expected<std::optional<std::string>, std::string> first_wildberries_token() {
  auto token = app::lookup_wb_token();
  if (token) return std::move(*token);
  if (token.error().reason == app::WbTokenMissing::Reason::no_connection) return std::nullopt;
  return std::unexpected(app::describe_wb_token_missing(token.error()));
}

}  // namespace quillon::responses
