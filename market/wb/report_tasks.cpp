#include "market/wb/report_tasks.h"

#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "market/records/report_tasks/task_answers.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"
#include "market/wb/parse_logs.h"

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

constexpr int max_polls = 30;
constexpr auto poll_pause = 5s;
constexpr std::size_t quoted_create_chars = 200;

// One run of the flow up to the downloaded body.
class ReportTask {
 public:
  ReportTask(const WildberriesAdapter& adapter, std::string_view token, std::string_view kind)
      : client_(adapter.client(HostRole::analytics)),
        headers_(default_headers(token)),
        kind_(kind),
        base_(host_address(HostRole::analytics) + "/api/v1/" + std::string{kind}) {}

  // The download's body, or none for an empty report.
  std::expected<std::optional<std::string>, MarketplaceError> run(std::string_view date_from,
                                                                  std::string_view date_to) {
    print(fmt::format("Создание задания: {} → {}", date_from, date_to));
    auto task_id = create(date_from, date_to);
    if (!task_id) return std::unexpected(std::move(task_id.error()));
    print(fmt::format("Task ID: {}", *task_id));
    const std::string task_base = base_ + "/tasks/" + task_id_segment(*task_id);
    if (auto done = wait_until_ready(*task_id, task_base + "/status"); !done) {
      return std::unexpected(std::move(done.error()));
    }
    print("Скачивание отчёта...");
    auto answer = send_for_text(client_, HttpMethod::get, task_base + "/download", headers_);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (is_no_data(*answer)) {
      print("Пустой отчёт — нет данных");
      return std::nullopt;
    }
    return std::move(answer->text);
  }

  void print(std::string_view text) const { console::out_line(fmt::format("📋 [{}] {}", kind_, text)); }

 private:
  std::expected<std::string, MarketplaceError> create(std::string_view date_from, std::string_view date_to) {
    const std::string url = fmt::format("{}?dateFrom={}&dateTo={}", base_, date_from, date_to);
    auto answer = send_for_text(client_, HttpMethod::get, url, headers_);
    if (!answer) return std::unexpected(std::move(answer.error()));
    auto created = read_create_resp(answer->text);
    if (!created) {
      return std::unexpected(logged_parse_failure(fmt::format("⚠️ [{}] Ошибка парсинга create response: ", kind_),
                                                  created.error(), ". Body: ", answer->text, quoted_create_chars));
    }
    return std::move(created->data.taskId);
  }

  // Success once the task is "done", or after 30 readable polls that were not final.
  std::expected<void, MarketplaceError> wait_until_ready(const std::string& task_id, const std::string& url) {
    for (int poll = 1; poll <= max_polls; ++poll) {
      time::active_clock().pause(poll_pause);
      auto answer = send_for_text(client_, HttpMethod::get, url, headers_);
      if (!answer) return std::unexpected(std::move(answer.error()));
      const auto state = read_status_resp(answer->text);
      if (!state) {
        if (poll < max_polls) continue;
        return std::unexpected(
            MarketplaceError::ApiContract{fmt::format("Таймаут ожидания отчёта {} ({})", kind_, task_id)});
      }
      const std::string& status = state->data.status;
      print(fmt::format("Статус: {} (попытка {}/{})", status, poll, max_polls));
      if (status == "canceled" || status == "purged") {
        return std::unexpected(MarketplaceError::ApiContract{fmt::format("Задание {} отменено: {}", task_id, status)});
      }
      if (status == "done") return {};
    }
    return {};
  }

  const BaseAdapter& client_;
  HeaderMap headers_;
  std::string kind_;
  std::string base_;
};

}  // namespace

std::string task_id_segment(std::string_view task_id) {
  std::string segment;
  for (const char c : task_id) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (plain) {
      segment += c;
    } else {
      segment += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return segment;
}

template <class Row>
std::expected<std::vector<Row>, MarketplaceError> fetch_report_task(const WildberriesAdapter& adapter,
                                                                   std::string_view token, std::string_view kind,
                                                                   std::string_view date_from,
                                                                   std::string_view date_to) {
  ReportTask task{adapter, token, kind};
  auto body = task.run(date_from, date_to);
  if (!body) return std::unexpected(std::move(body.error()));
  if (!*body) return std::vector<Row>{};
  auto rows = log_report_parse_error(json::read<std::vector<Row>>(**body, json::Use::answer_text), kind, **body);
  if (rows) task.print(fmt::format("Получено {} строк", rows->size()));
  return rows;
}

template std::expected<std::vector<WBPaidStorageItem>, MarketplaceError> fetch_report_task(
    const WildberriesAdapter&, std::string_view, std::string_view, std::string_view, std::string_view);
template std::expected<std::vector<WBAcceptanceItem>, MarketplaceError> fetch_report_task(
    const WildberriesAdapter&, std::string_view, std::string_view, std::string_view, std::string_view);

std::expected<std::vector<WBPaidStorageItem>, MarketplaceError> fetch_paid_storage_report(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view date_from, std::string_view date_to) {
  return fetch_report_task<WBPaidStorageItem>(adapter, token, "paid_storage", date_from, date_to);
}

std::expected<std::vector<WBAcceptanceItem>, MarketplaceError> fetch_acceptance_report(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view date_from, std::string_view date_to) {
  return fetch_report_task<WBAcceptanceItem>(adapter, token, "acceptance_report", date_from, date_to);
}

}  // namespace quillon::market
