#pragma once
// The promotions-calendar answers (dp-calendar-api): the promotions of a period, the details of a
// set of promotions and the products (nomenclatures) of one promotion. A promotion, details record
// or product that does not read is left out of its list and noted there; any other fault fails the
// answer with one error carrying its place. The promotion sync writes the lists back compactly for
// its raw copies, and a details record's advantages and ranging become texts of the promotion row.
// An answer without `data` or its list holds no promotion or product; a product's participation,
// prices and the ranging's figures left out read as false, 0 and empty text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market {

// The published schemas require no key: a record without its id reads, and the promotions sync
// leaves it out.
struct WBPromotion {
  std::optional<std::int64_t> id;
  std::string name;  // empty when left out
  std::optional<std::string> startDateTime;  // RFC 3339 as written, trailing whitespace dropped
  std::optional<std::string> endDateTime;
  std::string type;  // "regular" and "auto" occur; absent reads as empty

  bool operator==(const WBPromotion&) const = default;
  static constexpr std::string_view list_key = "id";
  static const json::RecordTable& json_table();
};

struct WBPromotionRanging {
  std::string condition;
  std::int64_t participationRate = 0;
  std::int64_t boost = 0;

  bool operator==(const WBPromotionRanging&) const = default;
  static const json::RecordTable& json_table();
};

struct WBPromotionDetails {
  std::optional<std::int64_t> id;
  std::string name;  // empty when left out
  std::optional<std::string> description;  // the only key that accepts null
  std::vector<std::string> advantages;
  std::string startDateTime;  // as received, never parsed; empty when left out
  std::string endDateTime;
  std::int64_t inPromoActionLeftovers = 0;
  std::int64_t inPromoActionTotal = 0;
  std::int64_t notInPromoActionLeftovers = 0;
  std::int64_t notInPromoActionTotal = 0;
  std::int64_t participationPercentage = 0;
  std::string type;
  std::int64_t exceptionProductsCount = 0;
  std::vector<WBPromotionRanging> ranging;

  bool operator==(const WBPromotionDetails&) const = default;
  static constexpr std::string_view list_key = "id";
  static const json::RecordTable& json_table();
};

struct WBPromotionNomenclature {
  std::optional<std::int64_t> id;  // the product
  bool inAction = false;
  double price = 0;
  std::string currencyCode;
  double planPrice = 0;
  std::int64_t discount = 0;
  std::int64_t planDiscount = 0;

  bool operator==(const WBPromotionNomenclature&) const = default;
  static constexpr std::string_view list_key = "id";
  static const json::RecordTable& json_table();
};

struct WBPromotionsData {
  json::RecordList<WBPromotion> promotions;
  static const json::RecordTable& json_table();
};
struct WBPromotionsList {
  WBPromotionsData data;
  static const json::RecordTable& json_table();
};
struct WBPromotionDetailsData {
  json::RecordList<WBPromotionDetails> promotions;
  static const json::RecordTable& json_table();
};
struct WBPromotionDetailsList {
  WBPromotionDetailsData data;
  static const json::RecordTable& json_table();
};
struct WBPromotionNomenclaturesData {
  json::RecordList<WBPromotionNomenclature> nomenclatures;
  static const json::RecordTable& json_table();
};
struct WBPromotionNomenclaturesList {
  WBPromotionNomenclaturesData data;
  static const json::RecordTable& json_table();
};

// Whole answer bodies.
std::expected<WBPromotionsList, json::ReadError> read_wb_promotions_list(std::string_view body);
std::expected<WBPromotionDetailsList, json::ReadError> read_wb_promotion_details_list(std::string_view body);
std::expected<WBPromotionNomenclaturesList, json::ReadError> read_wb_promotion_nomenclatures_list(
    std::string_view body);

// Compact arrays, every key in declaration order, a missing description as null.
std::string write_wb_promotions(const std::vector<WBPromotion>& promotions);
std::string write_wb_promotion_details(const std::vector<WBPromotionDetails>& details);
std::string write_wb_promotion_nomenclatures(const std::vector<WBPromotionNomenclature>& nomenclatures);
std::string write_wb_promotion_ranging(const std::vector<WBPromotionRanging>& ranging);
std::string write_wb_promotion_advantages(const std::vector<std::string>& advantages);

}  // namespace quillon::market
