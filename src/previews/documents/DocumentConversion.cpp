#include "previews/documents/DocumentConversion.h"

#include "base/GHandles.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {
namespace {

constexpr std::array<std::string_view, 8> kOfficeSuffixes{".docx", ".doc",  ".odt", ".ods",
                                                          ".odp",  ".xlsx", ".xls", ".pptx"};
// Conversions that may run at once, in this program's windows and in other copies of it: each
// takes a profile of its own, since LibreOffice hands its work to whatever instance already holds
// a profile.
constexpr int kProfiles = 8;

// Document macros never run, and a document may not make LibreOffice fetch what it links to.
constexpr const char* kProfileSettings = R"xcu(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)xcu";

std::string lower(const std::string& text) {
    GCharPtr lowered(g_ascii_strdown(text.c_str(), -1));
    return lowered.get();
}

std::string cache_dir_of(const ConversionOptions& options) {
    return options.cache_dir.empty() ? document_cache_dir() : options.cache_dir;
}

// The file as it is now: a change of its bytes, or another file put in its place, names another
// PDF.
std::string cache_key(const std::string& path) {
    GStatBuf status;
    if (g_stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    const std::string identity = path + '\n' + std::to_string(status.st_size) + '\n' +
                                 std::to_string(status.st_mtim.tv_sec) + '.' +
                                 std::to_string(status.st_mtim.tv_nsec) + '\n' +
                                 std::to_string(status.st_ino);
    GCharPtr sum(g_compute_checksum_for_string(G_CHECKSUM_SHA256, identity.c_str(),
                                               static_cast<gssize>(identity.size())));
    return sum.get();
}

std::string absolute_path(const std::string& path) {
    GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
    return absolute.get();
}

// One of the profiles, held until the conversion ends (or the program does).
class ProfileSlot {
public:
    explicit ProfileSlot(const std::string& dir) {
        for (int slot = 0; slot < kProfiles; ++slot) {
            const std::string base = dir + "/profile-" + std::to_string(slot);
            int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fd_ = fd;
                path_ = base;
                return;
            }
            close(fd);
        }
    }
    ~ProfileSlot() {
        if (fd_ >= 0) close(fd_);
    }
    ProfileSlot(const ProfileSlot&) = delete;
    ProfileSlot& operator=(const ProfileSlot&) = delete;
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

bool prepare_profile(const std::string& profile) {
    const std::string user = profile + "/user";
    if (g_mkdir_with_parents(user.c_str(), 0700) != 0) return false;
    const std::string settings = user + "/registrymodifications.xcu";
    if (g_file_test(settings.c_str(), G_FILE_TEST_EXISTS)) return true;
    return g_file_set_contents(settings.c_str(), kProfileSettings, -1, nullptr);
}

void remove_tree(const std::string& dir) {
    if (GDir* listing = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(listing)) {
            const std::string child = dir + "/" + name;
            if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) &&
                !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK))
                remove_tree(child);
            else
                g_unlink(child.c_str());
        }
        g_dir_close(listing);
    }
    g_rmdir(dir.c_str());
}

// The PDF LibreOffice wrote: the one file of that kind in the folder it was given alone.
std::string written_pdf(const std::string& dir) {
    std::string found;
    if (GDir* listing = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(listing)) {
            if (g_str_has_suffix(name, ".pdf")) found = dir + "/" + name;
        }
        g_dir_close(listing);
    }
    return found;
}

// The oldest PDFs (by their last showing) go until the rest fit; `kept`, just made, stays.
void trim_cache(const std::string& dir, std::uint64_t limit, const std::string& kept) {
    struct Entry {
        std::string path;
        std::int64_t used;
        std::uint64_t size;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    if (GDir* listing = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(listing)) {
            if (!g_str_has_suffix(name, ".pdf")) continue;
            const std::string path = dir + "/" + name;
            GStatBuf status;
            if (g_stat(path.c_str(), &status) != 0) continue;
            entries.push_back({path, status.st_mtime, static_cast<std::uint64_t>(status.st_size)});
            total += static_cast<std::uint64_t>(status.st_size);
        }
        g_dir_close(listing);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (total <= limit) break;
        if (entry.path == kept) continue;
        if (g_unlink(entry.path.c_str()) == 0) total -= entry.size;
    }
}

// The child leads a process group of its own, so that LibreOffice's helpers end with it, and
// ends with this program should it die first.
void own_process_group(gpointer) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Killed at once in the thread that cancels: when the program closes, it may end before this
// worker wakes.
void kill_group(GCancellable*, gpointer group) { kill(-GPOINTER_TO_INT(group), SIGKILL); }

struct Wait {
    bool done = false;
    bool cancelled = false;
};

void on_waited(GObject* process, GAsyncResult* result, gpointer data) {
    auto& wait = *static_cast<Wait*>(data);
    GErrorPtr error;
    if (!g_subprocess_wait_finish(G_SUBPROCESS(process), result, out_ptr(error)))
        wait.cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
    wait.done = true;
}

