#include "app/app_context.h"

#include "app/fatal_stop.h"

#include <charconv>

namespace quillon {

namespace {

constexpr const char* kProductName = "quillon_app_bi";

WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.page = "index.html";
  window.title = kProductName;
  window.inner_size = {1500.0, 1000.0};
  return window;
}

AppConfig app_config() {
  AppConfig config;
  config.product_name = kProductName;
  config.version = APP_VERSION;
  config.identifier = "com.quillon.bi";
  config.windows = {main_window()};
  config.frontend_dist = "../dist";
  config.dev_url = "http://localhost:1420";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  return config;
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  return value;
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = text.substr(plus + 1);
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = text.substr(dash + 1);
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (size_t i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::unexpected("malformed version");
    const auto number = parse_number(text.substr(0, dot));
    if (!number) return std::unexpected("malformed version");
    *parts[i] = *number;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  }
  return version;
}

std::expected<AppContext, std::string> build_app_context(const webview::AssetTable& assets) {
  if (!assets.find("/index.html")) {
    return std::unexpected("the embedded interface has no /index.html");
  }
  auto version = parse_semantic_version(APP_VERSION);
  if (!version) return std::unexpected(version.error());
  AppContext context;
  context.config = app_config();
  context.assets = &assets;
  context.icon = draw_window_icon();
  context.package = {kProductName, *version, kProductName, "quillon", "quillon_app_bi"};
  return context;
}

AppContext build_app_context_or_stop(const webview::AssetTable& assets) {
  auto context = build_app_context(assets);
  if (!context) fatal_stop("failed to build the application context: " + context.error(), 101);
  return std::move(*context);
}

}  // namespace quillon
