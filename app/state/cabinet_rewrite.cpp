/*
 * Builds the Russian sentences that refuse a run or a rewriting step while other work goes on.
 * Each sentence is a fixed pattern filled with the grammatical forms that one lookup gives for a
 * step, so a new step needs its forms there and no change to the patterns.
 */
#include "app/state/cabinet_rewrite.h"

#include <string_view>

#include <fmt/format.h>

namespace quillon::app {
namespace {

// The views point at string literals, so copies stay valid after the lookup returns. `running` is
// stored whole and not built from `noun`, so a change of wording has to be made in both.
struct StepWords {
  std::string_view noun;      // "Удаление данных кабинета"
  std::string_view running;   // "Идёт удаление данных кабинета"
  std::string_view its;       // the possessive of the noun's gender: "его", "её"
  std::string_view to_do;     // "удалить данные кабинета"
};

StepWords words_of(CabinetRewrite step) {
  switch (step) {
    case CabinetRewrite::wipe:
      return {"Удаление данных кабинета", "Идёт удаление данных кабинета", "его", "удалить данные кабинета"};
    case CabinetRewrite::clear_all:
      return {"Очистка всех данных", "Идёт очистка всех данных", "её", "очистить все данные"};
    case CabinetRewrite::clear_period:
      return {"Очистка данных за период", "Идёт очистка данных за период", "её", "очистить данные за период"};
    case CabinetRewrite::rebuild:
      return {"Пересчёт истории из raw cache", "Идёт пересчёт истории из raw cache", "его",
              "пересчитать историю из raw cache"};
    case CabinetRewrite::import:
      return {"Импорт архива", "Идёт импорт архива", "его", "импортировать архив"};
    case CabinetRewrite::restore:
      return {"Восстановление снимка", "Идёт восстановление снимка", "его", "восстановить снимок"};
  }
  // Reached only by a value outside the enumerators; its forms are all empty.
  return {};
}

}  // namespace

std::string sync_refused_during(CabinetRewrite running) {
  const StepWords words = words_of(running);
  return fmt::format("{} — синхронизация недоступна до {} окончания.", words.running, words.its);
}

std::string exchange_refused_during(CabinetRewrite running) {
  const StepWords words = words_of(running);
  return fmt::format("{} — обмен данными с Wildberries недоступен до {} окончания.", words.running, words.its);
}

// The possessive is written into the pattern here, since the work going on is fixed and only the
// asked step varies.
std::string rewrite_refused_during_sync(CabinetRewrite asked) {
  return fmt::format("Идёт синхронизация — {} можно после её окончания или отмены.", words_of(asked).to_do);
}

std::string rewrite_refused_during_load(CabinetRewrite asked) {
  return fmt::format("Идёт загрузка данных из Wildberries — {} можно после её окончания.", words_of(asked).to_do);
}

std::string rewrite_refused_during_recompute(CabinetRewrite asked) {
  return fmt::format("Идёт пересчёт прибыли после изменения себестоимости — {} можно после его окончания.",
                     words_of(asked).to_do);
}

// The running step gives the opening and the possessive, the asked one the action. With `import`
// asked during `clear_period` the result is "Идёт очистка данных за период — импортировать архив
// можно после её окончания."
std::string rewrite_refused_during(CabinetRewrite asked, CabinetRewrite running) {
  const StepWords words = words_of(running);
  if (asked == running) return fmt::format("{} уже выполняется.", words.noun);
  return fmt::format("{} — {} можно после {} окончания.", words.running, words_of(asked).to_do, words.its);
}

}  // namespace quillon::app
