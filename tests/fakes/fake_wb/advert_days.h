#pragma once
// The advertising statistics (GET /adv/v3/fullstats) of the days a request asks for, as the
// marketplace gives them: the fixture's days moved so that its last day is the request's
// `endDate` and each earlier one a day before the next, those that then fall before `beginDate`
// left out with their booster positions, a campaign without a day left out, and each campaign's
// totals summed again over the days it keeps. A request without the two days is answered the
// fixture as it stands.

#include <expected>
#include <string>
#include <string_view>

namespace quillon::fakes {

// `query` raw; fails with a text when `body` holds no array.
std::expected<std::string, std::string> advert_days_answer(std::string_view body, std::string_view query);

}  // namespace quillon::fakes
