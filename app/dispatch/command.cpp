/*
 * Answers a webview call with the outcome of a JSON write: its text, or its error message.
 */
#include "app/dispatch/command.h"

namespace quillon::app {

void answer_written(webview::Reply& reply, std::expected<std::string, json::WriteError> written) {
  if (written) {
    reply.success(std::move(*written));
  } else {
    reply.error(std::move(written.error().message));
  }
}

}  // namespace quillon::app
