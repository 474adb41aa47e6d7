#pragma once
// The records a run left out of their tables: those that lack the key their rows are stored under
// or the date that places them on a day (a review without `id`, a deduction without `nmId`), and
// those that did not read at all (a review whose `productValuation` is a word). They are counted,
// not lost: the marketplace sends the same records again, so asking again could never close such a
// gap. The run names them in warning lines: one for the records without their key or day, one per
// data set for those that did not read, naming each by its key and field.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/each_element.h"

namespace quillon::app {

// How a data set names its records that did not read: `what` as the line counts them
// ("нечитаемых отзывов"), `noun` one of them ("отзыв").
struct UnreadableRecords {
  std::string_view what;
  std::string_view noun;
};

class LeftOutRecords {
 public:
  // `what` names the records and why, as the line counts them: "отзывов без id".
  void add(std::string_view what, std::size_t count);
  // Records of one data set that did not read, as their list noted them.
  void add(const UnreadableRecords& kind, std::span<const json::LeftOutElement> elements);
  void add(const LeftOutRecords& other);

  bool empty() const { return counts_.empty() && unreadable_.empty(); }
  // How many records `what` names; 0 when none were left out.
  std::size_t count(std::string_view what) const;
  // The warning lines: "отзывов без id пропущено: 1; удержаний без nmId пропущено: 1", in the order
  // first counted, then one line per data set of records that did not read, "нечитаемых отзывов
  // пропущено: 1 (отзыв 7100000123: поле productValuation — ожидалось число)".
  std::vector<std::string> lines() const;

 private:
  struct Unreadable {
    std::string what;
    std::size_t count = 0;
    std::vector<std::string> named;  // the first few
  };

  // The records of `what` that did not read, empty until some come.
  Unreadable& unreadable(std::string_view what);

  std::vector<std::pair<std::string, std::size_t>> counts_;
  std::vector<Unreadable> unreadable_;
};

}  // namespace quillon::app
