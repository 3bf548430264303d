/*
 * Builds the whole HTML pages shown in place of an office document's own, while it is being
 * converted and when that gives nothing to show. Both public functions put the file's name in a
 * heading above their text and pass title and body to one helper, which adds the shared policy and
 * style. Nothing is kept between calls; the outcome alone picks the wording of a problem page.
 */
#include "previews/documents/DocumentPage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"

namespace qm {
namespace {

// Blocks every load, so the page has only its inline style; a script or an image added to the body
// would not work.
constexpr const char* kPolicy = "default-src 'none'; style-src 'unsafe-inline'";
constexpr const char* kStyle =
    ":root { color-scheme: light dark; }"
    " body { font-family: \"Noto Sans CJK JP\", \"IPAPGothic\", sans-serif; font-size: 13px;"
    " margin: 0; padding: 24px 28px; } h1 { font-size: 16px; margin: 0 0 8px; }"
    " p { margin: 0 0 12px; overflow-wrap: anywhere; }"
    " code { font-family: \"Noto Sans Mono CJK JP\", monospace; }";

std::string name_html(const std::string& path) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    return escape_html(display_file_name(name.get()));
}

// Escapes the title only. The body goes in as markup, so callers must escape what they put into
// it, as name_html does.
std::string page(const std::string& title, const std::string& body) {
    return made_page_html({escape_html(title), kPolicy, kStyle, ""}, body);
}

}  // namespace

std::string converting_page(const std::string& path) {
    return page(kConvertingTitle, "<h1>" + name_html(path) + "</h1>\n<p>" + kConvertingTitle +
                                      ": 文書のページを LibreOffice で作成しています…</p>\n");
}

std::string document_problem_page(const std::string& path, ConversionOutcome outcome) {
    std::string lead;
    switch (outcome) {
    case ConversionOutcome::not_installed:
        return page(
            "LibreOffice がありません",
            "<h1>" + name_html(path) +
                "</h1>\n<p>この文書を表示するには LibreOffice が必要です。"
                "次のパッケージをインストールしてください。</p>\n<p><code>sudo apt install " +
                std::string(kOfficePackages) + "</code></p>\n");
    case ConversionOutcome::timed_out:
        lead = "文書の変換が " + std::to_string(kConversionSeconds) +
               " 秒以内に終わらなかったため、表示をあきらめました。";
        break;
    // Takes every outcome without a case above, so a new one gets this wording until it has its
    // own.
    default:
        lead =
            "この文書を LibreOffice で変換できませんでした。ファイルが壊れている可能性があります。";
    }
    return page("文書を表示できません",
                "<h1>" + name_html(path) + "</h1>\n<p>" + lead +
                    "</p>\n<p>もう一度試すには、最新の情報に更新してください。</p>\n");
}

}  // namespace qm
