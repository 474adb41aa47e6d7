// The answer queue takes the reputation run's unanswered reviews once per process, as the
// application's start has it take them; here before the first test, so that every run a test
// starts hands its reviews on as the application's runs do.

#include <gtest/gtest.h>

#include "app/responses/queue_building.h"

namespace quillon::app::testing {
namespace {

class UnansweredReviewsSlot : public ::testing::Environment {
 public:
  void SetUp() override { responses::fill_unanswered_reviews_slot(); }
};

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new UnansweredReviewsSlot);

}  // namespace
}  // namespace quillon::app::testing
