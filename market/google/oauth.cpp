/*
 * Obtains a Google token set by trying the store, then the refresh grant, then the browser
 * sign-in. The two routes that ask Google stamp the answer with the current time and save it
 * before returning, so a later call can start from the store. The sign-in ties its steps together
 * with a state value, compared when the redirect arrives, and a PKCE pair: the challenge goes out
 * in the consent address and the verifier follows with the code. Failures of each step are
 * returned as alternatives of GoogleAuthError.
 */
#include "market/google/oauth.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "core/console.h"
#include "core/time/clock.h"
#include "market/google/oauth_client.h"

namespace quillon::market {
namespace {

using E = GoogleAuthError;

// A token counts as expired five minutes early, so that one handed to a caller still has time left
// for the requests made with it.
constexpr std::int64_t expiry_margin_seconds = 300;

// The same clock stamps created_at and later judges the expiry, so the two times stay comparable
// when the active clock is a replaced one.
std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(time::active_clock().now().utc.time_since_epoch()).count();
}

// A variable set to nothing is reported as missing, just like an unset one.
std::expected<std::string, E> required_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::unexpected(E::MissingEnvVar{name});
  return std::string{value};
}

// The client with its credentials and addresses, and the port its redirect comes to.
struct ClientSetup {
  OAuthClient client;
  std::uint16_t redirect_port;
};

// The credentials are looked up before the addresses, so a missing variable is reported ahead of a
// bad address override. The refresh passes false: its grant sends no redirect address, and the
// field stays empty.
std::expected<ClientSetup, E> client_setup(bool with_redirect) {
  auto id = required_variable(google_client_id_variable);
  if (!id) return std::unexpected(id.error());
  auto secret = required_variable(google_client_secret_variable);
  if (!secret) return std::unexpected(secret.error());
  auto hosts = google_hosts();
  if (!hosts) return std::unexpected(E::Config{hosts.error()});
  return ClientSetup{OAuthClient{.client_id = std::move(*id),
                                 .client_secret = std::move(*secret),
                                 .auth_url = hosts->auth_url,
                                 .token_url = hosts->token_url,
                                 .redirect_uri = with_redirect ? redirect_uri(hosts->redirect_port) : std::string{}},
                     hosts->redirect_port};
}

std::expected<std::shared_ptr<CurlTransport>, E> token_transport() {
  auto transport = CurlTransport::create({.user_agent = "Quillon/1.0", .timeout = std::chrono::seconds{30}});
  if (!transport) return std::unexpected(E::Http{transport.error()});
  return std::move(*transport);
}

// The answer gives a lifetime in seconds but no starting point, so the moment of receipt is
// recorded here; still_valid needs both.
TokenInfo token_of(TokenAnswer answer) {
  return TokenInfo{.access_token = std::move(answer.access_token),
                   .refresh_token = std::move(answer.refresh_token),
                   .expires_in = answer.expires_in,
                   .token_type = std::move(answer.token_type),
                   .created_at = unix_now()};
}

// A token whose lifetime or creation time is unknown is treated as expired. With created_at 1000
// and expires_in 3600 it is valid up to 4299, and from 4300 (1000 + 3600 - 300) a refresh is due.
bool still_valid(const TokenInfo& token) {
  if (!token.expires_in || !token.created_at) return false;
  // A negative stored time is taken as 0, the start of the Unix epoch.
  const std::int64_t created = std::max<std::int64_t>(*token.created_at, 0);
  return unix_now() < created + static_cast<std::int64_t>(*token.expires_in) - expiry_margin_seconds;
}

// The `code` of the redirect's request line, when its `state` is the one sent.
std::expected<std::string, E> code_of_request(const std::string& line, const std::string& state) {
  // From "GET /?code=abc&state=xyz HTTP/1.1" the second word is the target. The URL parser wants
  // an absolute address, so a host is put in front; it serves the parsing alone and nothing
  // connects to it.
  std::istringstream words{line};
  std::string method;
  std::string target;
  if (!(words >> method >> target)) return std::unexpected(E::InvalidAuthResponse{});
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url{curl_url(), &curl_url_cleanup};
  const std::string absolute = "http://localhost" + (target.starts_with('/') ? target : "/" + target);
  if (!url) return std::unexpected(E::UrlParse{"out of memory"});
  if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, absolute.c_str(), 0); code != CURLUE_OK) {
    return std::unexpected(E::UrlParse{curl_url_strerror(code)});
  }
  char* query = nullptr;
  std::string query_text;
  // The query is fetched still escaped and decoded after the split into pairs, so an escaped "&"
  // inside a value does not cut it. A target without a query leaves the text empty and ends below
  // as a missing code. The string belongs to libcurl and must be released with curl_free.
  if (curl_url_get(url.get(), CURLUPART_QUERY, &query, 0) == CURLUE_OK) {
    query_text = query;
    curl_free(query);
  }
  const auto pairs = form_decode(query_text);
  auto code = form_value(pairs, "code");
  if (!code) return std::unexpected(E::InvalidAuthResponse{});
  // A missing state compares unequal as well. The check ties the redirect to the consent page
  // opened by this sign-in; without it a code from another sign-in would be accepted.
  if (form_value(pairs, "state") != state) return std::unexpected(E::InvalidAuthResponse{});
  return std::move(*code);
}

}  // namespace

