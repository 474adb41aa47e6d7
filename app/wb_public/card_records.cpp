/*
 * Maps the card service's JSON keys onto the record fields, one table per record. The tables nest
 * as the answer does: response, products, sizes, stocks. Each is a local static, built on the
 * first call and shared by later ones.
 */
#include "app/wb_public/card_records.h"

#include "core/json/record.h"

namespace quillon::wb_public {

const json::RecordTable& PublicCardStock::json_table() {
  using namespace json::fields;
  using S = PublicCardStock;
  // `wh` is the one field here without `defaulted`, so a stock entry must name its warehouse,
  // while another absent key leaves the member's initial value.
  static const json::RecordTable table{"PublicCardStock", {
      field<&S::wh>("wh"),
      field<&S::dtype>("dtype", defaulted),
      field<&S::time1>("time1", defaulted),
      field<&S::time2>("time2", defaulted),
      field<&S::dist>("dist", defaulted),
      field<&S::qty>("qty", defaulted),
      field<&S::priority>("priority", defaulted),
  }};
  return table;
}

const json::RecordTable& PublicCardSize::json_table() {
  using namespace json::fields;
  using S = PublicCardSize;
  static const json::RecordTable table{"PublicCardSize", may_stop_early, {
      field<&S::name>("name", defaulted),
      field<&S::origName>("origName", defaulted),
      field<&S::time1>("time1", defaulted),
      field<&S::time2>("time2", defaulted),
      field<&S::wh>("wh", defaulted),
      field<&S::dist>("dist", defaulted),
      field<&S::stocks>("stocks", defaulted),
  }};
  return table;
}

const json::RecordTable& PublicCardProduct::json_table() {
  using namespace json::fields;
  using P = PublicCardProduct;
  // The keys must keep the service's exact spelling, mixed case as in `totalQuantity` included;
  // since unknown keys are skipped, a misspelt defaulted one would silently read as 0.
  static const json::RecordTable table{"PublicCardProduct", {
      field<&P::id>("id"),
      field<&P::time1>("time1", defaulted),
      field<&P::time2>("time2", defaulted),
      field<&P::wh>("wh", defaulted),
      field<&P::dist>("dist", defaulted),
      field<&P::totalQuantity>("totalQuantity", defaulted),
      field<&P::sizes>("sizes", defaulted),
  }};
  return table;
}

const json::RecordTable& PublicCardResponse::json_table() {
  using namespace json::fields;
  // An answer without `products` reads as an empty list, not as an error.
  static const json::RecordTable table{"PublicCardResponse", may_stop_early, {
      field<&PublicCardResponse::products>("products", defaulted),
  }};
  return table;
}

}  // namespace quillon::wb_public
