#pragma once
// The steps that delete or replace the cabinet's rows (cabinet_rewrite_guard.h), and the sentences
// that refuse one of them, or a run, while another runs.

#include <string>

namespace quillon::app {

enum class CabinetRewrite { wipe, clear_all, clear_period, rebuild, import, restore };

// A synchronisation asked while `running` works:
// "Идёт удаление данных кабинета — синхронизация недоступна до его окончания."
std::string sync_refused_during(CabinetRewrite running);
// A run that talks to the marketplace asked while `running` works:
// "Идёт удаление данных кабинета — обмен данными с Wildberries недоступен до его окончания."
std::string exchange_refused_during(CabinetRewrite running);

// `asked` while a synchronisation runs:
// "Идёт синхронизация — удалить данные кабинета можно после её окончания или отмены."
std::string rewrite_refused_during_sync(CabinetRewrite asked);
// `asked` while a run that talks to the marketplace runs:
// "Идёт загрузка данных из Wildberries — удалить данные кабинета можно после её окончания."
std::string rewrite_refused_during_load(CabinetRewrite asked);
// `asked` while the profit and loss is recomputed after a change of cost prices:
// "Идёт пересчёт прибыли после изменения себестоимости — восстановить снимок можно после его окончания."
std::string rewrite_refused_during_recompute(CabinetRewrite asked);
// `asked` while `running` works: "Удаление данных кабинета уже выполняется." for the same step,
// else "Идёт очистка всех данных — удалить данные кабинета можно после её окончания."
std::string rewrite_refused_during(CabinetRewrite asked, CabinetRewrite running);

}  // namespace quillon::app
