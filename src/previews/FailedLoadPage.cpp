/*
 * Turns a FailedLoad into a heading and a page. failure_text maps the kind to fixed wording, which
 * failed_load_title and failed_load_page share, so both give the same title for a kind. The page
 * then adds the address and, for some kinds, the engine's detail.
 */
#include "previews/FailedLoadPage.h"

#include "base/Text.h"
#include "previews/PageHtml.h"

namespace qm {
namespace {

struct FailureText {
    const char* title;
    const char* explanation;
};

FailureText failure_text(LoadFailure kind) {
    switch (kind) {
    case LoadFailure::not_found:
        return {"ファイルが見つかりません",
                "このアドレスのファイルはありません。名前が変わったか、移動または削除された"
                "可能性があります。"};
    case LoadFailure::access_denied:
        return {"アクセスが拒否されました", "このファイルを読み取る権限がありません。"};
    case LoadFailure::name_not_resolved:
        return {"サーバーが見つかりません",
                "このアドレスのサーバー名を解決できませんでした。アドレスの綴りと、"
                "ネットワークに接続されているかを確認して下さい。"};
    case LoadFailure::no_network:
        return {"ネットワークに接続できません",
                "サーバーに届きませんでした。ネットワークに接続されているかを確認して下さい。"};
    case LoadFailure::refused:
        return {"接続が拒否されました",
                "サーバーが接続を拒否しました。サーバーが動いていないか、ポート番号が"
                "違う可能性があります。"};
    case LoadFailure::restricted_port:
        return {"このポートには接続できません",
                "このアドレスのポート番号は、安全のため接続できないポートです。"};
    case LoadFailure::unsupported:
        return {"このアドレスには対応していません", "この種類のアドレスは読み込めません。"};
    // Leaves the switch for the general wording below, which also serves a value outside the
    // enumeration.
    case LoadFailure::other: break;
    }
    return {"ページを表示できません", "このアドレスを読み込めませんでした。"};
}

}  // namespace

std::string failed_load_title(LoadFailure kind) { return failure_text(kind).title; }

std::string failed_load_page(const FailedLoad& load) {
    FailureText text = failure_text(load.kind);
    const std::string cause = escape_html(display_text(load.cause));
    // The explanation now points into the local string `cause`, which therefore has to outlive the
    // building of the page. The title stays the general one, and a cause given with another kind
    // is ignored.
    if (load.kind == LoadFailure::other && !cause.empty()) text.explanation = cause.c_str();
    std::string rows =
        "<tr><th>アドレス</th><td>" + escape_html(display_text(load.location)) + "</td></tr>\n";
    // The other kinds have an explanation specific enough to stand without the engine's words.
    if ((load.kind == LoadFailure::other || load.kind == LoadFailure::unsupported) &&
        !load.detail.empty())
        rows += "<tr><th>詳細</th><td>" + escape_html(display_text(load.detail)) + "</td></tr>\n";
    return made_page_html({text.title, "", made_page_style(), ""},
                          std::string("<h1>") + text.title + "</h1>\n<p>" + text.explanation +
                              "</p>\n<table>\n" + rows + "</table>\n");
}

}  // namespace qm
