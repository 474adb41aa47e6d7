/*
 * Describes the promotions-calendar records with one field table each and offers typed readers and
 * writers on top of them. A reader starts at an outer list type, whose table leads through `data`
 * to the inner list and from there to the single records. The writers skip these wrappers and take
 * bare vectors of records, so what they write is an array and not something the readers here
 * accept. The tables are function-local statics, built at first use and shared from then on.
 */
#include "market/records/promotions/calendar.h"

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/date_time_text.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& WBPromotion::json_table() {
  // The id is optional and not defaulted, so a missing one stays none and cannot be confused with
  // a product or promotion numbered 0. The two times go through their own codec, which is named
  // ahead of the mark.
  static const json::RecordTable table{"WBPromotion", {
      field<&WBPromotion::id>("id", optional),
      field<&WBPromotion::name>("name", defaulted),
      field<&WBPromotion::startDateTime>("startDateTime", optional_date_time_text_codec, optional),
      field<&WBPromotion::endDateTime>("endDateTime", optional_date_time_text_codec, optional),
      field<&WBPromotion::type>("type", defaulted),
  }};
  return table;
}

const json::RecordTable& WBPromotionRanging::json_table() {
  static const json::RecordTable table{"WBPromotionRanging", {
      field<&WBPromotionRanging::condition>("condition", defaulted),
      field<&WBPromotionRanging::participationRate>("participationRate", defaulted),
      field<&WBPromotionRanging::boost>("boost", defaulted),
  }};
  return table;
}

const json::RecordTable& WBPromotionDetails::json_table() {
  // The times here are plain texts without the codec used in WBPromotion, so their trailing
  // whitespace stays. A missing description remains none, distinct from an empty one, while a
  // missing time becomes empty text.
  static const json::RecordTable table{"WBPromotionDetails", {
      field<&WBPromotionDetails::id>("id", optional),
      field<&WBPromotionDetails::name>("name", defaulted),
      field<&WBPromotionDetails::description>("description", optional),
      field<&WBPromotionDetails::advantages>("advantages", defaulted),
      field<&WBPromotionDetails::startDateTime>("startDateTime", defaulted),
      field<&WBPromotionDetails::endDateTime>("endDateTime", defaulted),
      field<&WBPromotionDetails::inPromoActionLeftovers>("inPromoActionLeftovers", defaulted),
      field<&WBPromotionDetails::inPromoActionTotal>("inPromoActionTotal", defaulted),
      field<&WBPromotionDetails::notInPromoActionLeftovers>("notInPromoActionLeftovers", defaulted),
      field<&WBPromotionDetails::notInPromoActionTotal>("notInPromoActionTotal", defaulted),
      field<&WBPromotionDetails::participationPercentage>("participationPercentage", defaulted),
      field<&WBPromotionDetails::type>("type", defaulted),
      field<&WBPromotionDetails::exceptionProductsCount>("exceptionProductsCount", defaulted),
      field<&WBPromotionDetails::ranging>("ranging", defaulted),
  }};
  return table;
}

const json::RecordTable& WBPromotionNomenclature::json_table() {
  // A product without prices reads as price 0 and planPrice 0, so a 0 here cannot tell a real zero
  // from a key that was left out.
  static const json::RecordTable table{"WBPromotionNomenclature", {
      field<&WBPromotionNomenclature::id>("id", optional),
      field<&WBPromotionNomenclature::inAction>("inAction", defaulted),
      field<&WBPromotionNomenclature::price>("price", defaulted),
      field<&WBPromotionNomenclature::currencyCode>("currencyCode", defaulted),
      field<&WBPromotionNomenclature::planPrice>("planPrice", defaulted),
      field<&WBPromotionNomenclature::discount>("discount", defaulted),
      field<&WBPromotionNomenclature::planDiscount>("planDiscount", defaulted),
  }};
  return table;
}

const json::RecordTable& WBPromotionsData::json_table() {
  // The inner level of an answer: a `data` object without `promotions` gives an empty list and no
  // error.
  static const json::RecordTable table{"WBPromotionsData", {field<&WBPromotionsData::promotions>("promotions", defaulted)}};
  return table;
}
const json::RecordTable& WBPromotionsList::json_table() {
  // The outer level. For the body {} the missing `data` takes its default, whose promotions list
  // is empty, so callers can loop over data.promotions without checking for presence.
  static const json::RecordTable table{"WBPromotionsList", {field<&WBPromotionsList::data>("data", defaulted)}};
  return table;
}
const json::RecordTable& WBPromotionDetailsData::json_table() {
  // Uses the same key as WBPromotionsData but holds details records, which is why it needs a type
  // of its own.
  static const json::RecordTable table{"WBPromotionDetailsData",
                                       {field<&WBPromotionDetailsData::promotions>("promotions", defaulted)}};
  return table;
}
const json::RecordTable& WBPromotionDetailsList::json_table() {
  static const json::RecordTable table{"WBPromotionDetailsList", {field<&WBPromotionDetailsList::data>("data", defaulted)}};
  return table;
}
const json::RecordTable& WBPromotionNomenclaturesData::json_table() {
  static const json::RecordTable table{"WBPromotionNomenclaturesData",
                                       {field<&WBPromotionNomenclaturesData::nomenclatures>("nomenclatures", defaulted)}};
  return table;
}
const json::RecordTable& WBPromotionNomenclaturesList::json_table() {
  static const json::RecordTable table{"WBPromotionNomenclaturesList",
                                       {field<&WBPromotionNomenclaturesList::data>("data", defaulted)}};
  return table;
}

std::expected<WBPromotionsList, json::ReadError> read_wb_promotions_list(std::string_view body) {
  return json::read<WBPromotionsList>(body, json::Use::answer_text);
}
std::expected<WBPromotionDetailsList, json::ReadError> read_wb_promotion_details_list(std::string_view body) {
  return json::read<WBPromotionDetailsList>(body, json::Use::answer_text);
}
std::expected<WBPromotionNomenclaturesList, json::ReadError> read_wb_promotion_nomenclatures_list(
    std::string_view body) {
  return json::read<WBPromotionNomenclaturesList>(body, json::Use::answer_text);
}

// Key order in the text follows the table above, so reordering its entries changes the raw copies
// written from then on.
std::string write_wb_promotions(const std::vector<WBPromotion>& promotions) { return write_record_text(promotions); }
std::string write_wb_promotion_details(const std::vector<WBPromotionDetails>& details) {
  return write_record_text(details);
}
std::string write_wb_promotion_nomenclatures(const std::vector<WBPromotionNomenclature>& nomenclatures) {
  return write_record_text(nomenclatures);
}
std::string write_wb_promotion_ranging(const std::vector<WBPromotionRanging>& ranging) {
  return write_record_text(ranging);
}

// The elements are bare strings, so no field table takes part and the result is an array of texts.
std::string write_wb_promotion_advantages(const std::vector<std::string>& advantages) {
  return write_record_text(advantages);
}

}  // namespace quillon::market
