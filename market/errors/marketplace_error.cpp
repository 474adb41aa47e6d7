/*
 * Gives a marketplace error its two renderings, a Russian sentence for display and a debug form
 * that keeps the field names and payloads, and classifies errors for callers. Both renderings
 * visit the same variant, so each alternative needs one overload in each group. HTTP bodies pass
 * through the message filter before they are displayed, while the debug form quotes them whole.
 * Failures of the JSON reader enter through a conversion that separates broken text from
 * well-formed text of the wrong shape.
 */
#include "market/errors/marketplace_error.h"

#include <fmt/format.h>

#include "market/errors/answer_message.h"
#include "market/errors/debug_form.h"
#include "market/errors/refusal_text.h"
#include "market/http/status_text.h"
#include "core/text/plural_ru.h"

namespace quillon::market {
namespace {

using E = MarketplaceError;

std::string display(const E::Auth& e) { return "Ошибка авторизации: " + e.message; }
std::string display(const E::Forbidden& e) { return "Доступ запрещен: " + e.message; }
std::string display(const E::InvalidInput& e) { return "Неверные входные данные: " + e.message; }
std::string display(const E::RateLimited& e) {
  // No operation of the client raises it without a wait; the text then only asks to try later.
  if (!e.retry_after_seconds) return "Превышен лимит запросов. Повторите позже";
  // The three forms follow the Russian plural rule, in the case that the preposition before them
  // needs: 1 секунду, 2 секунды, 5 секунд.
  return fmt::format("Превышен лимит запросов. Повторите через {}",
                     text::count_ru(*e.retry_after_seconds, {"секунду", "секунды", "секунд"}));
}
// Shows the bare number; display_text_with_reason words the same error through status_text
// instead.
std::string display(const E::Http& e) { return http_failure_text(e.status, e.body); }
std::string display(const E::HttpClientBuildError& e) { return "Ошибка при создании HTTP клиента: " + e.client_error; }
// The cause is left out here and appears only in the debug form.
std::string display(const E::Network&) { return "Сетевая ошибка"; }
std::string display(const E::Parse& e) { return "Ошибка парсинга данных: " + e.reader_error; }
std::string display(const E::NotTheRecord& e) {
  // Without a path the sentence goes straight to the refusal, which avoids an empty place before
  // the colon.
  if (e.path.empty()) return fmt::format("Ошибка парсинга данных: {} ({})", e.refusal, e.reader_error);
  return fmt::format("Ошибка парсинга данных: {}: {} ({})", e.path, e.refusal, e.reader_error);
}
std::string display(const E::ApiContract& e) { return "Несоответствие API: " + e.message; }
std::string display(const E::Usupported& e) {
  return fmt::format("Операция не поддерживается маркетплейсом {}: {}", e.marketplace, e.operation);
}
std::string display(const E::Unsupported_mp&) { return "Маркетплэйс не поддерживатеся "; }
std::string display(const E::Timeout&) { return "Превышено время ожидания операции"; }
std::string display(const E::Stopped&) { return "Запрос не отправлен: работа остановлена"; }
std::string display(const E::ResponseReadError& e) { return "Ошибка при чтении тела ответа: " + e.text; }
// The text is the whole sentence, with no prefix.
std::string display(const E::Other& e) { return e.text; }

std::string debug(const E::Auth& e) { return DebugRecord("Auth").text("message", e.message).finish(); }
std::string debug(const E::Forbidden& e) { return DebugRecord("Forbidden").text("message", e.message).finish(); }
std::string debug(const E::InvalidInput& e) {
  return DebugRecord("InvalidInput").text("message", e.message).finish();
}
// An absent wait is shown as None, so it stays distinct from Some(0).
std::string debug(const E::RateLimited& e) {
  return DebugRecord("RateLimited").optional_number("retry_after_seconds", e.retry_after_seconds).finish();
}
// The body is quoted in full, including what the displayed sentence filters out or cuts.
std::string debug(const E::Http& e) {
  return DebugRecord("Http").number("status", e.status).text("body", e.body).finish();
}
std::string debug(const E::HttpClientBuildError& e) { return debug_tuple("HttpClientBuildError", e.client_error); }
std::string debug(const E::Network& e) { return debug_tuple("Network", e.cause); }
std::string debug(const E::Parse& e) { return debug_tuple("Parse", e.reader_error); }
std::string debug(const E::NotTheRecord& e) {
  return DebugRecord("NotTheRecord")
      .text("path", e.path)
      .text("refusal", e.refusal)
      .text("reader_error", e.reader_error)
      .finish();
}
std::string debug(const E::ApiContract& e) {
  return DebugRecord("ApiContract").text("message", e.message).finish();
}
std::string debug(const E::Usupported& e) {
  return DebugRecord("Usupported").text("marketplace", e.marketplace).text("operation", e.operation).finish();
}
std::string debug(const E::Unsupported_mp&) { return "Unsupported_mp"; }
std::string debug(const E::Timeout&) { return "Timeout"; }
std::string debug(const E::Stopped&) { return "Stopped"; }
std::string debug(const E::ResponseReadError& e) { return debug_tuple("ResponseReadError", e.text); }
std::string debug(const E::Other& e) { return debug_tuple("Other", e.text); }

}  // namespace

// True for the Auth alternative and for an Http error with status 401. Forbidden and an Http 403
// do not count, since they refuse the request without being a token refusal here.
bool is_token_refused(const MarketplaceError& error) {
  if (error.as<E::Auth>() != nullptr) return true;
  const auto* http = error.as<E::Http>();
  return http != nullptr && http->status == 401;
}

// Needs both a 4xx status and the marker text somewhere in the raw body: a 500 whose body holds
// the same text gives false. Only the Http alternative is examined, so a Forbidden error gives
// false whatever its message.
bool is_scope_refusal(const MarketplaceError& error) {
  const auto* http = error.as<E::Http>();
  return http != nullptr && http->status >= 400 && http->status < 500 && http->body.contains(scope_not_allowed);
}

// Well-formed JSON that does not fit the expected record keeps its path and refusal; otherwise
// only the reader's text is kept. Both results convert implicitly to MarketplaceError.
MarketplaceError parse_failure(const json::ReadError& error) {
  if (error.well_formed) return not_the_record(error);
  return MarketplaceError::Parse{error.text()};
}

// Does not test well_formed itself; parse_failure does so before calling it.
MarketplaceError::NotTheRecord not_the_record(const json::ReadError& error) {
  return {error.path, refusal_text(error), error.text()};
}

// Adding an alternative without a display overload breaks the build at this visit.
std::string display_text(const MarketplaceError& error) {
  return std::visit([](const auto& alternative) { return display(alternative); }, error.value);
}

// Filters the body as the plain HTTP sentence does, and differs from it only in how the status is
// written. For 404 with {"detail": "Not here"} the message follows the status; for 429 with an
// English message only the status remains.
std::string http_failure_with_reason(std::uint16_t status, std::string_view body) {
  const auto message = answer_own_message(status, body);
  if (!message) return "Ошибка HTTP " + status_text(status);
  return fmt::format("Ошибка HTTP {}: {}", status_text(status), *message);
}

// Only the Http alternative gets the longer status wording; the others read exactly as in
// display_text.
std::string display_text_with_reason(const MarketplaceError& error) {
  if (const auto* http = std::get_if<E::Http>(&error.value)) {
    return http_failure_with_reason(http->status, http->body);
  }
  return display_text(error);
}

// May carry whole response bodies and underlying causes, so its length is not bounded here.
std::string debug_form(const MarketplaceError& error) {
  return std::visit([](const auto& alternative) { return debug(alternative); }, error.value);
}

}  // namespace quillon::market
