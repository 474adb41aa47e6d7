#pragma once

#include "platform/webview/assets.h"

namespace quillon::webview {

// The interface build compiled into the executable (generated at build time).
const AssetTable& embedded_asset_table();

}  // namespace quillon::webview
