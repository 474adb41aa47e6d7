// The Google sign-in against the fake: PKCE, the consent URL, the redirect listener, the code
// exchange, its failures, and the choice between the stored token, a refresh and a new sign-in.

#include <regex>

#include "core/time/fake_clock.h"
#include "market/google/google_hosts.h"
#include "market/google/oauth_client.h"
#include "market/google/redirect_listener.h"
#include "tests/market/google/google_test_support.h"

namespace quillon::market::testing {
namespace {

// The second the frozen clock starts at, so created_at can be compared exactly and the age of a
// token counted from it.
constexpr std::int64_t signed_in_at = 1765000000;

TEST(Pkce, ChallengeOfTheStandardsExampleAndFreshVerifiers) {
  // A fixed pair pins the transformation itself; the generated pairs below are then checked
  // against the same function.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const PkcePair first = make_pkce_pair();
  // 43 characters is the shortest verifier PKCE allows, and also the length of 32 bytes in
  // unpadded base64url.
  EXPECT_TRUE(std::regex_match(first.verifier, std::regex{"[A-Za-z0-9_-]{43}"})) << first.verifier;
  EXPECT_EQ(first.challenge, pkce_challenge(first.verifier));
  EXPECT_NE(make_pkce_pair().verifier, first.verifier);
}

TEST(ConsentUrl, GooglesAddressesAndTheSevenParametersInOrder) {
  // With the variable taken away, google_hosts() gives the real addresses, whatever the
  // environment of the test run holds.
  const quillon::testing::ScopedEnv no_override{google_base_url_variable, nullptr};
  const GoogleHosts hosts = google_hosts().value();
  const OAuthClient client{"id.apps.googleusercontent.com", "secret", hosts.auth_url, hosts.token_url,
                           redirect_uri(hosts.redirect_port)};
  // Comparing the whole string fixes the order of the parameters and their encoding: ':' and '/'
  // are percent-encoded, and the space between the two scopes becomes '+'.
  EXPECT_EQ(consent_url(client, "st", "ch"),
            "https://accounts.google.com/o/oauth2/v2/auth?response_type=code&client_id=id.apps.googleusercontent.com"
            "&state=st&code_challenge=ch&code_challenge_method=S256&redirect_uri=http%3A%2F%2F127.0.0.1%3A8080"
            "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fspreadsheets+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.readonly");
}

class SignIn : public GoogleTest {
 protected:
  FrozenWallClock clock_{signed_in_at};
  // Declared after clock_, so it is destroyed first and the installed clock outlives its use.
  time::ScopedClock scoped_{clock_};

