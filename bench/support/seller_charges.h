#pragma once
// The generated seller's charges, as the compliance synchronisation stores them: penalties for
// packages measured larger than declared, and deductions for substituted items or wrong enclosures,
// over the span and on the products in proportion to their sales. Each charge is a line of the
// realization report too ("Штраф" or "Удержание", its amount on its day and product), and each
// raises the notification the synchronisation raises for it, built by the application's own
// builder and handed back for the alerts (seller_alerts.h).

#include <expected>
#include <vector>

#include "app/db/notifications.h"
#include "bench/support/seller_fill.h"
#include "core/sqlite/error.h"

namespace quillon::bench {

std::expected<std::vector<db::NewNotification>, sqlite::Error> write_charges(SellerFill& fill);

}  // namespace quillon::bench
