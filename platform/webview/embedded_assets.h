#pragma once
// The asset table compiled into the executable: its source is generated from the interface build
// (ui/CMakeLists.txt, cmake/embed_assets.cpp), so every binary that links it serves the same page.

#include "platform/webview/assets.h"

namespace quillon::webview {

// The interface build compiled into the executable (generated at build time).
const AssetTable& embedded_asset_table();

}  // namespace quillon::webview
