/*
 * Runs one background job at a time and folds the requests that arrive meanwhile into one further
 * pass. request() claims running_ and spawns work(), which loops until a pass ends with again_
 * unset.
 */
#include "app/state/sums_keeping.h"

#include "core/json/record.h"

namespace quillon::app {

const json::RecordTable& SumsKeepingProgress::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SumsKeepingProgress", {
      field<&SumsKeepingProgress::state>("state"),
      field<&SumsKeepingProgress::done>("done"),
      field<&SumsKeepingProgress::total>("total"),
      field<&SumsKeepingProgress::error>("error", optional, when_present),
  }};
  return table;
}

void SumsKeeping::install(Spawn spawn, Run run) {
  const std::lock_guard lock(mutex_);
  spawn_ = std::move(spawn);
  run_ = std::move(run);
}

void SumsKeeping::request() {
  Spawn spawn;
  {
    const std::lock_guard lock(mutex_);
    if (!run_) return;
    if (running_) {
      again_ = true;
      return;
    }
    running_ = true;
    spawn = spawn_;
  }
  // Spawned outside the lock: a spawner may run the work at once on this thread.
  spawn([self = shared_from_this()] { self->work(); });
}

void SumsKeeping::work() {
  for (;;) {
    Run run;
    {
      const std::lock_guard lock(mutex_);
      // Cleared before the pass, so a request made during it is kept: three such requests set the
      // flag to the same true and cause one more pass.
      again_ = false;
      run = run_;
    }
    run();
    // Testing again_ and dropping running_ under one hold leaves no gap in which a request could
    // set the flag after the loop has decided to stop.
    const std::lock_guard lock(mutex_);
    if (!again_) {
      running_ = false;
      return;
    }
  }
}

void SumsKeeping::report(SumsKeepingProgress progress) {
  const std::lock_guard lock(mutex_);
  progress_ = std::move(progress);
}

void SumsKeeping::finished() {
  const std::lock_guard lock(mutex_);
  progress_.reset();
}

std::optional<SumsKeepingProgress> SumsKeeping::progress() const {
  const std::lock_guard lock(mutex_);
  return progress_;
}

}  // namespace quillon::app
