/*
 * Resolves a host role to its name and web address from one table. An environment variable can
 * send all roles to a single base address; host_address reads it at each call, while
 * marketplace_address ignores it. The public card address has a variable of its own.
 */
#include "market/wb/hosts.h"

#include <cstdlib>

namespace quillon::market {
namespace {

struct Host {
  std::string_view name;
  std::string_view address;
};

// Indexed by the numeric value of HostRole, so the rows must follow that order. A forgotten row
// would still compile and leave empty strings at the end.
constexpr std::array<Host, all_host_roles.size()> hosts{{
    {"analytics", "https://seller-analytics-api.wildberries.ru"},
    {"statistics", "https://statistics-api.wildberries.ru"},
    {"finance", "https://finance-api.wildberries.ru"},
    {"common", "https://common-api.wildberries.ru"},
    {"documents", "https://documents-api.wildberries.ru"},
    {"advert", "https://advert-api.wildberries.ru"},
    {"calendar", "https://dp-calendar-api.wildberries.ru"},
    {"supplies", "https://supplies-api.wildberries.ru"},
    {"prices", "https://discounts-prices-api.wildberries.ru"},
    {"feedbacks", "https://feedbacks-api.wildberries.ru"},
}};

const Host& host_of(HostRole role) { return hosts[static_cast<std::size_t>(role)]; }

}  // namespace

std::string_view host_role_name(HostRole role) { return host_of(role).name; }

std::string_view marketplace_address(HostRole role) { return host_of(role).address; }

std::string host_address(HostRole role) {
  const Host& host = host_of(role);
  const char* override_value = std::getenv(wb_base_url_variable);
  if (override_value == nullptr || override_value[0] == '\0') return std::string{host.address};
  // Trailing slashes are cut before the role name is added: `base//` becomes `base/finance` for
  // the finance role.
  std::string base{override_value};
  while (base.ends_with('/')) base.pop_back();
  return base + "/" + std::string{host.name};
}

std::string public_card_address() {
  const char* override_value = std::getenv(wb_public_base_url_variable);
  if (override_value == nullptr || override_value[0] == '\0') return "https://card.wb.ru";
  std::string base{override_value};
  while (base.ends_with('/')) base.pop_back();
  // Unlike host_address, no role name is appended.
  return base;
}

}  // namespace quillon::market
