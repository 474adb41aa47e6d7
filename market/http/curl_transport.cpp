/*
 * Sends HTTP requests through pooled libcurl easy handles and turns each result into an answer or
 * a failure. A call to perform checks and lays out the headers, borrows a handle, sets its options
 * and blocks until the transfer ends. Meanwhile libcurl hands the incoming data to receive_header
 * and receive_body, which fill an Exchange on perform's stack. Concurrent calls share the idle
 * handles under a mutex that is not held during a transfer.
 */
#include "market/http/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include <fmt/format.h>

namespace quillon::market {
namespace {

// The result is kept beside the flag because the initialisation runs once per process: if it
// fails, every later create reports the same failure instead of trying again.
std::once_flag global_init_once;
CURLcode global_init_result = CURLE_OK;

using SlistPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// RFC 9110 token characters.
bool is_token_char(unsigned char c) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return std::isalnum(c) != 0 || extra.find(static_cast<char>(c)) != std::string_view::npos;
}

// A linear search, because the map orders its keys by exact letters: a lookup of "Content-Type"
// would miss the caller's "content-type".
bool has_name(const HeaderMap& headers, std::string_view name) {
  return std::ranges::any_of(headers, [name](const auto& entry) { return same_header_name(entry.first, name); });
}

// The name is checked first, so the second message can quote it knowing that it holds token
// characters only.
std::expected<void, std::string> check_header(const std::string& name, const std::string& value) {
  if (name.empty() || !std::ranges::all_of(name, [](unsigned char c) { return is_token_char(c); })) {
    return std::unexpected(std::string{"invalid HTTP header name"});
  }
  // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  if (value.find_first_of(std::string_view{"\r\n\0", 3}) != std::string::npos) {
    return std::unexpected(fmt::format("invalid HTTP header value for {}", name));
  }
  return {};
}

// The header lines for libcurl. An empty value is written "Name;", libcurl's form for sending a header
// without a value. libcurl's own additions that the caller did not ask for are switched off: the
// form content type of a POST and "Expect: 100-continue".
std::expected<SlistPtr, std::string> header_list(const HttpRequest& request) {
  SlistPtr list{nullptr, &curl_slist_free_all};
  const auto append = [&list](const std::string& line) {
    curl_slist* extended = curl_slist_append(list.get(), line.c_str());
    if (extended == nullptr) return false;
    // curl_slist_append returns the head of the same list once there is one, so ownership is
    // released before the reset; a plain reset would free the list just extended. When the append
    // fails, the list is still owned here and is freed as usual.
    list.release();
    list.reset(extended);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    if (auto checked = check_header(name, value); !checked) return std::unexpected(checked.error());
    if (!append(value.empty() ? name + ";" : name + ": " + value)) return std::unexpected(std::string{"out of memory"});
  }
  if (!has_name(request.headers, "Content-Type") && !append("Content-Type:")) {
    return std::unexpected(std::string{"out of memory"});
  }
  if (!has_name(request.headers, "Expect") && !append("Expect:")) return std::unexpected(std::string{"out of memory"});
  return list;
}

// The most a declared Content-Length makes the body reserve ahead: a hint, not a promise.
constexpr curl_off_t largest_reserved_body = curl_off_t{1} << 30;

struct Exchange {
  CURL* curl = nullptr;
  HttpResponse response;
};

// A large answer grows into one allocation of its declared length instead of doubling, which
// would hold the old and the new buffer at once.
void reserve_declared_length(Exchange& exchange) {
  // Stays -1 when the server declared no length, and then nothing is reserved. A declared 5 GiB
  // reserves 1 GiB, and the body grows from there as data arrives.
  curl_off_t declared = -1;
  if (curl_easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK) return;
  if (declared > 0) exchange.response.body.reserve(static_cast<std::size_t>(std::min(declared, largest_reserved_body)));
}

size_t receive_body(char* data, size_t size, size_t count, void* context) {
  auto& exchange = *static_cast<Exchange*>(context);
  // An empty body marks the first chunk; by then the headers have been read and the declared
  // length is known.
  if (exchange.response.body.empty()) reserve_declared_length(exchange);
  exchange.response.body.append(data, size * count);
  // libcurl takes any other count as a write error and ends the transfer.
  return size * count;
}

