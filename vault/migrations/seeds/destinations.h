#pragma once
// The delivery destinations by which the public product cards are polled: 69 destinations in twelve
// regions, in insertion order. `dest_id` is the marketplace's signed destination id; the population
// (in thousands) weighs a destination, and SEO marks a priority city.

#include <cstdint>
#include <span>
#include <string_view>

namespace quillon::vault::seeds {

struct DestinationRegion {
  int region_id;
  std::string_view region_name;
  std::string_view federal_district;
};

struct DestinationSeed {
  std::int64_t dest_id;
  std::string_view city_name;
  std::string_view address;
  int region_id;
  int population_thousand;
  bool is_seo;
};

std::span<const DestinationRegion> destination_regions();
std::span<const DestinationSeed> destination_seeds();

}  // namespace quillon::vault::seeds
