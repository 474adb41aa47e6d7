#pragma once
// The marketplace's seller API hosts by role. The adapter's clients and every URL an endpoint
// operation builds read this one table. For tests, QUILLON_WB_BASE_URL=B moves every role R to
// B + "/" + R, so that one fake server tells the hosts apart by the first path segment.

#include <array>
#include <string>
#include <string_view>

namespace quillon::market {

// In the order of the adapter's clients.
enum class HostRole { analytics, statistics, finance, common, documents, advert, calendar, supplies, prices, feedbacks };

inline constexpr std::array<HostRole, 10> all_host_roles{
    HostRole::analytics, HostRole::statistics, HostRole::finance, HostRole::common,   HostRole::documents,
    HostRole::advert,    HostRole::calendar,   HostRole::supplies, HostRole::prices, HostRole::feedbacks,
};

inline constexpr char wb_base_url_variable[] = "QUILLON_WB_BASE_URL";

// "analytics", "statistics", ...: the role's name, also its path segment under the override.
std::string_view host_role_name(HostRole role);

// The marketplace's own https origin of the role, whatever the override says.
std::string_view marketplace_address(HostRole role);

// The role's address without a trailing slash: the marketplace's https origin, or the override's.
std::string host_address(HostRole role);

// The public product-card service (no token): https://card.wb.ru, or for tests the value of
// QUILLON_WB_PUBLIC_BASE_URL without a trailing slash.
inline constexpr char wb_public_base_url_variable[] = "QUILLON_WB_PUBLIC_BASE_URL";
std::string public_card_address();

}  // namespace quillon::market
