// Local files the engine shows poorly or not at all get a made page: text of any
// size at once from its head, Markdown rendered, code highlighted, JSON laid out, tables, and
// archive listings, a player for audio and video. The page is built off the main thread and shown
// under the file's address.
#include "base/Errors.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/engine/FindBar.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/engine/context/BrowserContext.h"
#include "browser/engine/guard/PageGuardMessages.h"
#include "browser/engine/pages/MadePageColours.h"
#include "previews/PreviewKind.h"
#include "previews/PreviewPage.h"
#include "previews/UnshownFilePage.h"
#include "previews/fonts/FontPage.h"
#include "previews/render/FencedCodeColours.h"
#include "previews/render/MediaServer.h"
#include "previews/render/PictureFacts.h"
#include "previews/text/TextDecoding.h"

#include <webkit2/webkit2.h>

#include <glibmm/main.h>

#include <chrono>
#include <memory>

namespace qm {
namespace {

struct MadePageJob {
    std::uint64_t request = 0;
    MadePageBuild build;
};

// A page waiting for the page guard to let it through to the one address it loads from: a
// player's, or a font's faces.
struct PendingPage {
    WebKitBrowser* browser;
    std::uint64_t request;
    std::string uri, page;
};

void run_job(GTask* task, gpointer, gpointer data, GCancellable*) {
    MadePageBuild& build = static_cast<MadePageJob*>(data)->build;
    if (build.kind == PreviewKind::picture)
        build.picture = read_picture_facts(build.path, build.mime_type);
    build_made_page(build);
    g_task_return_boolean(task, TRUE);
}

}  // namespace

std::string shown_location(const std::string& uri) {
    std::string path, encoding;
    if (parse_whole_text_address(uri, path, encoding)) return path;
    return uri_to_location(uri);
}

std::string document_address(const std::string& uri) { return uri.substr(0, uri.find('#')); }

bool WebKitBrowser::made_page_shown() const {
    const gchar* uri = view_ ? webkit_web_view_get_uri(view_.get()) : nullptr;
    return uri && !made_page_uri_.empty() && document_address(uri) == made_page_uri_;
}

bool WebKitBrowser::show_made_page(WebKitResponsePolicyDecision* decision, const std::string& uri,
                                   const std::string& mime_type) {
    // A made page's heading ("#faq") is on the same page: going back to one makes the page anew.
    const std::string document = document_address(uri);
    const std::string path = uri_to_location(document);
    if (path == document) return false;  // not a local file
    const PreviewChoice choice =
        choose_preview(file_type(path), path, mime_type, encodings_.count(path) > 0);
    if (choice.route == PreviewRoute::folder_listing) return show_folder_page(decision, uri, path);
    if (choice.route == PreviewRoute::engine) return false;
    if (choice.kind == PreviewKind::document) return show_document(decision, uri, path);
    auto job = std::make_unique<MadePageJob>();
    job->request = ++made_page_request_;
    drop_made_page_work();
    made_page_cancellable_ = GObjectRef<GCancellable>::adopt(g_cancellable_new());
    MadePageBuild& build = job->build;
    build.cancelled = [cancellable = made_page_cancellable_] {
        return g_cancellable_is_cancelled(cancellable.get()) != FALSE;
    };
    build.uri = uri;
    build.path = path;
    build.mime_type = mime_type;
    build.kind = choice.kind;
    if (auto chosen = encodings_.find(path); chosen != encodings_.end())
        build.encoding = chosen->second;
    if (choice.whole_text_grant)
        build.whole_token = address_grants().grant(view_.get(), AddressGrant{path, build.encoding});
    if (choice.kind == PreviewKind::font)
        build.faces_token = address_grants().grant(view_.get(), AddressGrant{path, {}});
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    load_.replace_response();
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
        MadePageBuild& build = job.build;
        browser.made_page_faces_token_.clear();
        if (build.kind == PreviewKind::media) {
            browser.show_media_page(build.uri, build.path, build.mime_type, build.size);
            return;
        }
        if (build.kind == PreviewKind::font) {
            // The page loads its faces from the one address granted it, which the guard learns
            // first.
            browser.made_page_uri_ = document_address(build.uri);
            browser.made_page_whole_address_.clear();
            browser.made_page_faces_token_ = build.faces_token;
            browser.allow_then_show(kAllowFontsMessage, build.uri,
                                    font_faces_address(build.faces_token), std::move(build.page));
            return;
        }
        if (build.kind == PreviewKind::code && !build.head.path.empty()) {
            // Coloured on this thread a slice at a time; the build is kept for the page's bar.
            auto kept = std::make_shared<MadePageBuild>(std::move(build));
            browser.colours_ = std::make_unique<MadePageColours>(
                browser.view_.get(), job.request, kept->head, std::move(kept->page), kept->path,
                kept->mime_type, [&browser, kept](const std::string& page) {
                    browser.show_built_page(*kept, page);
                });
            return;
        }
        if (build.kind == PreviewKind::markdown && !build.code.empty()) {
            browser.colour_then_show(std::move(build));
            return;
        }
        browser.show_built_page(build, build.page);
    });
}

