#include "platform/FolderReader.h"

#include "platform/Errors.h"
#include "platform/GHandles.h"

#include <utility>

namespace qm {

// One read. GIO's callbacks each hold a reference, so the job outlives a cancelled reader
// until GIO has reported back.
struct TFolderReadJob {
    TFolderReadJob(TShellObjectTypes types, TFolderReader::TDone doneWith)
        : collector(types), done(std::move(doneWith)), cancellable(g_cancellable_new()) {}

    TFolderEntryCollector collector;
    TFolderReader::TDone done;  // emptied when the read is abandoned
    TGObject<GCancellable> cancellable;
    TGObject<GFileEnumerator> enumerator;
};

namespace {

using TJobRef = std::shared_ptr<TFolderReadJob>;

// The reference handed to GIO as user data, taken back in the callback.
gpointer HandOver(const TJobRef& job) { return std::make_unique<TJobRef>(job).release(); }
TJobRef TakeBack(gpointer data) { return std::move(*std::unique_ptr<TJobRef>(static_cast<TJobRef*>(data))); }

void Finish(const TJobRef& job, bool readable) {
    TFolderListing listing = job->collector.Finish(false);
    listing.readable = readable;
    job->enumerator.reset();
    TFolderReader::TDone done = std::exchange(job->done, nullptr);
    if (done) done(std::move(listing));
}

void OnFiles(GObject* source, GAsyncResult* result, gpointer data);

void RequestFiles(const TJobRef& job) {
    g_file_enumerator_next_files_async(job->enumerator.get(), TFolderReader::kBatchSize,
                                       G_PRIORITY_DEFAULT, job->cancellable.get(), OnFiles,
                                       HandOver(job));
}

void OnFiles(GObject* source, GAsyncResult* result, gpointer data) {
    TJobRef job = TakeBack(data);
    Guarded([&] {
        GError* rawError = nullptr;
        GList* files = g_file_enumerator_next_files_finish(G_FILE_ENUMERATOR(source), result, &rawError);
        TGError error(rawError);
        if (!job->done) {
            g_list_free_full(files, g_object_unref);
            return;
        }
        if (!files) {
            // The end, or a folder that went away while being read: show what was read.
            Finish(job, true);
            return;
        }
        RequestFiles(job);  // GIO reads the next batch while this one is sorted in
        for (GList* item = files; item; item = item->next) job->collector.Add(G_FILE_INFO(item->data));
        g_list_free_full(files, g_object_unref);
    });
}

void OnEnumerating(GObject* source, GAsyncResult* result, gpointer data) {
    TJobRef job = TakeBack(data);
    Guarded([&] {
        GError* rawError = nullptr;
        GFileEnumerator* enumerator = g_file_enumerate_children_finish(G_FILE(source), result, &rawError);
        TGError error(rawError);
        job->enumerator.reset(enumerator);
        if (!job->done) return;
        if (!enumerator) {
            Finish(job, false);
            return;
        }
        RequestFiles(job);
    });
}

}  // namespace

TFolderReader::~TFolderReader() { Cancel(); }

void TFolderReader::Start(const std::string& folder, TShellObjectTypes types, TDone done) {
    Cancel();
    job_ = std::make_shared<TFolderReadJob>(types, [this, done = std::move(done)](TFolderListing listing) {
        job_.reset();
        done(std::move(listing));
    });
    TGObject<GFile> file(g_file_new_for_path(folder.c_str()));
    g_file_enumerate_children_async(file.get(), kFolderEntryAttributes, G_FILE_QUERY_INFO_NONE,
                                    G_PRIORITY_DEFAULT, job_->cancellable.get(), OnEnumerating,
                                    HandOver(job_));
}

void TFolderReader::Cancel() {
    if (!job_) return;
    job_->done = nullptr;
    g_cancellable_cancel(job_->cancellable.get());
    job_.reset();
}

}  // namespace qm
