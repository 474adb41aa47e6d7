#pragma once
// The seller of the rows a market-table writer is given. Without one the statements leave
// `seller_id` out, so that the column's default applies (and the in-memory placeholder, which has
// no seller column, can be written too); with one the inserts bind it as their last parameter and
// the writers' deletes cover that seller only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/sqlite/param.h"

namespace quillon::analytics {

struct SellerColumn {
  std::optional<std::int64_t> seller;

  // ", seller_id" for an insert's column list, or nothing.
  std::string_view column() const { return seller ? ", seller_id" : ""; }
  // ", ?{position}" for the insert's values, or nothing.
  std::string placeholder(std::size_t position) const { return seller ? fmt::format(", ?{}", position) : ""; }
  // " AND seller_id = ?{position}" for a delete's condition, or nothing.
  std::string condition(std::size_t position) const {
    return seller ? fmt::format(" AND seller_id = ?{}", position) : "";
  }
  // The parameters with the seller appended when there is one.
  std::vector<sqlite::Param> bound(std::vector<sqlite::Param> params) const {
    if (seller) params.emplace_back(*seller);
    return params;
  }
};

}  // namespace quillon::analytics
