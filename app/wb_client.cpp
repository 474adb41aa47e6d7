/*
 * Builds marketplace adapters from one fixed set of client settings, adding the caller's stop flag
 * to a fresh copy each time.
 */
#include "app/wb_client.h"

#include "market/errors/marketplace_error.h"
#include "market/wb/hosts.h"

namespace quillon {

market::ClientConfig wb_client_config() {
  return market::ClientConfig{
      .base_url = market::host_address(market::HostRole::analytics),
      .user_agent = "Quillon/1.0",
      .timeout_secs = 30,
      .retry_delay_ms = 1000,
      .max_retries = 3,
      .rate_limit_enabled = true,
      .endpoint_pacing = true,
  };
}

std::expected<market::WildberriesAdapter, std::string> create_wb_adapter(const time::CancelFlag* stop) {
  market::ClientConfig config = wb_client_config();
  // The flag must be set before the configuration is moved into the adapter; a null one is passed
  // on unchecked.
  config.stop = stop;
  auto adapter = market::new_wildberries_adapter(std::move(config));
  if (!adapter) {
    return std::unexpected("Ошибка инициализации адаптера Wildberries: " + market::display_text(adapter.error()));
  }
  return std::move(*adapter);
}

}  // namespace quillon
