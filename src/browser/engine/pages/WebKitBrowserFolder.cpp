// A local folder opened in the pane gets the program's own listing in place of the engine's,
// read off the main thread and shown under the folder's address.
#include "base/Errors.h"
#include "browser/engine/WebKitBrowser.h"
#include "previews/FailedLoadPage.h"
#include "previews/FolderListingPage.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

// The main thread fills in all but `page`, which the worker writes; the worker leaves `browser`
// alone, as it is for the callback on the main thread.
struct FolderPageJob {
    WebKitBrowser* browser = nullptr;
    std::uint64_t request = 0;
    std::string uri, path, page;
};

void build_folder_page(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto& job = *static_cast<FolderPageJob*>(data);
    // No exception may leave a thread function of GLib's, so a folder that can't be read becomes a
    // page giving the reason, and the task still succeeds.
    try {
        job.page = folder_listing_page(job.path, read_listed_items(job.path));
    } catch (const std::exception& error) {
        job.page = failed_load_page({LoadFailure::other, job.path, "", error.what()});
    }
    g_task_return_boolean(task, TRUE);
}

}  // namespace

bool WebKitBrowser::show_folder_page(WebKitResponsePolicyDecision* decision, const std::string& uri,
                                     const std::string& path) {
    auto job = std::make_unique<FolderPageJob>();
    job->browser = this;
    // Taking a new number makes the pages still being built for earlier requests stale: their
    // callbacks compare numbers and drop them.
    job->request = ++made_page_request_;
    job->uri = uri;
    // Trailing slashes go, but the root keeps its own: "/srv/a//" becomes "/srv/a", "/" stays.
    job->path = path;
    while (job->path.size() > 1 && job->path.back() == '/') job->path.pop_back();
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    load_.replace_response();
    GTask* task = g_task_new(
        nullptr, cancellable_.get(),
        [](GObject*, GAsyncResult* result, gpointer) {
            GErrorPtr error;
            // A cancelled task fails here even though the worker returned TRUE, so `done.browser`
            // is not touched after that.
            if (!g_task_propagate_boolean(G_TASK(result), out_ptr(error))) return;  // gone
            auto& done = *static_cast<FolderPageJob*>(g_task_get_task_data(G_TASK(result)));
            guarded([&] { done.browser->on_folder_page_built(done.request, done.uri, done.page); });
        },
        nullptr);
    // The task owns the job from here and deletes it when its last reference goes, after the
    // callback.
    g_task_set_task_data(task, job.release(),
                         [](gpointer data) { delete static_cast<FolderPageJob*>(data); });
    g_task_run_in_thread(task, build_folder_page);
    g_object_unref(task);
    return true;
}

void WebKitBrowser::on_folder_page_built(std::uint64_t request, const std::string& uri,
                                         const std::string& page) {
    // Another address was asked for meanwhile: this page would hide it.
    if (request != made_page_request_) return;
    made_page_uri_ = document_address(uri);
    // With no whole-text address, show_whole_text does nothing on a listing.
    made_page_whole_address_.clear();
    webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
}

}  // namespace qm
