/*
 * Turns operations on a spreadsheet into single HTTPS requests and their JSON answers into plain
 * titles and rows. Each operation builds its URL from the client's root and passes through `call`,
 * which adds the bearer token and reduces transport failures, broken bodies and statuses outside
 * 2xx to one error text. Reading operations then parse the body and walk it with null-tolerant
 * lookups, so absent fields give empty results, while writing operations discard the answer body.
 * The client is not changed by a call, and its transport is shared by its copies.
 */
#include "market/google/sheets_client.h"

#include <cctype>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/json.h"
#include "core/json/writer.h"
#include "core/text/truncate.h"
#include "core/text/utf8.h"
#include "market/errors/answer_message.h"
#include "market/google/google_hosts.h"

namespace quillon::market {
namespace {

// Percent-encodes each byte outside the unreserved set, so a slash in an id cannot start a new
// path segment. "Tab 1!A:ZZ" becomes "Tab%201%21A%3AZZ", and a Cyrillic "Л" becomes its two UTF-8
// bytes, "%D0%9B".
std::string path_segment(std::string_view text) {
  std::string out;
  // Unsigned, because isalnum is undefined for the negative values a plain char can give for
  // non-ASCII bytes.
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::string spreadsheet_url(const SheetsClient& client, std::string_view spreadsheet_id) {
  // Relies on `root` ending with a slash. Callers append suffixes such as ":batchUpdate" to the
  // result, since encoding them would turn the colon into "%3A".
  return client.root + "v4/spreadsheets/" + path_segment(spreadsheet_id);
}

std::string values_url(const SheetsClient& client, std::string_view spreadsheet_id, std::string_view range) {
  return spreadsheet_url(client, spreadsheet_id) + "/values/" + path_segment(range);
}

// The answer body of a 2xx answer, or the client's error text.
std::expected<std::string, std::string> call(const SheetsClient& client, HttpMethod method, std::string url,
                                             std::optional<std::string> body) {
  // An absent body differs from an empty JSON object: only a request that carries a body gets the
  // Content-Type header.
  HttpRequest request{.method = method,
                      .url = std::move(url),
                      .headers = {{"Authorization", "Bearer " + client.access_token}},
                      .body = std::move(body)};
  if (request.body) request.headers.emplace("Content-Type", "application/json");
  auto response = client.transport->perform(request);
  if (!response) return std::unexpected("request failed: " + response.error().text);
  // Looked at before the status, so an answer whose body broke off is reported as a failed request
  // even when its status was 200 or 404.
  if (response->body_error) return std::unexpected("request failed: " + *response->body_error);
  if (response->status < 200 || response->status > 299) {
    // The service's own message, never its JSON; the body goes to the console for support.
    const std::string body = text::decode_lossy(response->body);
    console::err_line(fmt::format("[Sheets] HTTP {}: {}", response->status, text::truncate_chars(body, 2000)));
    return std::unexpected(http_failure_text(static_cast<std::uint16_t>(response->status), body));
  }
  return std::move(response->body);
}

std::expected<json::Value, std::string> read_answer(const std::string& body) {
  auto value = json::read<json::Value>(text::decode_lossy(body), json::Use::answer_text);
  if (!value) return std::unexpected("the answer does not read: " + value.error().text());
  return std::move(*value);
}

// Null both when `value` is not an object and when the key is absent. The pointer leads into
// `value`, which must outlive it; a key holding JSON null still gives a non-null pointer, so
// callers check the type as well.
const json::Value* member(const json::Value& value, std::string_view key) {
  const auto* object = value.get_if<json::Value::Object>();
  if (object == nullptr) return nullptr;
  const auto found = object->find(std::string{key});
  return found == object->end() ? nullptr : &found->second;
}

// A body that cannot be serialised fails here, before anything is sent. On success the service's
// answer is dropped without being parsed.
std::expected<void, std::string> post_json(const SheetsClient& client, std::string url, const json::Value& body) {
  auto written = json::write(body);
  if (!written) return std::unexpected(written.error().message);
  auto answer = call(client, HttpMethod::post, std::move(url), std::move(*written));
  if (!answer) return std::unexpected(answer.error());
  return {};
}

}  // namespace

std::expected<SheetsClient, GoogleAuthError> create_sheets_hub(std::string access_token) {
  // The timeout of 60 seconds is set once here, on the transport that all copies of the client
  // share.
  auto transport = CurlTransport::create({.user_agent = "Quillon/1.0", .timeout = std::chrono::seconds{60}});
  if (!transport) {
    return std::unexpected(GoogleAuthError::TokenIo{"building the HTTP client failed: " + transport.error()});
  }
  auto hosts = google_hosts();
  if (!hosts) return std::unexpected(GoogleAuthError::TokenIo{"building the HTTP client failed: " + hosts.error()});
  return SheetsClient{.transport = std::move(*transport), .root = hosts->sheets_root, .access_token = std::move(access_token)};
}

std::expected<std::vector<std::string>, std::string> get_sheet_titles(const SheetsClient& client,
                                                                       std::string_view spreadsheet_id) {
  auto body = call(client, HttpMethod::get, spreadsheet_url(client, spreadsheet_id), std::nullopt);
  if (!body) return std::unexpected(body.error());
  auto answer = read_answer(*body);
  if (!answer) return std::unexpected(answer.error());
  std::vector<std::string> titles;
  const json::Value* sheets = member(*answer, "sheets");
  const auto* list = sheets == nullptr ? nullptr : sheets->get_if<json::Value::Array>();
  // An answer without a "sheets" array counts as no tabs, not as an error.
  if (list == nullptr) return titles;
  for (const json::Value& sheet : *list) {
    const json::Value* properties = member(sheet, "properties");
    const json::Value* title = properties == nullptr ? nullptr : member(*properties, "title");
    // Each step passes a null on, so a tab lacking properties or a text title is skipped and the
    // others are still collected.
    if (const auto* text = title == nullptr ? nullptr : title->get_if<std::string>()) titles.push_back(*text);
  }
  return titles;
}

std::expected<void, std::string> add_sheets(const SheetsClient& client, std::string_view spreadsheet_id,
                                            const std::vector<std::string>& titles) {
  // For the title "May" the body is {"requests":[{"addSheet":{"properties":{"title":"May"}}}]}.
  // All tabs travel in one request.
  json::Value::Array requests;
  for (const std::string& title : titles) {
    requests.emplace_back(json::Value::Object{
        {"addSheet", json::Value::Object{{"properties", json::Value::Object{{"title", title}}}}}});
  }
  return post_json(client, spreadsheet_url(client, spreadsheet_id) + ":batchUpdate",
                   json::Value::Object{{"requests", std::move(requests)}});
}

std::expected<std::vector<SheetRow>, std::string> get_values(const SheetsClient& client,
                                                             std::string_view spreadsheet_id, std::string_view range) {
  // Dates are asked for as text because the period filter of the sheet writer compares strings. As
  // serial numbers they would count as undated, and old rows of the period would be kept beside
  // the new ones.
  auto body = call(client, HttpMethod::get,
                   values_url(client, spreadsheet_id, range) +
                       "?valueRenderOption=UNFORMATTED_VALUE&dateTimeRenderOption=FORMATTED_STRING",
                   std::nullopt);
  if (!body) return std::unexpected(body.error());
  auto answer = read_answer(*body);
  if (!answer) return std::unexpected(answer.error());
  std::vector<SheetRow> rows;
  const json::Value* values = member(*answer, "values");
  const auto* list = values == nullptr ? nullptr : values->get_if<json::Value::Array>();
  if (list == nullptr) return rows;
  for (const json::Value& row : *list) {
    const auto* cells = row.get_if<json::Value::Array>();
    // A row that is not an array becomes an empty row instead of being dropped, so index i in the
    // result still matches row i of the answer.
    rows.push_back(cells == nullptr ? SheetRow{} : SheetRow(cells->begin(), cells->end()));
  }
  return rows;
}

std::expected<void, std::string> clear_values(const SheetsClient& client, std::string_view spreadsheet_id,
                                              std::string_view range) {
  // The suffix is joined after encoding: "Tab!A:ZZ" gives a path ending in
  // "/values/Tab%21A%3AZZ:clear".
  return post_json(client, values_url(client, spreadsheet_id, range) + ":clear", json::Value::Object{});
}

// Cells go out exactly as given, and USER_ENTERED makes the service interpret strings as if typed,
// so "=1+1" would become a formula. Callers that send foreign text must pass it through
// `guarded_cell` first. Rows may differ in length; they are not padded.
std::expected<void, std::string> update_values(const SheetsClient& client, std::string_view spreadsheet_id,
                                               std::string_view range, const std::vector<SheetRow>& rows) {
  json::Value::Array values;
  for (const SheetRow& row : rows) values.emplace_back(json::Value::Array(row.begin(), row.end()));
  auto written = json::write(json::Value{json::Value::Object{{"values", std::move(values)}}});
  if (!written) return std::unexpected(written.error().message);
  // This operation needs PUT, so it repeats the write-and-call steps of `post_json` instead of
  // using it.
  auto answer = call(client, HttpMethod::put, values_url(client, spreadsheet_id, range) + "?valueInputOption=USER_ENTERED",
                     std::move(*written));
  if (!answer) return std::unexpected(answer.error());
  return {};
}

}  // namespace quillon::market