// Keeps the header lines of the last answer: a new status line (after an interim 1xx answer) starts
// the list again.
size_t receive_header(char* data, size_t size, size_t count, void* exchange) {
  auto& headers = static_cast<Exchange*>(exchange)->response.headers;
  std::string_view line{data, size * count};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // "Content-Type: text/html" becomes the pair "Content-Type" and "text/html". The blank line
    // that closes the headers has no colon and is dropped; a repeated name gets an entry each
    // time.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    headers.emplace_back(std::string{line.substr(0, colon)}, std::string{value});
  }
  return size * count;
}

// The buffer's detail is added only when it says more than the code's general text; libcurl may
// leave it empty.
std::string error_text(CURLcode code, const char* detail) {
  const std::string_view summary = curl_easy_strerror(code);
  if (detail[0] == '\0' || summary == detail) return std::string{summary};
  return fmt::format("{}: {}", summary, detail);
}

}  // namespace

CurlTransport::CurlTransport(Settings settings) : settings_(std::move(settings)) {}

std::expected<std::shared_ptr<CurlTransport>, std::string> CurlTransport::create(Settings settings) {
  std::call_once(global_init_once, [] { global_init_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_init_result != CURLE_OK) return std::unexpected(std::string{curl_easy_strerror(global_init_result)});
  std::shared_ptr<CurlTransport> transport{new CurlTransport(std::move(settings))};
  // A first handle proves that libcurl can make one.
  void* handle = curl_easy_init();
  if (handle == nullptr) return std::unexpected(std::string{"libcurl could not create a handle"});
  // The trial handle goes into the pool, so the first request uses it.
  transport->give_back(handle);
  return transport;
}

// Frees only the handles lying in the pool, so no perform may still be running: its handle would
// be missing here.
CurlTransport::~CurlTransport() {
  for (void* handle : idle_handles_) curl_easy_cleanup(static_cast<CURL*>(handle));
}

// Takes the handle returned last, or makes a new one when none is idle, so the pool never holds
// more handles than were once in use together. The result is null when libcurl cannot make one.
void* CurlTransport::take_handle() {
  {
    const std::lock_guard lock{pool_mutex_};
    if (!idle_handles_.empty()) {
      void* handle = idle_handles_.back();
      idle_handles_.pop_back();
      return handle;
    }
  }
  return curl_easy_init();
}

void CurlTransport::give_back(void* handle) {
  const std::lock_guard lock{pool_mutex_};
  idle_handles_.push_back(handle);
}

std::expected<HttpResponse, TransportFailure> CurlTransport::perform(const HttpRequest& request) {
  auto headers = header_list(request);
  if (!headers) return std::unexpected(TransportFailure{headers.error(), true});
  CURL* curl = static_cast<CURL*>(take_handle());
  if (curl == nullptr) return std::unexpected(TransportFailure{"libcurl could not create a handle", true});
  // Options start from the defaults for every request; the handle keeps its open connections.
  curl_easy_reset(curl);

  Exchange exchange{.curl = curl};
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which is unsafe when several threads run
  // transfers.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeout.count() * 1000));
  // Every encoding libcurl can decode; the body is handed on decoded.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  // libcurl keeps only the pointer to this list, so `headers` has to live until the transfer is
  // over.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &receive_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  if (request.method == HttpMethod::post) curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // A POST or PUT without a body still sets an empty one with length 0; otherwise libcurl would
  // ask its read callback for the data.
  if (request.body || request.method != HttpMethod::get) {
    static const std::string no_body;
    const std::string& body = request.body ? *request.body : no_body;
    // With the size given, the body may contain NUL bytes. The bytes themselves are not copied,
    // which is why the empty body is static and the other is the request's own.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  }
  // Setting the post fields turns the transfer into a POST, so a GET with a body and a PUT have
  // their method word put back here.
  if ((request.method == HttpMethod::get && request.body) || request.method == HttpMethod::put) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, std::string{method_name(request.method)}.c_str());
  }

  const CURLcode code = curl_easy_perform(curl);
  // Remains 0 when no status line arrived, which is what separates a failure from a broken-off
  // answer below.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The list and the error buffer belong to this call, so the handle lets go of them before
  // another thread can take it from the pool.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  give_back(curl);

  if (code != CURLE_OK && status == 0) {
    // Only failures before a connection existed count as not sent. A timeout does not, since the
    // server may already have the request.
    const bool not_sent =
        code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT;
    return std::unexpected(TransportFailure{error_text(code, detail), not_sent});
  }
  exchange.response.status = static_cast<std::uint16_t>(status);
  // A transfer that times out halfway through a 200 answer is returned with status 200, the
  // partial body and this error.
  if (code != CURLE_OK) exchange.response.body_error = error_text(code, detail);
  return std::move(exchange.response);
}

}  // namespace quillon::market
