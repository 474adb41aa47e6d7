#pragma once
// The application's one way to build a marketplace client. No client stays in memory: every command
// or task that talks to the marketplace builds a fresh one and drops it when done, while the
// endpoint buckets that pace it stay for the whole process. The client holds no token; each
// operation takes it from the profile and passes it along.

#include <expected>
#include <string>

#include "core/time/cancel_flag.h"
#include "market/http/client_config.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon {

// Four attempts of at most 30 seconds each, pauses from 1 second, 60 requests a minute per host and
// each endpoint within its published limit.
market::ClientConfig wb_client_config();

// The adapter, or "Ошибка инициализации адаптера Wildberries: " and the marketplace error's text.
// `stop` ends every wait of its requests and operations (the run's cancel, which the application's
// stop sets too, or the application's stop itself), failing them with Stopped; it outlives the
// adapter. Null only for work that has no stop of its own.
std::expected<market::WildberriesAdapter, std::string> create_wb_adapter(const time::CancelFlag* stop);

}  // namespace quillon
