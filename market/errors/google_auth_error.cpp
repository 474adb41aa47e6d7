/*
 * Builds the Russian sentence for a sign-in error. The alternative held selects the wording, and
 * where a payload is shown it follows a fixed prefix unchanged, so the end of the sentence is in
 * whatever language the underlying error used.
 */
#include "market/errors/google_auth_error.h"

namespace quillon::market {
namespace {

using E = GoogleAuthError;

std::string display(const E::OAuth& e) { return "Ошибка OAuth2: " + e.text; }
std::string display(const E::Http& e) { return "Ошибка HTTP при авторизации: " + e.client_error; }
std::string display(const E::TokenSerialization& e) { return "Ошибка сериализации токенов: " + e.json_error; }
std::string display(const E::TokenIo& e) { return "Ошибка ввода-вывода при сохранении токенов: " + e.file_error; }
std::string display(const E::UrlParse& e) { return "Ошибка парсинга URL: " + e.parser_error; }
// Has no payload to show, so the sentence is fixed.
std::string display(const E::InvalidToken&) { return "Токен недействителен или отсутствует"; }
std::string display(const E::InvalidAuthResponse&) { return "Сервер авторизации вернул некорректный ответ"; }
std::string display(const E::RedirectListener&) { return "Не удалось запустить локальный сервер для приёма redirect"; }
std::string display(const E::RedirectRead& e) { return "Ошибка при чтении запроса из redirect: " + e.text; }
std::string display(const E::MissingEnvVar& e) {
  return "Отсутствует обязательная переменная окружения: " + e.lookup_error;
}
std::string display(const E::Config& e) { return "Ошибка конфигурации: " + e.text; }

}  // namespace

// Each alternative needs its own overload of display above; the visit does not compile if one is
// absent.
std::string display_text(const GoogleAuthError& error) {
  return std::visit([](const auto& alternative) { return display(alternative); }, error.value);
}

}  // namespace quillon::market
