#pragma once
// What the shell is built from: the embedded page, the one window and the page's grants.

#include "platform/webview/assets.h"
#include "platform/webview/permissions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::webview {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

struct WindowSettings {
  std::string label;
  std::string title;
  double width = 800;  // logical pixels
  double height = 600;
  bool resizable = true;
  WindowIcon icon;
};

struct ShellContext {
  const AssetTable* assets = nullptr;
  // The application's identifier: names its folder of local data (the window's website data, the
  // port of the previous start).
  std::string identifier;
  WindowSettings window;
  PermissionTable permissions;
};

}  // namespace quillon::webview
