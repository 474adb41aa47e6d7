#pragma once
// The marketplace's warehouses and sorting centres with their federal district, as the vault-wide
// reference of warehouse geography starts out: 111 offices in insertion order, grouped by district.
// "Зарубеж" marks the offices outside Russia.

#include <span>
#include <string_view>

namespace quillon::vault::seeds {

struct OfficeSeed {
  std::string_view office_name;
  std::string_view federal_district;
};

std::span<const OfficeSeed> office_seeds();

}  // namespace quillon::vault::seeds
