// Office documents are shown as their pages: LibreOffice converts them to PDF off the main
// thread, and the engine's PDF viewer shows the PDF under the document's own address. A page
// naming the file stands in while it converts; another request ends the conversion.
#include "base/Errors.h"
#include "base/GHandles.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/engine/guard/PageGuardMessages.h"
#include "browser/engine/guard/PagePolicy.h"
#include "previews/documents/DocumentConversion.h"
#include "previews/documents/DocumentPage.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

// The engine takes the PDF whole into its web process: a larger one is not shown.
constexpr gsize kShownPdfBytes = gsize{256} << 20;

struct DocumentJob {
    std::uint64_t request = 0;
    std::string uri, path;
    GObjectRef<GCancellable> cancellable;
    ConversionResult result;
    GBytes* pdf = nullptr;
    ~DocumentJob() {
        if (pdf) g_bytes_unref(pdf);
    }
};

void convert_job(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto& job = *static_cast<DocumentJob*>(data);
    job.result = convert_document(job.path, {}, job.cancellable.get());
    if (!job.result.pdf_path.empty()) {
        gchar* bytes = nullptr;
        gsize length = 0;
        if (g_file_get_contents(job.result.pdf_path.c_str(), &bytes, &length, nullptr) &&
            length <= kShownPdfBytes) {
            job.pdf = g_bytes_new_take(bytes, length);
        } else {
            g_free(bytes);
            job.result.outcome = ConversionOutcome::failed;
        }
    }
    g_task_return_boolean(task, TRUE);
}

}  // namespace

struct PendingPdf {
    WebKitBrowser* browser;
    std::uint64_t request;
    std::string uri;
    GBytes* pdf;
    ~PendingPdf() { g_bytes_unref(pdf); }
};

void WebKitBrowser::on_document_pdf_allowed(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingPdf> pending(static_cast<PendingPdf*>(data));
    GErrorPtr error;
    auto reply = GObjectRef<WebKitUserMessage>::adopt(
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, out_ptr(error)));
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // gone
    guarded([&] {
        WebKitBrowser& browser = *pending->browser;
        if (pending->request != browser.made_page_request_) return;
        browser.policy_->prepare_document(pending->uri);
        webkit_web_view_load_bytes(browser.view_.get(), pending->pdf, "application/pdf", nullptr,
                                   pending->uri.c_str());
    });
}

void WebKitBrowser::cancel_document() {
    if (document_cancellable_) g_cancellable_cancel(document_cancellable_.get());
    document_cancellable_.reset();
}

bool WebKitBrowser::show_document(WebKitResponsePolicyDecision* decision, const std::string& uri,
                                  const std::string& path) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    load_.replace_response();
    cancel_document();
    made_page_uri_ = document_address(uri);
    made_page_whole_address_.clear();
    const ConversionOptions options;
    const bool cached = !cached_document_pdf(path, options).empty();
    if (!cached && office_program(options).empty()) {
        const std::string page = document_problem_page(path, ConversionOutcome::not_installed);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
        return true;
    }
    // A cached PDF comes at once; a conversion shows who it is for meanwhile.
    if (!cached) {
        const std::string page = converting_page(path);
        webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
    }
    auto job = std::make_unique<DocumentJob>();
    job->request = made_page_request_;
    job->uri = uri;
    job->path = path;
    job->cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());
    document_cancellable_ = job->cancellable;
    GTask* task = g_task_new(nullptr, job->cancellable.get(), on_document_converted, this);
    g_task_set_task_data(task, job.release(),
                         [](gpointer data) { delete static_cast<DocumentJob*>(data); });
    g_task_run_in_thread(task, convert_job);
    g_object_unref(task);
    return true;
}

void WebKitBrowser::on_document_converted(GObject*, GAsyncResult* result, gpointer self) {
    GErrorPtr error;
    // Cancelled: another request came, or the browser has gone.
    if (!g_task_propagate_boolean(G_TASK(result), out_ptr(error))) return;
    auto& job = *static_cast<DocumentJob*>(g_task_get_task_data(G_TASK(result)));
    guarded([&] {
        auto& browser = *static_cast<WebKitBrowser*>(self);
        if (job.request != browser.made_page_request_) return;
        browser.document_cancellable_.reset();
        if (job.pdf) {
            // The engine's viewer needs the guard's word for this document before it is there.
            auto* pending = new PendingPdf{&browser, job.request, job.uri, g_bytes_ref(job.pdf)};
            webkit_web_view_send_message_to_page(
                browser.view_.get(),
                webkit_user_message_new(kAllowPdfViewerMessage,
                                        g_variant_new("(s)", job.uri.c_str())),
                browser.cancellable_.get(), on_document_pdf_allowed, pending);
            return;
        }
        const std::string page = document_problem_page(job.path, job.result.outcome);
        webkit_web_view_load_alternate_html(browser.view_.get(), page.c_str(), job.uri.c_str(),
                                            job.uri.c_str());
    });
}

}  // namespace qm
