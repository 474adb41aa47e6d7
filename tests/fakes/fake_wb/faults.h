#pragma once
// The fake marketplace's fault switch: a fault spoils the answers of one route (method, role, path
// and query matched as scripts match them) in one way, for `times` requests or, without it, for
// every request until a reset. Without a method it spoils every method, without a path every route
// of its role: a family of routes, as a token without the role's category meets it. The answer
// spoilt is the one the fake would give otherwise (script, route or 404), so a fault needs no copy
// of the fixtures. A fault names exactly one way:
//   status       the answer is this status instead, with errors/<status>.json as its body when the
//                fixtures hold one (the route's script or route answer is left unused), its
//                "detail" replaced by `detail` when that is given ("token scope not allowed");
//   close_after  the body breaks off after this many bytes, its whole length declared;
//   cut_to       the body is cut to this many bytes, and that shorter length is declared: the
//                transfer is whole, the JSON is not;
//   drop_key     the key is left out of every object of the answer, at any depth;
//   text_for     every number under this key, at any depth, becomes the text "abc";
//   null_for     every array under this key, at any depth, becomes null.
// close_after and cut_to never leave the whole body: at most all but its last byte goes out. The
// key faults leave a body that is no JSON as it is.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "tests/fakes/fake_wb/request_match.h"
#include "tests/fakes/fake_wb/script.h"

namespace quillon::fakes {

struct FakeFault {
  std::optional<std::string> method;  // none: every method
  std::string role;
  std::optional<std::string> path;  // none: every route of the role
  std::optional<std::string> query;
  std::optional<std::uint32_t> times;  // none: every request

  std::optional<std::uint32_t> status;
  std::optional<std::string> detail;  // of a status answer
  std::optional<std::uint64_t> close_after;
  std::optional<std::uint64_t> cut_to;
  std::optional<std::string> drop_key;
  std::optional<std::string> text_for;
  std::optional<std::string> null_for;

  bool matches(const RequestKey& key) const;

  static const json::RecordTable& json_table();
};

// Fails with a text unless the fault names exactly one way, a `detail` only with a status, and,
// when given, a `times` of 1 or more.
std::expected<void, std::string> check_fault(const FakeFault& fault);

// A status answer's body with `detail` under "detail"; a body that is no JSON object becomes one.
void give_detail(CannedAnswer& answer, const std::string& detail);

// The answer as the fault spoils its body (a status fault leaves it as it is).
void spoil_answer(CannedAnswer& answer, const FakeFault& fault);

// "A token revoked after N requests": POST /__fake/revoke_token {"after": N}.
struct FakeRevocation {
  std::uint64_t after = 0;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::fakes
