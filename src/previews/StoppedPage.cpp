/*
 * Builds the page that stands in for one whose process has ended: a sentence chosen by the reason,
 * the address, and a hint to reload.
 */
#include "previews/StoppedPage.h"

#include "base/Text.h"
#include "previews/PageHtml.h"

namespace qm {
namespace {

constexpr const char* kStyle =
    ":root { color-scheme: light dark; }"
    " body { font-family: \"IPAPGothic\", \"Noto Sans CJK JP\", sans-serif; font-size: 12px;"
    " margin: 0; padding: 24px 28px; } h1 { font-size: 16px; margin: 0 0 6px; }"
    " p { margin: 0 0 14px; overflow-wrap: anywhere; }";

const char* lead_for(StopReason reason) {
    switch (reason) {
    case StopReason::kUnresponsive: return "このページは応答しなくなったため、停止しました。";
    case StopReason::kMemory: return "このページはメモリを使いすぎたため、停止しました。";
    // Leaves the switch for the general sentence below, which a value outside the enum gets too.
    case StopReason::kCrashed: break;
    }
    return "このページを表示していたプロセスが終了しました。";
}

}  // namespace

std::string stopped_page(const std::string& address, StopReason reason) {
    // The address is escaped last, after display_text, so markup in it shows as text.
    return made_page_html(
        {"ページを停止しました", "", kStyle, ""},
        std::string("<h1>ページを停止しました</h1>\n<p>") + lead_for(reason) + "</p>\n<p>" +
            escape_html(display_text(address)) +
            "</p>\n<p>もう一度表示するには、最新の情報に更新してください。</p>\n");
}

}  // namespace qm
