#pragma once
#include <string_view>

namespace mossgate::commands {

/// Hands clicks on plain links that would open elsewhere (target "_blank", or
/// Ctrl or Shift held) to openUrlInBrowser, unless the page took the click over.
/// It listens on the window, so the page's own handlers have run before it.
inline constexpr std::string_view link_click_script = R"js((() => {
  'use strict';
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link || !(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    const url = URL.parse(link.href);
    if (!url || !schemes.has(url.protocol) || !window.hostBridge) return;
    event.preventDefault();
    window.hostBridge.invoke('openUrlInBrowser', { url: url.href }).catch(() => {});
  });
})();
)js";

} // namespace mossgate::commands
