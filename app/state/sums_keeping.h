#pragma once
// The kept metric sums made whole in the background (app/startup/metric_sums_keeper.h), asked for
// here by the start, by the integrity check that found them differing, and by an import or a
// restore of the database. One run at a time: a request while one runs makes it run once more when
// it ends, so that what the later request found is seen. Before the start installs the run (and in
// tests that install none) a request does nothing.
//
// The run's progress is kept here, and `get_status` shows it to the interface while the run goes on.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::app {

struct SumsKeepingProgress {
  // "checking" (days of `total`), "building" or "mending" (months of `total`), or "failed".
  std::string state;
  std::int64_t done = 0;
  std::int64_t total = 0;
  std::optional<std::string> error;  // of "failed"

  static const json::RecordTable& json_table();
};

class SumsKeeping : public std::enable_shared_from_this<SumsKeeping> {
 public:
  // `spawn` starts the work on a worker; `run` does it once, on the worker.
  using Spawn = std::function<void(std::function<void()>)>;
  using Run = std::function<void()>;

  void install(Spawn spawn, Run run);
  void request();

  // A step of the run, or its failure; `finished` clears what the last run told.
  void report(SumsKeepingProgress progress);
  void finished();
  // None while no run goes on and the last one did not fail.
  std::optional<SumsKeepingProgress> progress() const;

 private:
  void work();

  mutable std::mutex mutex_;
  Spawn spawn_;
  Run run_;
  bool running_ = false;
  bool again_ = false;
  std::optional<SumsKeepingProgress> progress_;
};

}  // namespace quillon::app
