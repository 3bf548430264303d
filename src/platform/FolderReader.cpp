/*
 * Drives one folder read as a chain of callbacks on the main loop. OnEnumerating opens the folder,
 * OnFiles asks for batch after batch and sends each one to a worker, and the last piece to come in
 * starts the merge that ends in Deliver. The job's shared state is changed on the main thread
 * alone, so it needs no lock; workers touch their own work object. An empty done marks the read as
 * abandoned, and callbacks still on their way check it and let their results go.
 */
#include "platform/FolderReader.h"

#include "platform/Errors.h"
#include "platform/GHandles.h"

#include <utility>
#include <vector>

namespace qm {

// One read, touched only on the main thread. GIO's callbacks each hold a reference, so the job
// outlives a cancelled reader until GIO has reported back.
struct TFolderReadJob {
    TFolderReadJob(TShellObjectTypes typesWanted, TFolderReader::TDone doneWith)
        : types(typesWanted), done(std::move(doneWith)), cancellable(g_cancellable_new()) {}

    TShellObjectTypes types;
    TFolderReader::TDone done;  // emptied when the read is abandoned
    TGObject<GCancellable> cancellable;
    TGObject<GFileEnumerator> enumerator;
    std::vector<TFolderListing> parts;
    // Batches sent to a worker whose Finish has not run yet; the merge waits for it to reach 0.
    int batchesInWork = 0;
    bool enumerated = false;
};

namespace {

using TJobRef = std::shared_ptr<TFolderReadJob>;

// The reference handed to GIO as user data, taken back in the callback.
gpointer HandOver(const TJobRef& job) { return std::make_unique<TJobRef>(job).release(); }
// Moves the reference out and frees its heap holder, so it must be called exactly once for each
// HandOver.
TJobRef TakeBack(gpointer data) { return std::move(*std::unique_ptr<TJobRef>(static_cast<TJobRef*>(data))); }

void Deliver(const TJobRef& job, TFolderListing listing) {
    // Emptied before the call, so done runs at most once and stays alive in this frame even if it
    // drops the job or starts another read.
    TFolderReader::TDone done = std::exchange(job->done, nullptr);
    if (done) done(std::move(listing));
}

// Work for a worker thread: Run() there, touching nothing but itself, then Finish(job) back
// on the main thread.
template <class Work>
void OnWorkDone(GObject*, GAsyncResult* result, gpointer data) {
    // GTask calls back in the main context it was created in, which puts Finish on the main
    // thread.
    TJobRef job = TakeBack(data);
    Guarded([&] { static_cast<Work*>(g_task_get_task_data(G_TASK(result)))->Finish(job); });
}

template <class Work>
void RunInThread(const TJobRef& job, std::unique_ptr<Work> work) {
    TGObject<GTask> task(g_task_new(nullptr, nullptr, OnWorkDone<Work>, HandOver(job)));
    // The task owns the work from here and deletes it with this function, so Finish may move
    // results out but must not free the object.
    g_task_set_task_data(task.get(), work.release(),
                         [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
    g_task_run_in_thread(task.get(), [](GTask* self, gpointer, gpointer data, GCancellable*) {
        // A failure in Run is swallowed so that the task still returns and Finish still runs;
        // without that, batchesInWork would not come back down and the read would not end.
        Quietly([&] { static_cast<Work*>(data)->Run(); });
        g_task_return_boolean(self, TRUE);
    });
}

// The whole read, merged and sorted.
struct TMergeWork {
    std::vector<TFolderListing> parts;
    TFolderListing merged;

    void Run() {
        merged = MergeFolderListings(std::move(parts));
        SortFolderEntries(merged.entries);
        DropSortKeys(merged.entries);
    }
    void Finish(const TJobRef& job) {
        job->enumerator.reset();
        Deliver(job, std::move(merged));
    }
};

void MergeWhenAllIn(const TJobRef& job) {
    // Called both at the end of the enumeration and after each batch, since either can come last.
    // With 4500 items there are three batches and then an empty answer; if that answer comes while
    // one batch is still in work, that batch's Finish starts the merge.
    if (!job->enumerated || job->batchesInWork > 0 || !job->done) return;
    auto work = std::make_unique<TMergeWork>();
    work->parts = std::move(job->parts);
    RunInThread(job, std::move(work));
}

// One batch of GIO's file information, filtered and given sort keys.
struct TBatchWork {
    TBatchWork(GList* batch, TShellObjectTypes types) : files(batch), collector(types) {}
    ~TBatchWork() { g_list_free_full(files, g_object_unref); }
    TBatchWork(const TBatchWork&) = delete;
    TBatchWork& operator=(const TBatchWork&) = delete;

    void Run() {
        for (GList* item = files; item; item = item->next) collector.Add(G_FILE_INFO(item->data));
        part = collector.Take();
    }
    void Finish(const TJobRef& job) {
        --job->batchesInWork;
        // Parts arrive in the order the workers finish, not the order read; the final sort makes
        // that harmless.
        job->parts.push_back(std::move(part));
        MergeWhenAllIn(job);
    }

    GList* files;
    TFolderEntryCollector collector;
    TFolderListing part;
};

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
        // Cancelled while the answer was on its way: files already read still belong to us and
        // must be released.
        if (!job->done) {
            g_list_free_full(files, g_object_unref);
            return;
        }
        if (!files) {
            // The end, or a folder that went away while being read: show what was read.
            job->enumerated = true;
            MergeWhenAllIn(job);
            return;
        }
        // Asking for the next batch before this one is processed keeps reading and filtering in
        // parallel. GIO allows one pending request per enumerator, which holds here because the
        // previous one has just finished.
        RequestFiles(job);
        ++job->batchesInWork;
        RunInThread(job, std::make_unique<TBatchWork>(files, job->types));
    });
}

void OnEnumerating(GObject* source, GAsyncResult* result, gpointer data) {
    TJobRef job = TakeBack(data);
    Guarded([&] {
        GError* rawError = nullptr;
        GFileEnumerator* enumerator = g_file_enumerate_children_finish(G_FILE(source), result, &rawError);
        TGError error(rawError);
        // Stored before the check for cancelling, so an enumerator that arrives too late is still
        // released with the job.
        job->enumerator.reset(enumerator);
        if (!job->done) return;
        if (!enumerator) {
            TFolderListing unreadable;
            unreadable.readable = false;
            Deliver(job, std::move(unreadable));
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
        // Cleared before done runs, so Busy() is already false there and done may call Start again
        // without cancelling its own finished read.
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
    // Emptying done matters as well as cancelling: a callback may already be queued, and the
    // function holds a pointer to this reader, which may be about to go away.
    job_->done = nullptr;
    g_cancellable_cancel(job_->cancellable.get());
    job_.reset();
}

}  // namespace qm