  std::size_t token_requests() const {
    std::size_t count = 0;
    // Each comparison adds 0 or 1. Code exchanges and refreshes share this path, so both are
    // counted. The cast is there because fake() is not const.
    for (const auto& request : const_cast<SignIn*>(this)->fake().requests()) count += request.path == "/oauth2/token";
    return count;
  }
};

TEST_F(SignIn, RedirectGetsThePageAndTheCodeIsExchangedWithTheVerifier) {
  // The slash and the plus test the decoding: the browser sends them as %2F and %2B, and the
  // exchange must carry them decoded exactly once, since a second pass would turn '+' into a
  // space.
  fake().set_next_code("4/0Ab+x");
  FakeBrowser browser{redirect_port(), [](const std::string&, const std::string& state) {
                        return "GET /?code=4%2F0Ab%2Bx&state=" + state + "&scope=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
                      }};
  const auto token = authorize_google_interactive(sign_in(browser));
  ASSERT_TRUE(token) << display_text(token.error());
  EXPECT_EQ(token->token_type, "Bearer");
  EXPECT_EQ(token->expires_in, 3599u);
  EXPECT_EQ(token->created_at, signed_in_at);
  EXPECT_TRUE(token->refresh_token);
  // The sign-in has stored the token itself; the test never saves it.
  EXPECT_EQ(load_google_token(files()), *token);

  const std::string reply = browser.reply();
  // rfind from position 0 can match only at the start, so this checks a prefix. The same form is
  // used for the URL below.
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\ncontent-type: text/html; charset=UTF-8\r\n\r\n", 0), 0u);
  EXPECT_NE(reply.find("Авторизация Google завершена!"), std::string::npos);
  EXPECT_NE(reply.find("Вы можете закрыть данное окно."), std::string::npos);

  const std::string url = browser.opened_urls().at(0);
  const auto consent = form_decode(url.substr(url.find('?') + 1));
  const auto exchanges = fake().code_exchanges();
  // The exchange holds the code, the verifier and the redirect URI, in that order; the assertion
  // protects the indexing.
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(exchanges[0][0], "4/0Ab+x");
  // The verifier appears only in the exchange and its challenge only in the URL, so this proves
  // that both come from one pair.
  EXPECT_EQ(pkce_challenge(exchanges[0][1]), form_value(consent, "code_challenge"));
  // OAuth requires the same redirect URI in the exchange as in the consent request; the URL is
  // checked for the same port further down.
  EXPECT_EQ(exchanges[0][2], "http://127.0.0.1:" + std::to_string(redirect_port()));

  const auto lines = out_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Откройте следующую ссылку в браузере, чтобы пройти авторизацию в Google:");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], url);
  EXPECT_EQ(url.rfind(fake().base_url() + "/accounts/o/oauth2/v2/auth?response_type=code&client_id=", 0), 0u);
  EXPECT_NE(url.find("&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + std::to_string(redirect_port()) + "&scope="),
            std::string::npos);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Ожидание авторизации... После подтверждения доступа в браузере вы будете автоматически перенаправлены.");
  // Neither the access token nor the verifier may reach the console. The URL is printed, but it
  // carries only the challenge.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(token->access_token), std::string::npos);
    EXPECT_EQ(line.find(exchanges[0][1]), std::string::npos);
  }
}

TEST_F(SignIn, RedirectsWithoutTheCodeOrTheStateGetNoPageAndNoExchange) {
  // In turn: a foreign state, no state, a refusal with the right state but no code, and a request
  // line without a target. They share one error text, so the user is told the same for each.
  const FakeBrowser::Line lines[] = {
      [](const std::string&, const std::string&) { return std::string{"GET /?code=c&state=wrong HTTP/1.1\r\n"}; },
      [](const std::string&, const std::string&) { return std::string{"GET /?code=c HTTP/1.1\r\n"}; },
      [](const std::string&, const std::string& state) { return "GET /?error=access_denied&state=" + state + " HTTP/1.1\r\n"; },
      [](const std::string&, const std::string&) { return std::string{"GET\r\n"}; },
  };
  // Each round binds the same port, so a sign-in that fails must also release its listener for the
  // next one.
  for (const auto& line : lines) {
    FakeBrowser browser{redirect_port(), line};
    const auto token = authorize_google_interactive(sign_in(browser));
    ASSERT_FALSE(token);
    EXPECT_EQ(display_text(token.error()), "Сервер авторизации вернул некорректный ответ");
    // The connection is closed without a byte of answer. reply() also waits for the visit to end
    // before the next round starts.
    EXPECT_EQ(browser.reply(), "");
  }
  // Counted over all four rounds: a code that came with a wrong state or none must never be sent
  // to the token endpoint.
  EXPECT_EQ(token_requests(), 0u);
  EXPECT_FALSE(std::filesystem::exists(files().encrypted));
}

TEST_F(SignIn, ATakenPortFailsAfterTheUrlWasPrinted) {
  // Held until the end of the test, so the sign-in cannot bind the port named in its environment
  // variable.
  auto taken = RedirectListener::bind(static_cast<std::uint16_t>(redirect_port()));
  ASSERT_TRUE(taken);
  GoogleSignIn setup{.files = files(), .open_url = [](const std::string&) -> std::expected<void, std::string> { return {}; },
                     .wait = {}};
  const auto token = authorize_google_interactive(setup);
  ASSERT_FALSE(token);
  EXPECT_EQ(display_text(token.error()), "Не удалось запустить локальный сервер для приёма redirect");
  // The prompt, a blank line, the URL and another blank line. The fifth line of a successful
  // sign-in, about waiting, is missing because the bind fails before it.
  EXPECT_EQ(out_lines().size(), 4u);
}

TEST_F(SignIn, AFailingOpenerPrintsNoUrl) {
  GoogleSignIn setup{.files = files(),
                     .open_url = [](const std::string&) -> std::expected<void, std::string> {
                       // The opener runs before anything is printed, so its error leaves the
                       // console empty; its text is passed on behind the message for input and
                       // output errors.
                       return std::unexpected(std::string{"xdg-open: not found"});
                     },
                     .wait = {}};
  const auto token = authorize_google_interactive(setup);
  ASSERT_FALSE(token);
  EXPECT_EQ(display_text(token.error()), "Ошибка ввода-вывода при сохранении токенов: xdg-open: not found");
  EXPECT_TRUE(out_lines().empty());
}

TEST_F(SignIn, NoRedirectWithinTheTimeLimit) {
  // Replaces the fixture's clock, whose pauses really wait, for this test only. The opener does
  // nothing, so no connection arrives and only the time limit can end the sign-in.
  time::FakeClock stopped{time::UtcInstant{}};
  const time::ScopedClock scoped{stopped};
  GoogleSignIn setup{.files = files(), .open_url = [](const std::string&) -> std::expected<void, std::string> { return {}; },
                     .wait = {}};
  const auto token = authorize_google_interactive(setup);
  ASSERT_FALSE(token);
  EXPECT_EQ(display_text(token.error()),
            "Ошибка при чтении запроса из redirect: Ошибка чтения запроса: Connection timed out");
}

TEST_F(SignIn, ASilentConnectionDoesNotStopTheRedirectAfterIt) {
  FakeBrowser browser{redirect_port(), FakeBrowser::follow, /*silent_connection_first=*/true};
  // The silent connection stays open until the browser has its reply, so a listener that waited
  // for it to close would never reach the real redirect. The second limit is cut from the
  // fixture's 2 s to 100 ms.
  const auto token = authorize_google_interactive(sign_in(browser, {5s, 100ms}));
  ASSERT_TRUE(token) << display_text(token.error());
  EXPECT_NE(browser.reply().find("Авторизация Google завершена!"), std::string::npos);
}

TEST_F(SignIn, TheTokenEndpointsRefusalIsAnOAuthError) {
  fake().fail_next_grant();
  FakeBrowser browser{redirect_port(), FakeBrowser::follow};
  const auto token = authorize_google_interactive(sign_in(browser));
  ASSERT_FALSE(token);
  // Only the prefix is fixed; the rest depends on the refusal the fake sends.
  EXPECT_EQ(display_text(token.error()).rfind("Ошибка OAuth2: ", 0), 0u) << display_text(token.error());
}

TEST_F(SignIn, MissingClientCredentialsFailBeforeAnything) {
  // Takes away the value the fixture has set, leaving the other variables in place.
  const quillon::testing::ScopedEnv no_id{google_client_id_variable, nullptr};
  FakeBrowser browser{redirect_port(), FakeBrowser::follow};
  const auto token = authorize_google_interactive(sign_in(browser));
  EXPECT_EQ(display_text(token.error()), "Отсутствует обязательная переменная окружения: QUILLON_GOOGLE_CLIENT_ID");
  // The opener was never called, so the credentials are checked before the browser is involved.
  EXPECT_TRUE(browser.opened_urls().empty());
}

class ChoosingTheToken : public SignIn {
 protected:
  // A signed-in token set as the fake issued it, then stored with other timing.
  TokenInfo signed_in() {
    // A complete sign-in, which prints lines, makes requests and stores a token. Tests therefore
    // take their counts after calling this and compare only what is added later.
    FakeBrowser browser{redirect_port(), FakeBrowser::follow};
    return authorize_google_interactive(sign_in(browser)).value();
  }
  std::vector<std::string> lines_after(std::size_t skipped) const {
    // Drops the lines printed before the step under test; skipped must not exceed the number of
    // lines so far.
    const auto lines = out_lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(skipped), lines.end()};
  }
};

TEST_F(ChoosingTheToken, ValidStoredTokenComesFromTheStoreWithoutARequest) {
  TokenInfo token = signed_in();
  // The clock has not moved since the sign-in, so all 600 seconds remain, enough for the token to
  // be used as it is.
  token.expires_in = 600;
  ASSERT_TRUE(save_google_token(token, files()));
  const std::size_t requests = fake().requests().size();
  const std::size_t printed = out_lines().size();
  // Needed only to fill in the sign-in settings; the unchanged request count below shows that it
  // visits nothing.
  FakeBrowser unused{redirect_port(), FakeBrowser::follow};
  EXPECT_EQ(get_valid_google_token(sign_in(unused)), token);
  EXPECT_EQ(lines_after(printed), std::vector<std::string>{"✅ Google токен действителен (из кэша)"});
  EXPECT_EQ(fake().requests().size(), requests);
}

TEST_F(ChoosingTheToken, ExpiringOrUntimedTokensAreRefreshedKeepingTheRefreshToken) {
  const TokenInfo original = signed_in();
  const struct {
    std::optional<std::uint64_t> expires_in;
    std::optional<std::int64_t> created_at;
    // The clock is shared by the cases and is never set back. The first token has 600 - 301 = 299
    // seconds left and is refreshed though it has not expired. The second is judged at that same
    // later second, 300 - 301 = -1. The third has no creation time, so its remaining life cannot
    // be worked out and it is refreshed as well.
    std::chrono::seconds later;
  } cases[] = {{600, signed_in_at, 301s}, {300, signed_in_at, 0s}, {600, std::nullopt, 0s}};
  for (const auto& c : cases) {
    // Each case starts from the first sign-in's token, not from the one refreshed in the case
    // before.
    TokenInfo stored = original;
    stored.expires_in = c.expires_in;
    stored.created_at = c.created_at;
    ASSERT_TRUE(save_google_token(stored, files()));
    clock_.advance(c.later);
    const std::size_t printed = out_lines().size();
    const std::size_t before = token_requests();
    FakeBrowser unused{redirect_port(), FakeBrowser::follow};
    const auto refreshed = get_valid_google_token(sign_in(unused));
    ASSERT_TRUE(refreshed) << display_text(refreshed.error());
    EXPECT_NE(refreshed->access_token, original.access_token);
    // Losing the refresh token here would force a full sign-in at the next expiry.
    EXPECT_EQ(refreshed->refresh_token, original.refresh_token);
    EXPECT_EQ(load_google_token(files()), *refreshed);
    // Exactly one more request: the refresh itself, with no code exchange after it.
    EXPECT_EQ(token_requests(), before + 1);
    EXPECT_EQ(lines_after(printed), (std::vector<std::string>{"⏳ Google токен истёк, обновляю через refresh_token...",
                                                              "🔄 Google токен успешно обновлён через refresh_token"}));
  }
}

TEST_F(ChoosingTheToken, WithoutARefreshTokenTheFullSignInStartsAfterTheWarning) {
  TokenInfo stored = signed_in();
  // Two fields are removed for two reasons: without created_at the stored token is not accepted as
  // valid, and without refresh_token the refresh that follows must fail.
  stored.refresh_token.reset();
  stored.created_at.reset();
  ASSERT_TRUE(save_google_token(stored, files()));
  const std::size_t printed = out_lines().size();
  FakeBrowser browser{redirect_port(), FakeBrowser::follow};
  ASSERT_TRUE(get_valid_google_token(sign_in(browser)));
  const auto lines = lines_after(printed);
  // At least three, because the sign-in goes on to print its own prompt and URL; the check
  // protects the indexes below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "⚠️  Refresh не удался: Ошибка конфигурации: refresh_token отсутствует в token.json. Требуется полная "
            "авторизация.. Переход к полной авторизации...");
  EXPECT_EQ(lines[2], "🔑 Запуск полной OAuth авторизации Google...");
}

TEST_F(ChoosingTheToken, NoStoredTokenStartsTheSignInFirst) {
  FakeBrowser browser{redirect_port(), FakeBrowser::follow};
  ASSERT_TRUE(get_valid_google_token(sign_in(browser)));
  // The temporary folder holds no token yet, so this is the very first line: no refresh is
  // announced and no warning given.
  EXPECT_EQ(out_lines().at(0), "🔑 Запуск полной OAuth авторизации Google...");
}

}  // namespace
}  // namespace quillon::market::testing
