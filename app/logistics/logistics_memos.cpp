/*
 * Creates the empty set of kept reports under shared ownership.
 */
#include "app/logistics/logistics_memos.h"

#include <memory>

namespace quillon::logistics {

std::shared_ptr<LogisticsMemos> new_logistics_memos() { return std::make_shared<LogisticsMemos>(); }

}  // namespace quillon::logistics
