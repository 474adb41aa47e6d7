#pragma once
// The system's clocks and real sleeping, with every pause multiplied by the time scale.

#include "core/time/clock.h"

namespace quillon::time {

class RealClock final : public Clock {
 public:
  // Takes the time scale from QUILLON_TIME_SCALE (see time_scale_from).
  RealClock();

  Now now() override;
  MonotonicInstant monotonic_now() override;
  // The time since this clock was built, divided by the scale.
  MonotonicInstant scaled_monotonic_now() override;
  void pause(std::chrono::nanoseconds duration) override;
  PauseEnd pause(std::chrono::nanoseconds duration, const CancelFlag& cancel) override;

  // How long a pause of `duration` really lasts.
  std::chrono::nanoseconds scaled(std::chrono::nanoseconds duration) const;

 private:
  double scale_;
  MonotonicInstant origin_;
};

}  // namespace quillon::time
