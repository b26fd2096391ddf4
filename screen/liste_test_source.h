// A table for list tests: records with a key each, ordered by key (stable),
// positioned like a work area in its controlling index. Counts the record
// moves so tests can check that a list never scans the table.
#pragma once

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "screen/liste.h"

namespace vx::screen::testing {

class FakeSource : public RecordSource {
 public:
  explicit FakeSource(std::vector<std::string> keys, bool ordered = true)
      : keys_(std::move(keys)), ordered_(ordered), order_(keys_.size()), where_(keys_.size()) {
    std::iota(order_.begin(), order_.end(), 0);
    if (ordered_) {
      std::stable_sort(order_.begin(), order_.end(),
                       [this](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    }
    for (size_t i = 0; i < order_.size(); ++i) where_[order_[i]] = i;
  }

  // The key of the current record, "" at end of file.
  std::string CurrentKey() const { return pos_ < order_.size() ? keys_[order_[pos_]] : ""; }
  size_t moves = 0;  // Skip calls

  bool HasOrder() override { return ordered_; }
  uint32_t Recno() override {
    return static_cast<uint32_t>(pos_ < order_.size() ? order_[pos_] + 1 : keys_.size() + 1);
  }
  bool Eof() override { return pos_ >= order_.size(); }
  bool Bof() override { return bof_; }
  void GoTop() override {
    pos_ = 0;
    bof_ = order_.empty();
  }
  void GoBottom() override {
    pos_ = order_.empty() ? 0 : order_.size() - 1;
    bof_ = order_.empty();
  }
  void Go(uint32_t recno) override {
    bof_ = false;
    pos_ = recno >= 1 && recno <= keys_.size() ? where_[recno - 1] : order_.size();
  }
  void Skip(int n) override {
    ++moves;
    bof_ = false;
    if (n > 0) {
      if (pos_ < order_.size()) ++pos_;
    } else if (pos_ == 0) {
      bof_ = true;
    } else {
      --pos_;
    }
  }
  bool Seek(std::string_view key, bool soft) override {
    bof_ = false;
    auto it = std::lower_bound(order_.begin(), order_.end(), key,
                               [this](size_t a, std::string_view k) { return keys_[a] < k; });
    pos_ = static_cast<size_t>(it - order_.begin());
    bool found = pos_ < order_.size() && keys_[order_[pos_]].starts_with(key);
    if (!found && !soft) pos_ = order_.size();
    return found;
  }
  std::string Key() override { return CurrentKey(); }

 private:
  std::vector<std::string> keys_;
  bool ordered_;
  std::vector<size_t> order_;  // position -> record index
  std::vector<size_t> where_;  // record index -> position
  size_t pos_ = 0;
  bool bof_ = false;
};

}  // namespace vx::screen::testing
