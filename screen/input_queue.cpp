/*
 * Merges program keys and typed keys into one stream and lets waits act on mouse, buttons and hot
 * keys along the way. Events from the terminal pass through Apply, which queues keys and forwards
 * mouse reports, so a read loops until a key is there or time is up. Take requires a non-empty
 * buffer, which its callers check with HasPending.
 */
#include "screen/input_queue.h"

#include <chrono>

namespace vx::screen {
namespace {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Shows the pointer for the duration of a wait when the automatic switch is
// on, and hides it again however the wait ends.
class PointerScope {
 public:
  // The switch is copied, so showing and hiding stay paired even if maus_auto changes during the
  // wait.
  explicit PointerScope(MouseState& m) : mouse_(m), on_(m.maus_auto) {
    if (on_) mouse_.Setmaus(true);
  }
  ~PointerScope() {
    if (on_) mouse_.Setmaus(false);
  }
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;

 private:
  MouseState& mouse_;
  bool on_;
};

}  // namespace

InputQueue::InputQueue(Terminal& terminal, MouseState& mouse, HotKeys& hot_keys, ButtonBar& buttons,
                       std::function<void()> before_wait)
    : terminal_(terminal),
      mouse_(mouse),
      hot_keys_(hot_keys),
      buttons_(buttons),
      before_wait_(std::move(before_wait)) {}

void InputQueue::Keyboard(KeySeq keys) { pending_.assign(keys.begin(), keys.end()); }

void InputQueue::Prepend(const KeySeq& keys) {
  pending_.insert(pending_.begin(), keys.begin(), keys.end());
}

KeySeq InputQueue::Tpuffer() {
  KeySeq keys(pending_.begin(), pending_.end());
  pending_.clear();
  return keys;
}

void InputQueue::DropNext() {
  if (!pending_.empty())
    pending_.pop_front();
  else if (!typed_.empty())
    typed_.pop_front();
}

int InputQueue::Front() const {
  if (!pending_.empty()) return pending_.front();
  return typed_.empty() ? 0 : typed_.front();
}

int InputQueue::Take() {
  std::deque<int>& from = pending_.empty() ? typed_ : pending_;
  last_key_ = from.front();
  from.pop_front();
  return last_key_;
}

std::optional<int> InputQueue::RemainingMs(double seconds, long long start_ms) const {
  if (seconds <= 0) return std::nullopt;
  // With 1.5 seconds, start 10000 and now 10400, 1100 ms are left. A passed deadline gives 0, a
  // mere poll, since an empty result would mean waiting without limit.
  long long left = start_ms + static_cast<long long>(seconds * 1000) - NowMs();
  return static_cast<int>(left > 0 ? left : 0);
}

std::optional<InputEvent> InputQueue::ReadEvent(std::optional<int> timeout_ms) {
  if (before_wait_) before_wait_();
  return terminal_.Read(timeout_ms);
}

void InputQueue::Apply(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::key) typed_.push_back(e.key);
  if (e.kind == InputEvent::Kind::mouse) mouse_.OnEvent(e.mouse);
}

bool InputQueue::PollOnce() {
  std::optional<InputEvent> e = ReadEvent(0);
  if (!e) return false;
  Apply(*e);
  return true;
}

int InputQueue::Inkey() {
  while (!HasPending())
    if (!PollOnce()) return 0;
  return Take();
}

int InputQueue::NextKey() {
  while (!HasPending())
    if (!PollOnce()) return 0;
  return Front();
}

int InputQueue::NextKeyFor(double seconds) {
  // Taken once before the loop, so mouse reports that arrive meanwhile do not extend the wait.
  long long start = NowMs();
  while (!HasPending()) {
    std::optional<InputEvent> e = ReadEvent(RemainingMs(seconds, start));
    if (!e) return 0;
    Apply(*e);
  }
  return Front();
}

int InputQueue::InkeyFor(double seconds) {
  NextKeyFor(seconds);
  return HasPending() ? Take() : 0;
}

void InputQueue::PumpMouse() {
  // Stopping at the first typed key leaves later mouse reports at the terminal, to be handled
  // after that key.
  while (typed_.empty()) {
    std::optional<InputEvent> e = terminal_.Read(0);
    if (!e) return;
    Apply(*e);
  }
}

bool InputQueue::OfferButton() {
  int n = buttons_.SchaltPre(mouse_);
  if (n == 0) return false;
  // Button numbers start at 1, with 0 for none, hence the index n - 1.
  const KeySeq& keys = buttons_.buttons()[n - 1].keys;
  if (keys.empty()) return false;
  // Replacing the program's keys loses nothing here, as Wait arrives only with an empty buffer;
  // the button's keys go ahead of a key PumpMouse just read.
  Keyboard(keys);
  return true;
}

int InputQueue::Wait(double seconds) {
  PointerScope pointer(mouse_);
  long long start = NowMs();
  for (;;) {
    if (HasPending()) {
      int key = Take();
      HotKeys::Action action = hot_keys_.Find(key);
      if (!action) return key;
      action();
      // The procedure may have queued keys, so the buffer is looked at again; its running time
      // counts against the limit.
      continue;
    }
    if (buttons_.active()) {
      PumpMouse();
      OfferButton();
      // Tests the buffer and not OfferButton's result, because PumpMouse may have brought in a
      // typed key as well.
      if (HasPending()) continue;
    }
    std::optional<InputEvent> e = ReadEvent(RemainingMs(seconds, start));
    if (!e) return 0;
    Apply(*e);
  }
}

}  // namespace vx::screen
