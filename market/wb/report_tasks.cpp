/*
 * Fetches a report that the analytics host prepares as a task: create it, poll its status,
 * download the rows. fetch_report_task drives a local ReportTask, whose prepare covers the first
 * two steps and gives the address that download needs, so the order is fixed. The requests share
 * one client, one set of headers and one base address. An error at any step ends the flow and goes
 * to the caller, except a status answer that does not read, which only uses up a poll.
 */
#include "market/wb/report_tasks.h"

#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/json.h"
#include "core/text/plural_ru.h"
#include "market/records/report_tasks/task_answers.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"
#include "market/wb/parse_logs.h"

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

// With the 5-second pause this bounds the waiting at 30 * 5 = 150 seconds, the time of the
// requests themselves not counted.
constexpr int max_polls = 30;
constexpr auto poll_pause = 5s;
constexpr std::size_t quoted_create_chars = 200;

// One run of the flow up to the downloaded body.
class ReportTask {
 public:
  // For the kind "paid_storage" the base ends in "/api/v1/paid_storage"; the create query and the
  // task addresses are both appended to it.
  ReportTask(const WildberriesAdapter& adapter, std::string_view token, std::string_view kind)
      : client_(adapter.client(HostRole::analytics)),
        headers_(default_headers(token)),
        kind_(kind),
        base_(host_address(HostRole::analytics) + "/api/v1/" + std::string{kind}) {}

  // Makes the task and waits until it is done: the address of its download.
  std::expected<std::string, MarketplaceError> prepare(std::string_view date_from, std::string_view date_to) {
    print(fmt::format("Создание задания: {} → {}", date_from, date_to));
    auto task_id = create(date_from, date_to);
    if (!task_id) return std::unexpected(std::move(task_id.error()));
    print(fmt::format("Task ID: {}", *task_id));
    // The id comes from an answer, so it is encoded before it joins the path; a "/" in it would
    // otherwise split the segment. Messages keep the id as received.
    const std::string task_base = base_ + "/tasks/" + task_id_segment(*task_id);
    if (auto done = wait_until_ready(*task_id, task_base + "/status"); !done) {
      return std::unexpected(std::move(done.error()));
    }
    return task_base + "/download";
  }

  // The download's rows, or none for an empty report.
  template <class Row>
  std::expected<std::optional<json::RecordList<Row>>, MarketplaceError> download(const std::string& url) {
    print("Скачивание отчёта...");
    return client_.send_and_read(
        http_request(HttpMethod::get, url, headers_),
        reading_text([this](AnswerText&& answer) -> std::expected<std::optional<json::RecordList<Row>>, MarketplaceError> {
          // An empty report has no JSON to read, so it is told apart before parsing and ends as
          // none instead of Parse.
          if (is_no_data(answer)) return std::nullopt;
          return log_report_parse_error(json::read<json::RecordList<Row>>(answer.text, json::Use::answer_text), kind_,
                                        answer.text);
        }));
  }

  void print(std::string_view text) const { console::out_line(fmt::format("📋 [{}] {}", kind_, text)); }

 private:
  std::expected<std::string, MarketplaceError> create(std::string_view date_from, std::string_view date_to) {
    const std::string url = fmt::format("{}?dateFrom={}&dateTo={}", base_, date_from, date_to);
    return client_.send_and_read(
        http_request(HttpMethod::get, url, headers_),
        reading_text([this](AnswerText&& answer) -> std::expected<std::string, MarketplaceError> {
          auto created = read_create_resp(answer.text);
          // Two failures are kept apart here: a body that does not read is logged and becomes
          // Parse, while one that reads but names no task becomes ApiContract.
          if (!created) {
            return std::unexpected(logged_parse_failure(fmt::format("⚠️ [{}] Ошибка парсинга create response: ", kind_),
                                                        created.error(), ". Body: ", answer.text,
                                                        quoted_create_chars));
          }
          // `data` is tested first because the second test dereferences it.
          if (!created->data || !created->data->taskId) {
            return std::unexpected(MarketplaceError::ApiContract{fmt::format("Задание {} не создано: в ответе нет taskId", kind_)});
          }
          return std::move(*created->data->taskId);
        }));
  }

  // A status answer that does not read is none: the next poll asks again, rather than the request.
  static std::expected<std::optional<StatusResp>, MarketplaceError> read_poll(AnswerText&& answer) {
    auto state = read_status_resp(answer.text);
    if (!state) return std::nullopt;
    return std::move(*state);
  }

