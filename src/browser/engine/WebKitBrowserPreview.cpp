// Local files the engine shows poorly or not at all get a page of the program's own: text of any
// size at once from its head, Markdown rendered, code highlighted, JSON laid out, tables, and
// archive listings, a player for audio and video. The page is built off the main thread and shown
// under the file's address.
#include "base/Errors.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "previews/render/MediaServer.h"
#include "previews/PreviewKind.h"
#include "previews/PreviewPage.h"
#include "previews/TextDecoding.h"
#include "previews/UnshownFilePage.h"
#include "browser/engine/context/BrowserContext.h"
#include "browser/engine/FindBar.h"
#include "browser/engine/guard/PageGuardMessages.h"
#include "previews/render/SourceHighlight.h"
#include "browser/engine/WebKitBrowser.h"

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>

namespace qm {
namespace {

struct EncodingChoice {
    const char* encoding;  // "" for the one found in the file
    const char* label;
};

constexpr std::array kEncodings{
    EncodingChoice{"", "自動"},
    EncodingChoice{"SHIFT_JIS", "日本語 (Shift_JIS)"},
    EncodingChoice{"EUC-JP", "日本語 (EUC-JP)"},
    EncodingChoice{"ISO-2022-JP", "日本語 (ISO-2022-JP)"},
    EncodingChoice{"UTF-8", "Unicode (UTF-8)"},
    EncodingChoice{"UTF-16LE", "Unicode (UTF-16LE)"},
    EncodingChoice{"UTF-16BE", "Unicode (UTF-16BE)"},
    EncodingChoice{"WINDOWS-1252", "西欧 (Windows-1252)"},
    EncodingChoice{"ISO-8859-15", "西欧 (ISO-8859-15)"},
};

struct MadePageJob {
    std::uint64_t request = 0;
    std::string uri, path, mime_type, encoding;
    std::string whole_token;  // granted for "すべて表示" before the page is built
    PreviewKind kind = PreviewKind::text;
    FileHead head;           // for code, highlighted on the main thread
    std::uint64_t size = 0;  // for media, whose page is made on the main thread
    std::string page;        // every other kind
};

// A player's page waiting for the page guard to let the player through to its address.
struct PendingMediaPage {
    WebKitBrowser* browser;
    std::uint64_t request;
    std::string uri, page;
};

std::string lower_name(const std::string& path) {
    GCharPtr lower(g_ascii_strdown(path.c_str(), -1));
    return lower.get();
}

// The page for a file that cannot be read, or for an archive, with what is known of it.
std::string unshown_page(const MadePageJob& job, std::optional<ArchiveListing> archive) {
    UnshownResource resource;
    resource.location = job.path;
    resource.mime_type = job.mime_type;
    resource.type_description = content_type_description(job.mime_type);
    GStatBuf status;
    if (g_stat(job.path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        resource.size = static_cast<std::uint64_t>(status.st_size);
    resource.archive = std::move(archive);
    return unshown_file_page(resource);
}

void build_page(MadePageJob& job) {
    try {
        if (job.kind == PreviewKind::archive) {
            job.page = unshown_page(job, list_archive(job.path));
            return;
        }
        if (job.kind == PreviewKind::media) {
            GStatBuf status;
            if (g_stat(job.path.c_str(), &status) == 0)
                job.size = static_cast<std::uint64_t>(status.st_size);
            return;
        }
        if (job.kind == PreviewKind::picture) {
            job.page = picture_page(job.path, job.uri);
            return;
        }
        if (job.kind == PreviewKind::engine) {
            // The file's own page, read in the encoding chosen for it and handed over as UTF-8,
            // which the engine then takes over any charset the page declares.
            GCharPtr bytes;
            gsize length = 0;
            if (!g_file_get_contents(job.path.c_str(), out_ptr(bytes), &length, nullptr))
                throw std::runtime_error("cannot read");
            job.page = decode_text(std::string_view(bytes.get(), length), job.encoding);
            return;
        }
        const std::size_t limit = job.kind == PreviewKind::markdown ? kMarkdownHeadBytes
                                  : job.kind == PreviewKind::code   ? kCodeHeadBytes
                                                                    : kTextHeadBytes;
        job.head = read_file_head(job.path, limit, job.encoding);
        job.head.whole_token = job.whole_token;
        switch (job.kind) {
        case PreviewKind::markdown: job.page = markdown_page(job.head); break;
        case PreviewKind::json: job.page = json_page(job.head); break;
        case PreviewKind::delimited: {
            const bool tabs = lower_name(job.path).ends_with(".tsv") ||
                              job.mime_type == "text/tab-separated-values";
            job.page = delimited_page(job.head, tabs ? '\t' : ',');
            break;
        }
        case PreviewKind::code: break;  // highlighted on the main thread
        default: job.page = text_page(job.head);
        }
    } catch (const std::exception&) {
        job.kind = PreviewKind::archive;  // shown as it is, without a listing
        job.head = {};
        job.page = unshown_page(job, std::nullopt);
    }
}

void run_job(GTask* task, gpointer, gpointer data, GCancellable*) {
    build_page(*static_cast<MadePageJob*>(data));
    g_task_return_boolean(task, TRUE);
}

}  // namespace

std::string shown_location(const std::string& uri) {
    std::string path, encoding;
    if (parse_whole_text_address(uri, path, encoding)) return path;
    return uri_to_location(uri);
}

bool WebKitBrowser::show_made_page(WebKitResponsePolicyDecision* decision, const std::string& uri,
                                   const std::string& mime_type) {
    const std::string path = uri_to_location(uri);
    if (path == uri) return false;  // not a local file
    // Only a regular file has a head to read; a pipe would hold the reading thread for good.
    GStatBuf status;
    if (g_stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return show_folder_page(decision, uri, path);
    if (g_stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const PreviewKind kind = preview_kind(path, mime_type);
    // A page the engine shows is read by us only when an encoding was chosen for it by hand.
    const bool reread = kind == PreviewKind::engine && encodings_.count(path) > 0 &&
                        (mime_type.rfind("text/", 0) == 0 || mime_type == "application/xhtml+xml");
    if (kind == PreviewKind::engine && !reread) return false;
    auto job = std::make_unique<MadePageJob>();
    job->request = ++made_page_request_;
    job->uri = uri;
    job->path = path;
    job->mime_type = mime_type;
    job->kind = kind;
    if (auto chosen = encodings_.find(path); chosen != encodings_.end())
        job->encoding = chosen->second;
    if (kind != PreviewKind::media && kind != PreviewKind::archive)
        job->whole_token = address_grants().grant(view_.get(), AddressGrant{path, job->encoding});
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    replacing_response_ = true;
    GTask* task = g_task_new(nullptr, cancellable_.get(), on_made_page_built, this);
    g_task_set_task_data(task, job.release(),
                         [](gpointer data) { delete static_cast<MadePageJob*>(data); });
    g_task_run_in_thread(task, run_job);
    g_object_unref(task);
    return true;
}

void WebKitBrowser::on_made_page_built(GObject*, GAsyncResult* result, gpointer self) {
    GErrorPtr error;
    if (!g_task_propagate_boolean(G_TASK(result), out_ptr(error))) return;  // the browser has gone
    auto& job = *static_cast<MadePageJob*>(g_task_get_task_data(G_TASK(result)));
    guarded([&] {
        auto& browser = *static_cast<WebKitBrowser*>(self);
        // Another file was asked for meanwhile: this one's page would hide it.
        if (job.request != browser.made_page_request_) return;
        if (job.kind == PreviewKind::media) {
            browser.show_media_page(job.uri, job.path, job.mime_type, job.size);
            return;
        }
        if (job.kind == PreviewKind::code)
            job.page =
                code_page(job.head, highlighted_lines(job.head.text, job.path, job.mime_type));
        browser.made_page_uri_ = job.uri;
        browser.made_page_whole_address_.clear();
        // The grant says what the page's link leads to, in the encoding the head was read in.
        if (AddressGrant* whole = address_grants().find(job.whole_token, browser.view_.get());
            whole && !job.head.path.empty() && !job.head.whole()) {
            whole->encoding = job.head.encoding;
            browser.made_page_whole_address_ =
                whole_text_address(job.whole_token, job.path, job.head.encoding);
        }
        webkit_web_view_load_alternate_html(browser.view_.get(), job.page.c_str(), job.uri.c_str(),
                                            job.uri.c_str());
    });
}

void WebKitBrowser::show_media_page(const std::string& uri, const std::string& path,
                                    const std::string& mimeType, std::uint64_t size) {
    const std::optional<MediaType> type = media_type(path, mimeType);
    std::string address;
    if (type) {
        quietly([&] {
            if (!media_) media_ = std::make_unique<MediaServer>();
            address = media_->serve(path, type->content_type);
        });
    }
    made_page_uri_ = uri;
    made_page_whole_address_.clear();
    if (address.empty()) {
        // No server to be had: the file is named on our page, as a format we cannot play.
        MadePageJob job;
        job.path = path;
        job.mime_type = mimeType;
        const std::string page = unshown_page(job, std::nullopt);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
        return;
    }
    media_page_uri_ = uri;
    // The page guard refuses the loopback to a local page: it learns the one address this page
    // plays from before the page is there to ask for it.
    auto* pending = new PendingMediaPage{this, made_page_request_, uri,
                                         media_page(path, address, type->video, size)};
    webkit_web_view_send_message_to_page(
        view_.get(),
        webkit_user_message_new(kAllowMediaMessage,
                                g_variant_new("(ss)", uri.c_str(), address.c_str())),
        cancellable_.get(), on_media_allowed, pending);
}

void WebKitBrowser::on_media_allowed(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingMediaPage> pending(static_cast<PendingMediaPage*>(data));
    GErrorPtr error;
    auto reply = GObjectRef<WebKitUserMessage>::adopt(
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, out_ptr(error)));
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;  // the browser has gone
    guarded([&] {
        WebKitBrowser& browser = *pending->browser;
        if (pending->request != browser.made_page_request_) return;
        webkit_web_view_load_alternate_html(browser.view_.get(), pending->page.c_str(),
                                            pending->uri.c_str(), pending->uri.c_str());
    });
}

void WebKitBrowser::show_whole_text() {
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    if (!uri || made_page_uri_ != uri || made_page_whole_address_.empty()) return;
    find_bar_->close();
    ++made_page_request_;
    request_unstarted_ = true;
    webkit_web_view_load_uri(view_.get(), made_page_whole_address_.c_str());
}

void WebKitBrowser::open_find_bar() {
    make_view();
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    find_bar_->open(uri && made_page_uri_ == uri && !made_page_whole_address_.empty());
}

bool WebKitBrowser::on_view_key_press(GdkEventKey* event) {
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers == GDK_CONTROL_MASK &&
        (event->keyval == GDK_KEY_f || event->keyval == GDK_KEY_F)) {
        open_find_bar();
        return true;
    }
    return false;
}

std::string WebKitBrowser::chosen_encoding() const {
    auto chosen = encodings_.find(location());
    return chosen == encodings_.end() ? std::string() : chosen->second;
}

void WebKitBrowser::choose_encoding(const std::string& encoding) {
    const std::string path = location();
    if (path.empty()) return;
    if (encoding.empty()) {
        encodings_.erase(path);
    } else {
        encodings_[path] = encoding;
    }
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    std::string file, shownEncoding;
    ++made_page_request_;
    request_unstarted_ = true;
    if (uri && parse_whole_text_address(uri, file, shownEncoding) && !encoding.empty()) {
        // The whole text stays whole, read in the encoding chosen.
        const std::string token = address_grants().grant(view_.get(), AddressGrant{file, encoding});
        webkit_web_view_load_uri(view_.get(), whole_text_address(token, file, encoding).c_str());
        return;
    }
    // The file is read anew; its response comes to show_made_page, which knows the choice.
    GCharPtr fileUri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (fileUri) load_address(fileUri.get());
}

// The page's own menu gains the find bar and the choice of encoding.
bool WebKitBrowser::add_own_menu_entries(WebKitContextMenu* menu) {
    if (!actions_) {
        actions_ = GObjectRef<GSimpleActionGroup>::adopt(g_simple_action_group_new());
        GSimpleAction* find = g_simple_action_new("find", nullptr);
        g_signal_connect(find, "activate",
                         G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
                             guarded([&] { static_cast<WebKitBrowser*>(self)->open_find_bar(); });
                         }),
                         this);
        g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(find));
        g_object_unref(find);
        GSimpleAction* encoding = g_simple_action_new("encoding", G_VARIANT_TYPE_STRING);
        g_signal_connect(encoding, "activate",
                         G_CALLBACK(+[](GSimpleAction*, GVariant* value, gpointer self) {
                             guarded([&] {
                                 static_cast<WebKitBrowser*>(self)->choose_encoding(
                                     g_variant_get_string(value, nullptr));
                             });
                         }),
                         this);
        g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(encoding));
        g_object_unref(encoding);
    }
    GAction* find = g_action_map_lookup_action(G_ACTION_MAP(actions_.get()), "find");
    GAction* encoding = g_action_map_lookup_action(G_ACTION_MAP(actions_.get()), "encoding");
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_gaction(find, "ページ内を検索(_F)...", nullptr));
    WebKitContextMenu* encodings = webkit_context_menu_new();
    const std::string chosen = chosen_encoding();
    for (const EncodingChoice& choice : kEncodings) {
        const std::string label =
            std::string(chosen == choice.encoding ? "● " : "　 ") + choice.label;
        webkit_context_menu_append(encodings, webkit_context_menu_item_new_from_gaction(
                                                  encoding, label.c_str(),
                                                  g_variant_new_string(choice.encoding)));
    }
    webkit_context_menu_append(menu,
                               webkit_context_menu_item_new_with_submenu("エンコード", encodings));
    return false;
}

}  // namespace qm
