#include "app/sync_contract/raw_kinds.h"

#include <array>

#include "core/json/writer.h"

namespace quillon::app {
namespace {

template <class Params>
constexpr RawKindName read_back(const RawKind<Params>& kind) {
  return {kind.kind, kind.rebuilt_class, raw_answer_content_type};
}

constexpr RawKindName kept_only(std::string_view kind, std::string_view content_type = raw_answer_content_type) {
  return {kind, {}, content_type};
}

constexpr std::array kind_names{
    read_back(wb_financial),
    read_back(wb_orders),
    read_back(wb_campaigns),
    read_back(wb_analytics),
    read_back(wb_stocks),
    read_back(wb_supplies),
    read_back(wb_penalties),
    read_back(wb_warehouse_measurements),
    read_back(wb_deductions),
    read_back(wb_goods_labeling),
    read_back(wb_antifraud_details),
    kept_only("wb_stocks_offices"),
    kept_only("wb_promotions"),
    kept_only("wb_promotion_details"),
    kept_only("wb_promotion_nomenclatures"),
    kept_only("wb_feedbacks"),
    kept_only("wb_questions"),
    kept_only("bank_statement_", "text/csv"),
    kept_only("dds_import_xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
};

}  // namespace

std::string period_params_json(std::string_view from, std::string_view to) {
  // The texts come from the caller (the marketplace's or the interface's): escaped, so that the
  // stored text stays JSON; ordinary dates are written as they are.
  std::string params = R"({"date_from":)";
  json::append_quoted(params, from);
  params += R"(,"date_to":)";
  json::append_quoted(params, to);
  params += '}';
  return params;
}

std::string no_params_json() { return "{}"; }

std::span<const RawKindName> raw_kind_names() { return kind_names; }

}  // namespace quillon::app
