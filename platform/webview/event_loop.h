#pragma once
// The loop that owns the main thread while the application runs: the window's GTK loop, or a plain
// wait when there is no window.

#include "platform/dialogs/folder_picker.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace quillon::webview {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Runs on the calling thread until quit().
  virtual void run() = 0;
  // Ends run(); from any thread, any number of times, also before run() started.
  virtual void quit() = 0;
};

// Waits for quit(); used without a window.
class PlainEventLoop final : public EventLoop {
 public:
  void run() override;
  void quit() override;

 private:
  std::mutex mutex_;
  std::condition_variable quit_asked_;
  bool quitting_ = false;
};

// The one window: closing it ends its loop.
class ShellWindow : public EventLoop {
 public:
  // The window's own folder chooser, shown over it.
  virtual std::shared_ptr<dialogs::FolderPicker> folder_picker() = 0;
};

}  // namespace quillon::webview
