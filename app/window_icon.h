#pragma once
// The window's icon, drawn in code at start, so that no image file ships beside the executable.

#include "platform/webview/shell_context.h"

namespace quillon {

// The shell puts it on the window.
using WindowIcon = webview::WindowIcon;

// The 256 × 256 window icon.
WindowIcon draw_window_icon();

}  // namespace quillon
