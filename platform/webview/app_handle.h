#pragma once
// The handle on the running shell that native code is given with every call and in the set-up
// hook: the event sink, the managed states, the runtime's two spawners and the folder picker.

#include "platform/dialogs/folder_picker.h"
#include "platform/runtime/task.h"
#include "platform/webview/event_sink.h"
#include "platform/webview/state_registry.h"

#include <memory>

namespace quillon::webview {

// What native code reaches of the running shell: every call carries one, and the set-up hook
// gets one. Cheap to copy; every member stays valid as long as a copy is held.
struct AppHandle {
  std::shared_ptr<EventSink> events;          // to every listener of the page
  std::shared_ptr<const StateRegistry> states;
  runtime::Spawner spawner;                   // detached tasks on the shell's runtime
  runtime::Spawner blocking_spawner;          // its blocking jobs: long waits that a task awaits
  std::shared_ptr<dialogs::FolderPicker> folder_picker;
};

}  // namespace quillon::webview
