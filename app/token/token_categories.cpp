/*
 * Maps a data set's name to its token category by a linear search through a fixed table. The
 * categories are constants with static storage and callers get pointers to them, so the pointers
 * stay valid for the whole program. Sets of one category give the same pointer, which TokenAccess
 * needs, as it compares categories by address and not by name.
 */
#include "app/token/token_categories.h"

#include "app/token/token_texts.h"

namespace quillon::app {
namespace {

namespace texts = sync_texts;

constexpr TokenCategory promotion{texts::category_promotion, texts::promotion_missing};
constexpr TokenCategory finance{texts::category_finance, texts::finance_missing};
constexpr TokenCategory analytics{texts::category_analytics, texts::analytics_missing};
constexpr TokenCategory statistics{texts::category_statistics, texts::statistics_missing};
constexpr TokenCategory feedbacks{texts::category_feedbacks, texts::feedbacks_missing};

struct SetCategory {
  std::string_view set;
  const TokenCategory* category;
};

// Stocks and paid storage both point to `analytics`, so once that category is found missing,
// lacks() is true for both.
constexpr SetCategory set_categories[] = {
    {texts::set_finance, &finance},          {texts::set_funnel, &analytics},
    {texts::set_stocks, &analytics},         {texts::set_sizes, &analytics},
    {texts::set_storage, &analytics},        {texts::set_acceptance, &analytics},
    {texts::set_compliance, &analytics},     {texts::set_campaign_stats, &promotion},
    {texts::set_ad_spend, &promotion},       {texts::set_geography, &statistics},
    {texts::set_reputation, &feedbacks},
};

}  // namespace

const TokenCategory* category_of_set(std::string_view set) {
  for (const SetCategory& entry : set_categories) {
    if (entry.set == set) return entry.category;
  }
  return nullptr;
}

}  // namespace quillon::app