  // Success once the task is "done", or after 30 readable polls that were not final.
  std::expected<void, MarketplaceError> wait_until_ready(const std::string& task_id, const std::string& url) {
    for (int poll = 1; poll <= max_polls; ++poll) {
      // The pause comes before the request, so even the first poll leaves the task 5 seconds to
      // get ready. A false result ends the flow as Stopped, with no further request.
      if (!client_.wait(poll_pause)) return std::unexpected(MarketplaceError::Stopped{});
      auto state = client_.send_and_read(http_request(HttpMethod::get, url, headers_), reading_text(read_poll));
      // read_poll never returns an error, so an unreadable status cannot end the wait here; a
      // failed request does.
      if (!state) return std::unexpected(std::move(state.error()));
      if (!*state) {
        // Unreadable answers count as polls: after polls 1 to 29 the loop goes on, and on the 30th
        // the wait ends as a timeout.
        if (poll < max_polls) continue;
        return std::unexpected(
            MarketplaceError::ApiContract{fmt::format("Таймаут ожидания отчёта {} ({})", kind_, task_id)});
      }
      // A poll that names no status is a task still being prepared.
      const std::string status = (*state)->data.and_then(&StatusData::status).value_or("");
      print(fmt::format("Статус: {} (попытка {}/{})", status, poll, max_polls));
      // Both states are final, so the remaining polls are not spent on them.
      if (status == "canceled" || status == "purged") {
        return std::unexpected(MarketplaceError::ApiContract{fmt::format("Задание {} отменено: {}", task_id, status)});
      }
      if (status == "done") return {};
    }
    // Reached when the 30th answer was readable but not final; prepare then gives the download
    // address just as for "done".
    return {};
  }

  // A reference into the adapter, which therefore has to outlive the task object.
  const BaseAdapter& client_;
  HeaderMap headers_;
  // An owned copy, used as the console tag and in error texts.
  std::string kind_;
  std::string base_;
};

}  // namespace

// "a/b_1" becomes "a%2Fb%5F1": the underscore is encoded too, as only letters, digits and "-"
// count as plain. An empty id gives an empty segment.
std::string task_id_segment(std::string_view task_id) {
  std::string segment;
  for (const char c : task_id) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (plain) {
      segment += c;
    } else {
      // The cast keeps the byte within 0..255; where char is signed, a byte such as 0xD0 would
      // otherwise be a negative number instead of "%D0".
      segment += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return segment;
}

template <class Row>
std::expected<json::RecordList<Row>, MarketplaceError> fetch_report_task(const WildberriesAdapter& adapter,
                                                                        std::string_view token, std::string_view kind,
                                                                        std::string_view date_from,
                                                                        std::string_view date_to) {
  ReportTask task{adapter, token, kind};
  // Has to succeed before the download, which has no other source for its address.
  auto url = task.prepare(date_from, date_to);
  if (!url) return std::unexpected(std::move(url.error()));
  auto rows = task.download<Row>(*url);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // An empty report is a success with no rows, told apart from errors only on the console.
  if (!*rows) {
    task.print("Пустой отчёт — нет данных");
    return json::RecordList<Row>{};
  }
  task.print(fmt::format("Получено {}", text::count_ru((*rows)->size(), {"строка", "строки", "строк"})));
  if (!(*rows)->left_out.empty()) {
    task.print(fmt::format("Пропущено {}, которые не читаются",
                           text::count_ru((*rows)->left_out.size(), {"строка", "строки", "строк"})));
  }
  return std::move(**rows);
}

// The template's body is visible only here, so other sources can link just the row types
// instantiated below. A new row type needs its own line, or its callers fail to link.
template std::expected<json::RecordList<WBPaidStorageItem>, MarketplaceError> fetch_report_task(
    const WildberriesAdapter&, std::string_view, std::string_view, std::string_view, std::string_view);
template std::expected<json::RecordList<WBAcceptanceItem>, MarketplaceError> fetch_report_task(
    const WildberriesAdapter&, std::string_view, std::string_view, std::string_view, std::string_view);

std::expected<json::RecordList<WBPaidStorageItem>, MarketplaceError> fetch_paid_storage_report(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view date_from, std::string_view date_to) {
  // Ties the row type to its path segment, so callers cannot combine the wrong two.
  return fetch_report_task<WBPaidStorageItem>(adapter, token, "paid_storage", date_from, date_to);
}

std::expected<json::RecordList<WBAcceptanceItem>, MarketplaceError> fetch_acceptance_report(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view date_from, std::string_view date_to) {
  return fetch_report_task<WBAcceptanceItem>(adapter, token, "acceptance_report", date_from, date_to);
}

}  // namespace quillon::market
