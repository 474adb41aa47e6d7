#pragma once
// A channel that carries exactly one value from one thread to another. The receiving side learns
// when the sender was dropped without sending (for example a dialog torn down with its event loop).

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace quillon::runtime {

struct ChannelClosed {
  static constexpr std::string_view text = "channel closed";
};

namespace detail {

template <class T>
struct OneShotState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<T> value;
  bool sender_gone = false;
};

}  // namespace detail

template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&&) = delete;
  ~OneShotSender() { close(); }

  // Sends the value; a second send has no channel left and does nothing.
  void send(T value) {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->value = std::move(value);
    }
    close();
  }

 private:
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_gone = true;
    }
    state_->changed.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}

  // Waits for the value; ChannelClosed when the sender went away without sending one.
  std::expected<T, ChannelClosed> receive() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->sender_gone; });
    if (!state_->value) return std::unexpected(ChannelClosed{});
    T value = std::move(*state_->value);
    state_->value.reset();
    return value;
  }

 private:
  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> one_shot() {
  auto state = std::make_shared<detail::OneShotState<T>>();
  return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace quillon::runtime
