/*
 * Reads a named fixture from the fake marketplace's default directory; a missing one adds a
 * non-fatal failure and gives empty text, so the calling test carries on.
 */
#include "tests/market/records/record_fixtures.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/fakes/fake_wb/script.h"

namespace quillon::market::testing {

std::string wb_fixture(std::string_view name) {
  auto text = fakes::read_fixture(fakes::default_wb_fixtures(), std::string{name});
  if (!text) ADD_FAILURE() << "no fixture " << (fakes::default_wb_fixtures() / name);
  return std::move(text).value_or(std::string{});
}

}  // namespace quillon::market::testing
