#pragma once
// The log lines a synchronisation run shares with every run of its kind, for any run result with
// `warnings`. One announced step: its "loading" line, the download, then its "fetched" line with
// the number of records and its store step, or its "failed" line, which is also one of the run's
// warnings. The closing line of a run a command started: `with_warnings` with their number as a
// warning line, or `succeeded` as a success line. Each text with a "{}" takes its one value; the
// "fetched" line's is the number of records with their noun in the form it asks ("Получено 1 штраф").

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/events/log_lines.h"
#include "core/text/plural_ru.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

// The nouns of the runs' closing lines, in the form their counts ask.
inline constexpr text::RuNoun notifications_noun{"нотификация", "нотификации", "нотификаций"};
inline constexpr text::RuNoun warnings_noun{"предупреждение", "предупреждения", "предупреждений"};
inline constexpr text::RuNoun with_warnings_noun{"предупреждением", "предупреждениями", "предупреждениями"};  // after «с»

struct StepLines {
  std::string_view loading;
  std::string_view fetched;
  std::string_view failed;
  text::RuNoun records;
};

// `fetch` answers the records or the failure's text; `store` takes the records.
template <class RunResult, class Fetch, class Store>
void run_announced_step(const webview::AppHandle& app, const StepLines& lines, RunResult& result, Fetch fetch,
                        Store store) {
  emit_log_info(app, lines.loading);
  auto records = fetch();
  if (!records) {
    std::string failure = fmt::format(fmt::runtime(lines.failed), records.error());
    emit_log_info(app, failure);
    result.warnings.push_back(std::move(failure));
    return;
  }
  emit_log_info(app, fmt::format(fmt::runtime(lines.fetched),
                                 text::count_ru(records->size(), lines.records)));
  store(*records);
}

template <class RunResult>
void log_command_run_outcome(const webview::AppHandle& app, const RunResult& result, std::string_view with_warnings,
                             std::string_view succeeded) {
  if (!result.warnings.empty()) {
    emit_log_warning(app, fmt::format(fmt::runtime(with_warnings), result.warnings.size()));
  } else {
    emit_log_success(app, succeeded);
  }
}

}  // namespace quillon::app
