#include "folders/reading/FolderReader.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "folders/LocalFolder.h"
#include "folders/Worker.h"

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

namespace qm {

// One read, touched only on the main thread. GIO's callbacks each hold a reference, so the job
// outlives a cancelled reader until GIO has reported back.
struct FolderReadJob {
    FolderReadJob(std::string folderToRead, ItemKinds typesWanted, FolderReader::Done doneWith)
        : folder(std::move(folderToRead)),
          types(typesWanted),
          done(std::move(doneWith)),
          cancellable(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {}

    std::string folder;
    ItemKinds types;
    FolderReader::Done first;
    FolderReader::Counted counted;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    FolderReader::Done done;  // emptied when the read is abandoned
    GObjectRef<GCancellable> cancellable;
    GObjectRef<GFileEnumerator> enumerator;
    std::vector<FolderListing> parts;
    int batchesInWork = 0;
    int unreadable_entries = 0;
    bool enumerated = false;
    // A read started with start_with: raised once it is over, and how to deliver it at once.
    std::shared_ptr<WorkFinished> finished;
    std::function<void(FolderReadJob&)> finish_now;
};

namespace {

// Past this many entries that cannot be read, the folder is taken as unreadable from there on.
constexpr int kMostUnreadableEntries = 100000;

using JobRef = std::shared_ptr<FolderReadJob>;

// The reference handed to GIO as user data, taken back in the callback.
gpointer hand_over(const JobRef& job) { return std::make_unique<JobRef>(job).release(); }
JobRef take_back(gpointer data) {
    return std::move(*std::unique_ptr<JobRef>(static_cast<JobRef*>(data)));
}

// GIO's error as the errno value that the local reader would give.
int errno_of(const GError* error) {
    if (!error || error->domain != G_IO_ERROR) return EIO;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
    default: return EIO;
    }
}

void deliver(FolderReadJob& job, FolderListing listing) {
    FolderReader::Done done = std::exchange(job.done, nullptr);
    if (done) done(std::move(listing));
}

// Work for a worker thread: run() there, touching nothing but itself, then finish(job) back
// on the main thread.
template <class Work>
void run_in_thread(const JobRef& job, std::unique_ptr<Work> work) {
    std::shared_ptr<Work> shared = std::move(work);
    run_on_worker([shared] { shared->run(); }, [shared, job] { shared->finish(job); });
}

// The whole read, merged and sorted.
struct MergeWork {
    std::vector<FolderListing> parts;
    FolderListing merged;

    void run() {
        merged = merge_folder_listings(std::move(parts));
        sort_folder_entries(merged.entries);
        drop_sort_keys(merged.entries);
    }
    void finish(const JobRef& job) {
        job->enumerator.reset();
        merged.through_gio = true;
        deliver(*job, std::move(merged));
    }
};

void merge_when_all_in(const JobRef& job) {
    if (!job->enumerated || job->batchesInWork > 0 || !job->done) return;
    auto work = std::make_unique<MergeWork>();
    work->parts = std::move(job->parts);
    run_in_thread(job, std::move(work));
}

// One batch of GIO's file information, filtered and given sort keys.
struct BatchWork {
    BatchWork(GObjectListPtr batch, ItemKinds types) : files(std::move(batch)), collector(types) {}

    void run() {
        for (GList* item = files.get(); item; item = item->next)
            collector.add(G_FILE_INFO(item->data));
        part = collector.take();
    }
    void finish(const JobRef& job) {
        --job->batchesInWork;
        job->parts.push_back(std::move(part));
        merge_when_all_in(job);
    }

    GObjectListPtr files;
    FolderEntryCollector collector;
    FolderListing part;
};

void on_files(GObject* source, GAsyncResult* result, gpointer data);

void request_files(const JobRef& job) {
    g_file_enumerator_next_files_async(job->enumerator.get(), FolderReader::kBatchSize,
                                       G_PRIORITY_DEFAULT, job->cancellable.get(), on_files,
                                       hand_over(job));
}

void on_files(GObject* source, GAsyncResult* result, gpointer data) {
    JobRef job = take_back(data);
    guarded([&] {
        GErrorPtr error;
        GObjectListPtr files(
            g_file_enumerator_next_files_finish(G_FILE_ENUMERATOR(source), result, out_ptr(error)));
        if (!job->done) return;
        if (!files && error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED) &&
            ++job->unreadable_entries < kMostUnreadableEntries) {
            // An entry whose information cannot be read (its path beyond the system's limit, an
            // item gone meanwhile) ends GIO's batch with an error, the entry itself consumed:
            // read on past it, or every name after it would be missing.
            request_files(job);
            return;
        }
        if (!files) {
            // The end, or a folder that went away while being read: show what was read.
            job->enumerated = true;
            merge_when_all_in(job);
            return;
        }
        request_files(job);
        ++job->batchesInWork;
        run_in_thread(job, std::make_unique<BatchWork>(std::move(files), job->types));
    });
}

void on_enumerating(GObject* source, GAsyncResult* result, gpointer data) {
    JobRef job = take_back(data);
    guarded([&] {
        GErrorPtr error;
        job->enumerator = GObjectRef<GFileEnumerator>::adopt(
            g_file_enumerate_children_finish(G_FILE(source), result, out_ptr(error)));
        if (!job->done) return;
        if (!job->enumerator) {
            FolderListing unreadable;
            unreadable.readable = false;
            unreadable.through_gio = true;
            unreadable.error = errno_of(error.get());
            deliver(*job, std::move(unreadable));
            return;
        }
        request_files(job);
    });
}

void read_with_gio(const JobRef& job) {
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(job->folder.c_str()));
    g_file_enumerate_children_async(file.get(), kFolderEntryAttributes, G_FILE_QUERY_INFO_NONE,
                                    G_PRIORITY_DEFAULT, job->cancellable.get(), on_enumerating,
                                    hand_over(job));
}

