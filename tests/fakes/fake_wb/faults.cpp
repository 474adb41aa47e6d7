/*
 * Decides which requests a fault applies to, checks that a fault is well formed, and rewrites a
 * canned answer in the way the fault names. spoil_answer acts on the first kind of fault it finds
 * set, so it relies on the exactly-one rule that check_fault enforces. Key faults parse the body,
 * walk it recursively and write it out again; close_after only marks where the sending stops, and
 * cut_to shortens the bytes themselves.
 */
#include "tests/fakes/fake_wb/faults.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/json/record.h"

namespace quillon::fakes {
namespace {

using Json = nlohmann::ordered_json;

// The bytes of `body` a cutting fault lets through: `wanted`, but never the whole body.
std::uint64_t spoilt_length(const std::string& body, std::uint64_t wanted) {
  // The empty body is handled first because size() - 1 would wrap around on it. For a body of 10
  // bytes, a wanted 4 gives 4 and a wanted 50 gives 9.
  return body.empty() ? 0 : std::min<std::uint64_t>(wanted, body.size() - 1);
}

// Changes the value in place, this level first and then its children. A dropped member is
// therefore never walked, and one turned into text or null has no children left to visit.
void spoil_values(Json& value, const FakeFault& fault) {
  if (value.is_object()) {
    if (fault.drop_key) value.erase(*fault.drop_key);
    for (auto& [key, member] : value.items()) {
      if (fault.text_for && key == *fault.text_for && member.is_number()) member = "abc";
      if (fault.null_for && key == *fault.null_for && member.is_array()) member = nullptr;
    }
  }
  // Arrays are walked as well as objects, so records inside a list are reached too.
  if (value.is_structured()) {
    for (Json& member : value) spoil_values(member, fault);
  }
}

}  // namespace

bool FakeFault::matches(const RequestKey& key) const {
  // An absent method or path is replaced by the request's own, which makes that comparison one of
  // the request with itself. An absent query becomes a null pointer, which key_matches takes as no
  // condition.
  return key_matches(method.value_or(key.method), role, path.value_or(key.path), query ? &*query : nullptr, key);
}

const json::RecordTable& FakeFault::json_table() {
  using namespace json::fields;
  // Every way of spoiling is optional here, so the table alone accepts a fault with none or
  // several of them; check_fault rejects those.
  static const json::RecordTable table{"FakeFault",
                                       {
                                           field<&FakeFault::method>("method", optional),
                                           field<&FakeFault::role>("role"),
                                           field<&FakeFault::path>("path", optional),
                                           field<&FakeFault::query>("query", optional),
                                           field<&FakeFault::times>("times", optional),
                                           field<&FakeFault::status>("status", optional),
                                           field<&FakeFault::detail>("detail", optional),
                                           field<&FakeFault::close_after>("close_after", optional),
                                           field<&FakeFault::cut_to>("cut_to", optional),
                                           field<&FakeFault::drop_key>("drop_key", optional),
                                           field<&FakeFault::text_for>("text_for", optional),
                                           field<&FakeFault::null_for>("null_for", optional),
                                       }};
  return table;
}

const json::RecordTable& FakeRevocation::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FakeRevocation", {field<&FakeRevocation::after>("after")}};
  return table;
}

std::expected<void, std::string> check_fault(const FakeFault& fault) {
  // Each has_value() adds 0 or 1: a fault with status and cut_to counts 2 and is refused, as is an
  // empty one with 0.
  const int ways = fault.status.has_value() + fault.close_after.has_value() + fault.cut_to.has_value() +
                   fault.drop_key.has_value() + fault.text_for.has_value() + fault.null_for.has_value();
  if (ways != 1) {
    return std::unexpected(
        std::string{"fake_wb: a fault needs exactly one of status, close_after, cut_to, drop_key, text_for, null_for"});
  }
  if (fault.detail && !fault.status) return std::unexpected(std::string{"fake_wb: a fault's detail needs a status"});
  if (fault.times && *fault.times == 0) return std::unexpected(std::string{"fake_wb: a fault's times must be 1 or more"});
  return {};
}

void give_detail(CannedAnswer& answer, const std::string& detail) {
  Json body = Json::parse(answer.body, nullptr, false);
  if (!body.is_object()) body = Json::object();
  body["detail"] = detail;
  // The replacing error handler matters because `detail` may hold bytes that are not UTF-8, on
  // which a strict dump would throw.
  answer.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void spoil_answer(CannedAnswer& answer, const FakeFault& fault) {
  if (fault.close_after) {
    // The body stays whole here, so its full length is still known when the answer is sent.
    answer.truncate_after = spoilt_length(answer.body, *fault.close_after);
    return;
  }
  if (fault.cut_to) {
    answer.body.resize(spoilt_length(answer.body, *fault.cut_to));
    return;
  }
  // A status fault ends here, before the body is needlessly parsed and reformatted.
  if (!fault.drop_key && !fault.text_for && !fault.null_for) return;
  Json body = Json::parse(answer.body, nullptr, false);
  if (body.is_discarded()) return;
  spoil_values(body, fault);
  answer.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quillon::fakes
