#pragma once
// Schema versions 12 and 13: the storage of the cash bridge, the week-by-week cash forecast. Money
// is integer kopecks throughout.

#include "vault/migrations/runner.h"

namespace quillon::vault {

extern const SqlBatch sql_v12;  // cash_bridge_scenario, cash_bridge_recurring
extern const SqlBatch sql_v13;  // personal goal, loan tracker and early withdrawals of a scenario

}  // namespace quillon::vault
