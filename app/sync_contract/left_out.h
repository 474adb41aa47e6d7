#pragma once
// The records a run left out of their tables because they lack the key their rows are stored under
// or the date that places them on a day (a review without `id`, a deduction without `nmId`). They
// are counted, not lost: the marketplace sends the same records again, so asking again could never
// close such a gap. The run names them in one warning line.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::app {

class LeftOutRecords {
 public:
  // `what` names the records and why, as the line counts them: "отзывов без id".
  void add(std::string_view what, std::size_t count);
  void add(const LeftOutRecords& other);

  bool empty() const { return counts_.empty(); }
  // How many records `what` names; 0 when none were left out.
  std::size_t count(std::string_view what) const;
  // "отзывов без id пропущено: 1; удержаний без nmId пропущено: 1", in the order first counted.
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::size_t>> counts_;
};

}  // namespace quillon::app