// Runs the converter to its end, or until the time or the person runs out of patience.
ConversionOutcome run_converter(const std::vector<std::string>& argv,
                                std::chrono::milliseconds timeout, GCancellable* cancellable) {
    std::vector<const gchar*> args;
    for (const std::string& arg : argv) args.push_back(arg.c_str());
    args.push_back(nullptr);
    auto launcher = GObjectRef<GSubprocessLauncher>::adopt(
        g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
            G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
    g_subprocess_launcher_set_child_setup(launcher.get(), own_process_group, nullptr, nullptr);
    auto process = GObjectRef<GSubprocess>::adopt(
        g_subprocess_launcher_spawnv(launcher.get(), args.data(), nullptr));
    if (!process) return ConversionOutcome::not_installed;
    const char* identifier = g_subprocess_get_identifier(process.get());
    const pid_t group =
        identifier ? static_cast<pid_t>(g_ascii_strtoll(identifier, nullptr, 10)) : 0;

    // The wait runs in a loop of this thread's own, beside the time allowed.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Wait wait;
    const gulong killer = group > 0 && cancellable
                              ? g_cancellable_connect(cancellable, G_CALLBACK(kill_group),
                                                      GINT_TO_POINTER(group), nullptr)
                              : 0;
    g_subprocess_wait_async(process.get(), cancellable, on_waited, &wait);
    bool late = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        timer,
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    g_source_attach(timer, context);
    while (!wait.done && !late) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    if (!wait.done) {
        // The pending wait ends once the process is gone; it must not outlive `wait`.
        if (group > 0) kill(-group, SIGKILL);
        while (!wait.done) g_main_context_iteration(context, TRUE);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (killer) g_cancellable_disconnect(cancellable, killer);

    if (late || wait.cancelled) {
        if (group > 0) kill(-group, SIGKILL);
        g_subprocess_wait(process.get(), nullptr, nullptr);
        return late ? ConversionOutcome::timed_out : ConversionOutcome::cancelled;
    }
    return ConversionOutcome::converted;
}

}  // namespace

bool is_office_document(const std::string& path) {
    const std::string name = lower(path.substr(path.rfind('/') + 1));
    for (std::string_view suffix : kOfficeSuffixes) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
    }
    return false;
}

std::string document_cache_dir() {
    return std::string(g_get_user_cache_dir()) + "/quillmere/documents";
}

std::string office_program(const ConversionOptions& options) {
    const std::string name = options.program.empty() ? "soffice" : options.program;
    GCharPtr found(g_find_program_in_path(name.c_str()));
    return found ? std::string(found.get()) : std::string();
}

std::string cached_document_pdf(const std::string& path, const ConversionOptions& options) {
    const std::string key = cache_key(path);
    if (key.empty()) return {};
    const std::string pdf = cache_dir_of(options) + "/" + key + ".pdf";
    return g_file_test(pdf.c_str(), G_FILE_TEST_IS_REGULAR) ? pdf : std::string();
}

ConversionResult convert_document(const std::string& path, const ConversionOptions& options,
                                  GCancellable* cancellable) {
    ConversionResult result;
    const std::string key = cache_key(path);
    if (key.empty()) return result;
    const std::string dir = cache_dir_of(options);
    const std::string pdf = dir + "/" + key + ".pdf";
    if (g_file_test(pdf.c_str(), G_FILE_TEST_IS_REGULAR)) {
        g_utime(pdf.c_str(), nullptr);  // shown again: the last to go when the cache is trimmed
        return {ConversionOutcome::cached, pdf};
    }
    const std::string program = office_program(options);
    if (program.empty()) return {ConversionOutcome::not_installed, {}};
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return result;
    ProfileSlot profile(dir);
    if (profile.path().empty() || !prepare_profile(profile.path())) return result;
    std::string work = dir + "/convert-XXXXXX";
    if (!g_mkdtemp_full(work.data(), 0700)) return result;

    GCharPtr profileUri(g_filename_to_uri(profile.path().c_str(), nullptr, nullptr));
    // No shell: each argument is one word. The file goes last as an absolute path, so a name
    // that begins with "-" is never read as an option.
    const std::vector<std::string> argv{program,
                                        std::string("-env:UserInstallation=") + profileUri.get(),
                                        "--headless",
                                        "--invisible",
                                        "--nologo",
                                        "--nodefault",
                                        "--norestore",
                                        "--nolockcheck",
                                        "--convert-to",
                                        "pdf",
                                        "--outdir",
                                        work,
                                        absolute_path(path)};
    result.outcome = run_converter(argv, options.timeout, cancellable);
    if (result.outcome == ConversionOutcome::converted) {
        const std::string written = written_pdf(work);
        // Renamed within the cache folder, so a PDF there is always whole.
        if (!written.empty() && g_rename(written.c_str(), pdf.c_str()) == 0) {
            result.pdf_path = pdf;
            trim_cache(dir, options.cache_bytes, pdf);
        } else {
            result.outcome = ConversionOutcome::failed;
        }
    }
    remove_tree(work);
    return result;
}

}  // namespace qm