void WebKitBrowser::show_built_page(const MadePageBuild& build, const std::string& page) {
    made_page_uri_ = document_address(build.uri);
    made_page_whole_address_.clear();
    // The grant says what the page's link leads to, in the encoding the head was read in.
    if (AddressGrant* whole = address_grants().find(build.whole_token, view_.get());
        whole && !build.head.path.empty() && !build.head.whole()) {
        whole->encoding = build.head.encoding;
        made_page_whole_address_ =
            whole_text_address(build.whole_token, build.path, build.head.encoding);
    }
    webkit_web_view_load_alternate_html(view_.get(), page.c_str(), build.uri.c_str(),
                                        build.uri.c_str());
}

void WebKitBrowser::colour_then_show(MadePageBuild build) {
    // A dispatch colours for this long, so that the window and the engine's events keep moving.
    constexpr std::chrono::milliseconds kSlice{8};
    auto colouring =
        std::make_shared<FencedCodeColouring>(std::move(build.page), std::move(build.code));
    auto shown = std::make_shared<MadePageBuild>(std::move(build));
    Glib::signal_idle().connect(
        [this, colouring, shown, request = made_page_request_,
         alive = std::weak_ptr<bool>(alive_)] {
            // Another file was asked for meanwhile: its page is on its way.
            if (!alive.lock() || request != made_page_request_) return false;
            bool again = false;  // a failure ends the colouring, as a page shown does
            guarded([&] {
                again = !colouring->colour_for(kSlice);
                if (again) return;
                shown->page = colouring->take_page();
                show_built_page(*shown, shown->page);
            });
            return again;
        },
        G_PRIORITY_DEFAULT);
}

void WebKitBrowser::drop_made_page_work() {
    if (made_page_cancellable_) g_cancellable_cancel(made_page_cancellable_.get());
    made_page_cancellable_ = {};
    colours_.reset();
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
    made_page_uri_ = document_address(uri);
    made_page_whole_address_.clear();
    if (address.empty()) {
        // No server to be had: the file is named on our page, as a format we cannot play.
        const std::string page = unshown_local_file_page(path, mimeType);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
        return;
    }
    media_page_uri_ = uri;
    // The page guard refuses the loopback to a local page: it learns the one address this page
    // plays from before the page is there to ask for it.
    allow_then_show(kAllowMediaMessage, uri, address, media_page(path, address, type->video, size));
}

void WebKitBrowser::allow_then_show(const char* message, const std::string& uri,
                                    const std::string& address, std::string page) {
    auto* pending = new PendingPage{this, made_page_request_, uri, std::move(page)};
    webkit_web_view_send_message_to_page(
        view_.get(),
        webkit_user_message_new(message, g_variant_new("(ss)", uri.c_str(), address.c_str())),
        cancellable_.get(), on_page_allowed, pending);
}

void WebKitBrowser::on_page_allowed(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingPage> pending(static_cast<PendingPage*>(data));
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
    if (!made_page_shown() || made_page_whole_address_.empty()) return;
    find_bar_->close();
    view_as(ViewAs::text);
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
    start_request(std::nullopt);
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

}  // namespace qm