std::expected<TokenInfo, GoogleAuthError> get_valid_google_token(const GoogleSignIn& sign_in) {
  // A failed load, whatever its cause, leads straight to the full sign-in: there is nothing to
  // refresh.
  if (auto stored = load_google_token(sign_in.files)) {
    if (still_valid(*stored)) {
      console::out_line("✅ Google токен действителен (из кэша)");
      return std::move(*stored);
    }
    console::out_line("⏳ Google токен истёк, обновляю через refresh_token...");
    auto refreshed = refresh_google_token(sign_in);
    // A failed refresh is printed and not returned, so the caller sees the outcome of the sign-in
    // that follows.
    if (refreshed) return refreshed;
    console::out_line("⚠️  Refresh не удался: " + display_text(refreshed.error()) + ". Переход к полной авторизации...");
  }
  console::out_line("🔑 Запуск полной OAuth авторизации Google...");
  return authorize_google_interactive(sign_in);
}

std::expected<TokenInfo, GoogleAuthError> refresh_google_token(const GoogleSignIn& sign_in) {
  // The store is read again here because this function can be called on its own, without
  // get_valid_google_token.
  auto stored = load_google_token(sign_in.files);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!stored->refresh_token) {
    return std::unexpected(E::Config{"refresh_token отсутствует в token.json. Требуется полная авторизация."});
  }
  auto setup = client_setup(false);
  if (!setup) return std::unexpected(std::move(setup.error()));
  auto transport = token_transport();
  if (!transport) return std::unexpected(std::move(transport.error()));
  auto answer = refresh_grant(**transport, setup->client, *stored->refresh_token);
  if (!answer) return std::unexpected(E::OAuth{"Ошибка обновления токена: " + answer.error()});
  TokenInfo token = token_of(std::move(*answer));
  // Must come before the save: the file is written from this token, and without the old refresh
  // token in it the next expiry would force a full sign-in.
  if (!token.refresh_token) token.refresh_token = stored->refresh_token;
  // A token that cannot be stored is reported as a failure even though Google has issued it.
  if (auto saved = save_google_token(token, sign_in.files); !saved) return std::unexpected(std::move(saved.error()));
  console::out_line("🔄 Google токен успешно обновлён через refresh_token");
  return token;
}

std::expected<TokenInfo, GoogleAuthError> authorize_google_interactive(const GoogleSignIn& sign_in) {
  // Missing credentials or a bad address end the sign-in here, before a browser is opened or a
  // port taken.
  auto setup = client_setup(true);
  if (!setup) return std::unexpected(std::move(setup.error()));
  const PkcePair pkce = make_pkce_pair();
  const std::string state = random_url_token(16);
  // The address carries the challenge alone; the verifier stays in this process until the
  // exchange.
  const std::string url = consent_url(setup->client, state, pkce.challenge);
  if (auto opened = sign_in.open_url(url); !opened) return std::unexpected(E::TokenIo{opened.error()});
  console::out_line("Откройте следующую ссылку в браузере, чтобы пройти авторизацию в Google:");
  console::out_line("");
  console::out_line(url);
  console::out_line("");
  auto listener = RedirectListener::bind(setup->redirect_port);
  if (!listener) return std::unexpected(std::move(listener.error()));
  console::out_line(
      "Ожидание авторизации... После подтверждения доступа в браузере вы будете автоматически перенаправлены.");
  // Blocks until a request arrives or the wait given by the caller ends with an error.
  auto connection = listener->wait_for_request(sign_in.wait);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto code = code_of_request(connection->request_line(), state);
  if (!code) return std::unexpected(std::move(code.error()));
  // The browser gets its page after the code and state are accepted but before the exchange, so
  // the page does not reflect whether the token request succeeds.
  if (auto answered = connection->answer_page(); !answered) return std::unexpected(std::move(answered.error()));
  auto transport = token_transport();
  if (!transport) return std::unexpected(std::move(transport.error()));
  // The client is the one that built the consent address, so the redirect address sent with the
  // code is identical to the one sent there, as OAuth requires.
  auto answer = exchange_code(**transport, setup->client, *code, pkce.verifier);
  if (!answer) return std::unexpected(E::OAuth{answer.error()});
  TokenInfo token = token_of(std::move(*answer));
  if (auto saved = save_google_token(token, sign_in.files); !saved) return std::unexpected(std::move(saved.error()));
  return token;
}

}  // namespace quillon::market