// Runs `step` on the job from the main loop, never after the whole read has been delivered nor
// after the read was abandoned. Only the shared pointer's count is touched on the worker, never
// the job itself. Always queued: g_main_context_invoke would run it right there, on the worker,
// whenever the main thread is not inside the main loop at that moment.
void on_main_loop(const JobRef& job, std::function<void(FolderReadJob&)> step) {
    struct Posted {
        JobRef job;
        std::function<void(FolderReadJob&)> step;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            std::unique_ptr<Posted> posted(static_cast<Posted*>(data));
            guarded([&] {
                if (posted->job->done) posted->step(*posted->job);
            });
            return G_SOURCE_REMOVE;
        },
        new Posted{job, std::move(step)}, nullptr);
}

// The whole read of a local folder; any other is handed to GIO from the main loop.
struct LocalReadWork {
    LocalReadWork(const JobRef& job)
        : folder(job->folder), types(job->types), stop(job->stop), self(job) {}

    void run() {
        local = is_local_file_system(folder);
        if (!local) return;
        // A large folder's first items, and how many items its names promise.
        std::function<void(FolderListing)> first;
        if (self->first)
            first = [this](FolderListing part) {
                on_main_loop(self, [part = std::move(part)](FolderReadJob& job) mutable {
                    if (job.first) std::exchange(job.first, nullptr)(std::move(part));
                });
            };
        std::function<void(std::size_t)> counted;
        if (self->counted)
            counted = [this](std::size_t count) {
                on_main_loop(self, [count](FolderReadJob& job) {
                    if (job.counted) job.counted(count);
                });
            };
        listing = read_local_folder(folder, types, *stop, first, counted);
    }
    void finish(const JobRef& job) {
        if (!job->done) return;
        if (local)
            deliver(*job, std::move(listing));
        else
            read_with_gio(job);
    }

    std::string folder;
    ItemKinds types;
    std::shared_ptr<std::atomic<bool>> stop;
    JobRef self;
    bool local = false;
    FolderListing listing;
};

struct ItemsWork {
    std::string folder;
    std::set<std::string> names;
    ItemKinds types;
    FolderListing listing;

    void run() { listing = read_folder_items(folder, names, types); }
    void finish(const JobRef& job) { deliver(*job, std::move(listing)); }
};

// A read of the caller's own, its end also told to a waiting main thread.
struct CustomWork {
    FolderReader::Read read;
    std::shared_ptr<WorkFinished> finished = std::make_shared<WorkFinished>();
    FolderListing listing;

    void run() {
        try {
            listing = read();
        } catch (...) {
            listing = FolderListing{};
            listing.readable = false;
            listing.error = EIO;
        }
        finished->raise();
    }
    // Twice when the main thread waited: the second time finds it delivered.
    void finish(FolderReadJob& job) {
        if (job.done) deliver(job, std::move(listing));
    }
    void finish(const JobRef& job) { finish(*job); }
};

}  // namespace

FolderReader::~FolderReader() { cancel(); }

void FolderReader::start(const std::string& folder, ItemKinds types, Done done, ReadWith with,
                         Done first, Counted counted) {
    cancel();
    job_ = std::make_shared<FolderReadJob>(folder, types,
                                           [this, done = std::move(done)](FolderListing listing) {
                                               job_.reset();
                                               done(std::move(listing));
                                           });
    job_->first = std::move(first);
    job_->counted = std::move(counted);
    if (with == ReadWith::gio)
        read_with_gio(job_);
    else
        run_in_thread(job_, std::make_unique<LocalReadWork>(job_));
}

void FolderReader::start_items(const std::string& folder, std::set<std::string> names,
                               ItemKinds types, Done done) {
    cancel();
    job_ = std::make_shared<FolderReadJob>(folder, types,
                                           [this, done = std::move(done)](FolderListing listing) {
                                               job_.reset();
                                               done(std::move(listing));
                                           });
    auto work = std::make_unique<ItemsWork>();
    work->folder = folder;
    work->names = std::move(names);
    work->types = types;
    run_in_thread(job_, std::move(work));
}

void FolderReader::start_with(Read read, Done done) {
    cancel();
    job_ = std::make_shared<FolderReadJob>(std::string(), ItemKinds{},
                                           [this, done = std::move(done)](FolderListing listing) {
                                               job_.reset();
                                               done(std::move(listing));
                                           });
    auto work = std::make_shared<CustomWork>();
    work->read = std::move(read);
    job_->finished = work->finished;
    job_->finish_now = [work](FolderReadJob& job) { work->finish(job); };
    JobRef job = job_;
    run_on_worker([work] { work->run(); }, [work, job] { work->finish(*job); });
}

bool FolderReader::finish_within(std::chrono::milliseconds wait) {
    if (!job_ || !job_->finished) return false;
    // Held here: delivering lets go of the reader's own reference.
    JobRef job = job_;
    if (!job->finished->wait_for(wait)) return false;
    auto finish = job->finish_now;
    finish(*job);
    return true;
}

void FolderReader::cancel() {
    if (!job_) return;
    job_->done = nullptr;
    job_->stop->store(true);
    g_cancellable_cancel(job_->cancellable.get());
    job_.reset();
}

}  // namespace qm
