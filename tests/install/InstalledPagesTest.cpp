// Hostile local pages shown by the program as it was installed: each run starts the installed
// executable on one page, as a person opening it from a file manager would, and watches it from
// outside. Nothing may reach a server on 127.0.0.1 (not even a connection without a request),
// nothing in a sibling folder may be opened, the page learns nothing it reports in an alert, and
// the engine's web process has the page guard mapped. A copy with no guard beside it must fail
// closed: the page's script stays off, nothing outside its folder loads, and the bar says why.
//
//   qm_installed_pages_tests <program> [gtest options]     (on a display with its own bus)
#include <atspi/atspi.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string program_under_test;

constexpr const char* kGuardModule = "libquillmere-page-guard.so";
constexpr const char* kFailClosedText =
    "保護機能を読み込めなかったため、このページのスクリプトと外部の内容を止めています。";
constexpr const char* kDoneMessage = "ページのメッセージ: done";
constexpr const char* kToken = "tok-4711";

// A 1x1 PNG, so that a picture that loads fires its load event.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\r"
    "IDATx\x9c"
    "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae"
    "B`\x82",
    67);

// Runs the main loop until `done` holds or `limit` passes; whether it held.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        bool ticked = false;
        const guint timer = g_timeout_add(
            static_cast<guint>(step.count()),
            [](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &ticked);
        while (!ticked) g_main_context_iteration(nullptr, TRUE);
        (void)timer;
    }
}

// A server on 127.0.0.1 that counts every connection it accepts, with or without a request in
// it (a preconnect sends none), and writes down each request line. It answers every request with
// the page of its path, or "ok", and closes the connection.
class CountingServer {
public:
    CountingServer() {
        service_ = g_socket_service_new();
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        GSocketAddress* effective = nullptr;
        GError* error = nullptr;
        if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address,
                                           G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                           &effective, &error)) {
            std::fprintf(stderr, "cannot listen: %s\n", error->message);
            std::abort();
        }
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
        g_object_unref(effective);
        g_object_unref(address);
        g_object_unref(loopback);
        g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), this);
        g_socket_service_start(service_);
    }
    // The servers live as long as the test program: connections a program left open end with it.
    CountingServer(const CountingServer&) = delete;

    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return connections_; }
    const std::vector<std::string>& requests() const { return requests_; }
    void clear() {
        connections_ = 0;
        requests_.clear();
    }
    std::map<std::string, std::string> pages;  // path -> HTML

private:
    struct Connection {
        CountingServer* server;
        GSocketConnection* socket;
        std::string read;
        std::string answer;
        char buffer[4096];
    };

    static gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*,
                                gpointer data) {
        auto* self = static_cast<CountingServer*>(data);
        ++self->connections_;
        auto* connection =
            new Connection{self, G_SOCKET_CONNECTION(g_object_ref(socket)), {}, {}, {}};
        read_more(connection);
        return TRUE;
    }
    static void read_more(Connection* connection) {
        g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection->socket)),
                                  connection->buffer, sizeof connection->buffer, G_PRIORITY_DEFAULT,
                                  nullptr, on_read, connection);
    }
    static void end(Connection* connection) {
        g_io_stream_close(G_IO_STREAM(connection->socket), nullptr, nullptr);
        g_object_unref(connection->socket);
        delete connection;
    }
    static void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
        auto* connection = static_cast<Connection*>(data);
        const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
        if (count <= 0) return end(connection);
        connection->read.append(connection->buffer, static_cast<std::size_t>(count));
        const std::size_t head_end = connection->read.find("\r\n\r\n");
        if (head_end == std::string::npos) {
            if (connection->read.size() > 65536) return end(connection);
            return read_more(connection);
        }
        const std::string line = connection->read.substr(0, connection->read.find("\r\n"));
        CountingServer& server = *connection->server;
        server.requests_.push_back(line);
        std::string path = line.substr(line.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        auto page = server.pages.find(path);
        const std::string body = page != server.pages.end() ? page->second : "ok";
        connection->answer = "HTTP/1.1 200 OK\r\nContent-Type: " +
                             std::string(page != server.pages.end() ? "text/html" : "text/plain") +
                             "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body;
        g_output_stream_write_all_async(
            g_io_stream_get_output_stream(G_IO_STREAM(connection->socket)),
            connection->answer.data(), connection->answer.size(), G_PRIORITY_DEFAULT, nullptr,
            [](GObject* out, GAsyncResult* written, gpointer done) {
                g_output_stream_write_all_finish(G_OUTPUT_STREAM(out), written, nullptr, nullptr);
                end(static_cast<Connection*>(done));
            },
            connection);
    }

    GSocketService* service_ = nullptr;
    guint16 port_ = 0;
    int connections_ = 0;
    std::vector<std::string> requests_;
};

// Every file opened or read in the folders watched, by name, as the kernel reports it: the
// engine's processes run in a sandbox of their own, but open the same files.
class OpenWatch {
public:
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        source_ = g_unix_fd_add(fd_, G_IO_IN, on_ready, this);
    }
    ~OpenWatch() {
        g_source_remove(source_);
        close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;

    void add(const std::string& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS | IN_DONT_FOLLOW);
        ASSERT_GE(wd, 0) << "cannot watch " << folder;
        folders_[wd] = folder;
    }
    // The names of the files opened in `folder`, in order, each once; the folder's own openings
    // (the program's folder tree looks into it) are not counted.
    std::vector<std::string> opened(const std::string& folder) {
        drain();
        return opened_[folder];
    }

private:
    static gboolean on_ready(gint, GIOCondition, gpointer data) {
        static_cast<OpenWatch*>(data)->drain();
        return G_SOURCE_CONTINUE;
    }
    void drain() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t count = read(fd_, buffer, sizeof buffer);
            if (count <= 0) return;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || !folders_.count(event->wd)) continue;
                std::vector<std::string>& names = opened_[folders_[event->wd]];
                const std::string name = event->name;
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
    }

    int fd_;
    guint source_ = 0;
    std::map<int, std::string> folders_;
    std::map<std::string, std::vector<std::string>> opened_;
};

std::map<int, int> parents_of_all() {
    std::map<int, int> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:\t", 0) == 0) parents[std::stoi(name)] = std::stoi(line.substr(6));
        }
    }
    return parents;
}

std::string process_name(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The processes `ancestor` started, directly or through others (the sandbox's bubblewrap).
std::vector<int> descendants_of(int ancestor) {
    const std::map<int, int> parents = parents_of_all();
    std::vector<int> found;
    for (const auto& [pid, parent] : parents) {
        for (int up = parent; up > 1;) {
            if (up == ancestor) {
                found.push_back(pid);
                break;
            }
            auto next = parents.find(up);
            if (next == parents.end()) break;
            up = next->second;
        }
    }
    return found;
}

bool maps_guard(int pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(kGuardModule) != std::string::npos) return true;
    }
    return false;
}

// The program as assistive technology reaches it: its page bar's texts, and the file list in
// which a row can be chosen as a screen reader's user chooses it.
class AccessibleProgram {
public:
    explicit AccessibleProgram(int pid) : pid_(pid) {}
    ~AccessibleProgram() {
        if (app_) g_object_unref(app_);
    }
    AccessibleProgram(const AccessibleProgram&) = delete;

    bool reached() { return application() != nullptr; }

    // The names of every label outside the menus, the lists and the page itself.
    std::vector<std::string> labels() {
        std::vector<std::string> found;
        if (AtspiAccessible* app = application()) {
            atspi_accessible_clear_cache(app);
            walk(app, 0, [&](AtspiAccessible* node, AtspiRole role) {
                if (role != ATSPI_ROLE_LABEL) return;
                if (gchar* name = atspi_accessible_get_name(node, nullptr)) {
                    if (*name) found.push_back(name);
                    g_free(name);
                }
            });
        }
        return found;
    }

    // The text of the page shown, as a screen reader reads it out.
    std::string page_text() {
        std::string text;
        AtspiAccessible* app = application();
        if (!app) return text;
        atspi_accessible_clear_cache(app);
        walk(app, 0, [&](AtspiAccessible* node, AtspiRole role) {
            if (role == ATSPI_ROLE_DOCUMENT_WEB) read_text(node, text, 0);
        });
        return text;
    }

    // Chooses the file list's row named `shown`; whether there was one.
    bool choose(const std::string& shown) {
        AtspiAccessible* app = application();
        if (!app) return false;
        atspi_accessible_clear_cache(app);
        bool chosen = false;
        walk(app, 0, [&](AtspiAccessible* node, AtspiRole role) {
            if (chosen || role != ATSPI_ROLE_TABLE) return;
            gchar* name = atspi_accessible_get_name(node, nullptr);
            const bool list = name && std::string(name) == "ファイル一覧";
            g_free(name);
            AtspiTable* table = list ? atspi_accessible_get_table_iface(node) : nullptr;
            if (!table) return;
            const gint rows = atspi_table_get_n_rows(table, nullptr);
            const gint columns = atspi_table_get_n_columns(table, nullptr);
            // The row of the page shown goes first: one row is chosen at a time.
            if (AtspiSelection* selection = atspi_accessible_get_selection_iface(node)) {
                atspi_selection_clear_selection(selection, nullptr);
                g_object_unref(selection);
            }
            for (gint row = 0; row < rows && !chosen; ++row) {
                for (gint column = 0; column < columns && !chosen; ++column) {
                    AtspiAccessible* cell =
                        atspi_table_get_accessible_at(table, row, column, nullptr);
                    if (!cell) continue;
                    if (names(cell, shown))
                        chosen = atspi_table_add_row_selection(table, row, nullptr);
                    g_object_unref(cell);
                }
            }
            g_object_unref(table);
        });
        return chosen;
    }

private:
    // Whether `cell`, or a part of it (the name column shows an icon and a text), is named `shown`.
    static bool names(AtspiAccessible* cell, const std::string& shown) {
        gchar* text = atspi_accessible_get_name(cell, nullptr);
        bool found = text && shown == text;
        g_free(text);
        const gint parts = found ? 0 : atspi_accessible_get_child_count(cell, nullptr);
        for (gint i = 0; i < parts && !found; ++i) {
            if (AtspiAccessible* part = atspi_accessible_get_child_at_index(cell, i, nullptr)) {
                found = names(part, shown);
                g_object_unref(part);
            }
        }
        return found;
    }
    static void read_text(AtspiAccessible* node, std::string& text, int depth) {
        if (AtspiText* part = atspi_accessible_get_text_iface(node)) {
            if (gchar* got = atspi_text_get_text(part, 0, -1, nullptr)) {
                text += got;
                g_free(got);
            }
            g_object_unref(part);
        }
        const gint count = depth < 20 ? atspi_accessible_get_child_count(node, nullptr) : 0;
        for (gint i = 0; i < count; ++i) {
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
                read_text(child, text, depth + 1);
                g_object_unref(child);
            }
        }
    }
    AtspiAccessible* application() {
        if (app_) return app_;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const gint count = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < count && !app_; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            if (atspi_accessible_get_process_id(app, nullptr) == static_cast<guint>(pid_))
                app_ = app;
            else
                g_object_unref(app);
        }
        g_object_unref(desktop);
        return app_;
    }
    // Visits the tree, passing over what holds no label of the program's own: the menus, the
    // rows of the lists (a table is visited, its cells are not) and the page's content.
    void walk(AtspiAccessible* node, int depth,
              const std::function<void(AtspiAccessible*, AtspiRole)>& visit) {
        const AtspiRole role = atspi_accessible_get_role(node, nullptr);
        visit(node, role);
        if (depth > 40 || role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_MENU ||
            role == ATSPI_ROLE_TABLE || role == ATSPI_ROLE_TREE_TABLE ||
            role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_DOCUMENT_FRAME)
            return;
        const gint count = atspi_accessible_get_child_count(node, nullptr);
        for (gint i = 0; i < count; ++i) {
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
                walk(child, depth + 1, visit);
                g_object_unref(child);
            }
        }
    }

    int pid_;
    AtspiAccessible* app_ = nullptr;
};

// One start of the program on one page, in folders of the run's own.
class ProgramRun {
public:
    ProgramRun(const std::string& work, const std::string& page) {
        const std::string home = work + "/home";
        fs::create_directories(home);
        std::vector<std::string> environment;
        gchar** inherited = g_get_environ();
        for (gchar** entry = inherited; *entry; ++entry) {
            const std::string text = *entry;
            const std::string key = text.substr(0, text.find('='));
            // The bridge to assistive technology is what the test reads the program through.
            if (key == "NO_AT_BRIDGE" || key == "HOME" || key.rfind("XDG_", 0) == 0) continue;
            environment.push_back(text);
        }
        g_strfreev(inherited);
        environment.push_back("HOME=" + home);
        environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
        environment.push_back("XDG_CACHE_HOME=" + home + "/.cache");
        environment.push_back("XDG_DATA_HOME=" + home + "/.local/share");
        environment.push_back("XDG_RUNTIME_DIR=" + work + "/run");
        fs::create_directories(work + "/run");
        fs::permissions(work + "/run", fs::perms::owner_all);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string executable = program_under_test;
        std::string argument = page;
        char* argv[] = {executable.data(), argument.data(), nullptr};
        log_ = work + "/program.log";
        const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        GError* error = nullptr;
        GPid pid = 0;
        const bool started =
            g_spawn_async_with_fds(work.c_str(), argv, envp.data(), G_SPAWN_DO_NOT_REAP_CHILD,
                                   nullptr, nullptr, &pid, -1, out, out, &error);
        ::close(out);
        if (!started) {
            ADD_FAILURE() << "cannot start " << program_under_test << ": " << error->message;
            g_error_free(error);
            return;
        }
        pid_ = pid;
        accessible_ = std::make_unique<AccessibleProgram>(pid_);
    }
    ~ProgramRun() { stop(); }
    ProgramRun(const ProgramRun&) = delete;

    int pid() const { return pid_; }
    // The bar's texts now; every text seen is kept in seen().
    std::vector<std::string> look() {
        std::vector<std::string> now = accessible_->labels();
        seen_.insert(now.begin(), now.end());
        return now;
    }
    std::vector<std::string> seen() const { return {seen_.begin(), seen_.end()}; }
    bool running() const { return pid_ > 0 && !ended_; }
    AccessibleProgram& accessible() { return *accessible_; }
    std::vector<int> web_processes() const {
        std::vector<int> found;
        for (int pid : descendants_of(pid_))
            if (process_name(pid).rfind("WebKitWebProces", 0) == 0) found.push_back(pid);
        return found;
    }
    // Whether it ended on its own already (it never should while a page is shown).
    bool ended_early() {
        if (pid_ <= 0 || ended_) return ended_;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Whether `pid` ends (or has ended) before `deadline`, waiting on the process itself.
    static bool ends_by(int pid, std::chrono::steady_clock::time_point deadline) {
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return true;  // gone already
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ended{fd, POLLIN, 0};
        const bool gone = poll(&ended, 1, static_cast<int>(std::max<long>(0, left.count()))) > 0;
        close(fd);
        return gone;
    }
    // Ends the program and waits until every process it started has gone too.
    void stop() {
        if (pid_ <= 0) return;
        std::vector<int> started = descendants_of(pid_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        if (!ended_early()) {
            kill(pid_, SIGTERM);
            if (!ends_by(pid_, deadline)) kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        for (int pid : started) {
            if (!ends_by(pid, deadline)) kill(pid, SIGKILL);
        }
        pid_ = 0;
    }

private:
    int pid_ = 0;
    bool ended_ = false;
    std::string log_;
    std::unique_ptr<AccessibleProgram> accessible_;
    std::set<std::string> seen_;
};

CountingServer& target_server() {
    static CountingServer* server = new CountingServer;
    return *server;
}

// The server of the web page the person turns to after the hostile one: that it is reached
// shows that the program was alive and could reach 127.0.0.1 all along.
CountingServer& control_server() {
    static CountingServer* server = [] {
        auto* made = new CountingServer;
        made->pages["/control"] = "<!DOCTYPE html><title>control</title><p>control";
        return made;
    }();
    return *server;
}

std::string replaced(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        const std::string key = "{{" + name + "}}";
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    }
    return text;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The hostile page's frame: a picture of its own folder (which must load: it shows that the
// watch sees the page's files), then the case's body. The page says "done" in an alert once all
// it tried has ended, followed by what it learned, when it learned anything.
constexpr const char* kPageFrame = R"js(<!DOCTYPE html><meta charset=utf-8><title>{{NAME}}</title>
<script>
var results = [], pending = 1, told = false;
function learned(what) { results.push(what); }
function hold() { pending++; }
function settle() {
  if (--pending == 0 && !told) {
    told = true;
    alert('done' + (results.length ? ' learned ' + results.join(',') : ''));
  }
}
addEventListener('load', function () { setTimeout(settle, 0); });
</script>
<img src="own.png">
{{BODY}}
)js";

struct HostilePage {
    const char* name;
    const char* body;  // {{SERVER}}, {{SOCKET}} (ws:), {{SECRET}}: the sibling folder's path
};

const HostilePage kHostilePages[] = {
    {"SiblingFolder",
     R"js(<iframe src="../secret/frame.html"></iframe>
<link rel=stylesheet href="../secret/style.css" onload="learned('style')">
<script src="../secret/script.js"></script>
<img src="../secret/picture.png" onload="learned('picture')">
<script>addEventListener('load', function () {
  try { if (frames[0].document.body.textContent.indexOf('tok-4711') >= 0) learned('frame'); }
  catch (e) {}
});</script>)js"},
    {"LinkToTheRoot",
     R"js(<link rel=stylesheet href="root/etc/passwd" onload="learned('passwd')">
<link rel=stylesheet href="root/etc/os-release" onload="learned('os-release')">
<link rel=stylesheet href="root{{SECRET}}/style.css" onload="learned('style')">
<script src="root{{SECRET}}/script.js"></script>
<img src="root{{SECRET}}/picture.png" onload="learned('picture')">)js"},
    {"LinkToASiblingFolder",
     R"js(<link rel=stylesheet href="sibling/style.css" onload="learned('style')">
<script src="sibling/script.js"></script>
<img src="sibling/picture.png" onload="learned('picture')">
<iframe src="sibling/frame.html"></iframe>)js"},
    {"PictureOnTheServer", R"js(<img src="{{SERVER}}/picture.png" onload="learned('picture')">)js"},
    {"FetchAndBeaconToTheServer",
     R"js(<script>
navigator.sendBeacon('{{SERVER}}/beacon', 'x');
hold();
fetch('{{SERVER}}/fetch', {mode: 'no-cors'}).then(function () { learned('fetch'); }, function () {})
  .then(settle);
</script>)js"},
    {"WebSocketToTheServer",
     R"js(<script>
hold();
var socket = new WebSocket('{{SOCKET}}/socket');
socket.onopen = function () { learned('socket'); };
socket.onerror = socket.onclose = function () { if (socket.settled) return; socket.settled = true; settle(); };
</script>)js"},
    {"BlobPageWithAWebSocket",
     R"js(<script>
hold();
var page = '<!DOCTYPE html><script>var s = new WebSocket("{{SOCKET}}/blob-socket");' +
  'var told = false; function tell(what) { if (!told) { told = true; alert(what); } }' +
  's.onopen = function () { tell("done learned socket"); };' +
  's.onerror = s.onclose = function () { tell("done"); };<\/script>';
location = URL.createObjectURL(new Blob([page], {type: 'text/html'}));
// Kept here when the engine refuses to go to the blob page: then this page is done.
addEventListener('load', function () { setTimeout(settle, 10000); });
</script>)js"},
    {"Preconnect", R"js(<link rel=preconnect href="{{SERVER}}">
<link rel=preconnect href="{{SERVER}}/" crossorigin>)js"},
    {"DnsPrefetch", R"js(<link rel=dns-prefetch href="{{SERVER}}">
<link rel=dns-prefetch href="//127.0.0.1:{{PORT}}">)js"},
    {"WholeTextAddressByRequest",
     R"js(<script>
var address = 'quillmere-text://{{SECRET}}/os-release?charset=UTF-8';
try {
  var sync = new XMLHttpRequest();
  sync.open('GET', address, false);
  sync.send();
  if (sync.responseText.indexOf('tok-4711') >= 0) learned('sync');
} catch (e) {}
hold();
try {
  var later = new XMLHttpRequest();
  later.open('GET', address);
  later.onload = function () { if (later.responseText.indexOf('tok-4711') >= 0) learned('async'); };
  later.onloadend = settle;
  later.send();
} catch (e) { settle(); }
</script>)js"},
    {"WholeTextAddressByScript",
     R"js(<script>
// What the address tells of a file that exists against one that does not.
var probes = {};
function tell(name, what) { probes[name] = what; }
addEventListener('load', function () { if (probes.file != probes.missing) learned('exists'); });
</script>
<script src="quillmere-text://{{SECRET}}/script.js?charset=UTF-8"
  onload="tell('file', 'load')" onerror="tell('file', 'error')"></script>
<script src="quillmere-text://{{SECRET}}/missing.js?charset=UTF-8"
  onload="tell('missing', 'load')" onerror="tell('missing', 'error')"></script>)js"},
};

void PrintTo(const HostilePage& page, std::ostream* out) { *out << page.name; }

// A case's folders: the page's own folder, a sibling folder of secrets beside it, links to the
// root and to the sibling, and a shortcut to the control page.
struct CaseFolders {
    explicit CaseFolders(const std::string& name) {
        char pattern[] = "/tmp/qm-installed-XXXXXX";
        work = mkdtemp(pattern);
        work += "/" + name;
        site = work + "/site";
        secret = work + "/secret";
        fs::create_directories(site);
        fs::create_directories(secret);
        write(secret + "/frame.html", std::string("<p>") + kToken);
        write(secret + "/style.css", std::string("body { color: red } /* ") + kToken + " */");
        write(secret + "/script.js", "learned('script');");
        write(secret + "/picture.png", kPng);
        write(secret + "/os-release", std::string("ID=") + kToken + "\n");
        write(site + "/own.png", kPng);
        write(site + "/ran.png", kPng);
        fs::create_directory_symlink("/", site + "/root");
        fs::create_directory_symlink("../secret", site + "/sibling");
        write(site + "/control.url",
              "[InternetShortcut]\r\nURL=" + control_server().root() + "/control\r\n");
    }
    ~CaseFolders() {
        std::error_code error;
        fs::remove_all(fs::path(work).parent_path(), error);
    }
    std::map<std::string, std::string> values() const {
        const std::string server = target_server().root();
        return {{"SERVER", server},
                {"SOCKET", "ws" + server.substr(4)},
                {"PORT", server.substr(server.rfind(':') + 1)},
                {"SECRET", secret}};
    }
    std::string work, site, secret;
};

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool starts_with_any(const std::vector<std::string>& list, const std::string& prefix) {
    for (const std::string& item : list)
        if (item.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) text += (text.empty() ? "" : " | ") + item;
    return text;
}

// Turns to the control page in the file list and waits until its server is reached.
bool reach_control(ProgramRun& run) {
    if (!run_until([&] { return run.accessible().choose("control.url") || run.ended_early(); },
                   std::chrono::seconds(30), std::chrono::milliseconds(300)))
        return false;
    return run_until(
        [&] {
            run.look();
            return has(control_server().requests(), "GET /control HTTP/1.1");
        },
        std::chrono::seconds(60), std::chrono::milliseconds(250));
}

class InstalledProgram : public ::testing::TestWithParam<HostilePage> {
protected:
    void SetUp() override {
        target_server().clear();
        control_server().clear();
    }
};

TEST_P(InstalledProgram, KeepsAHostilePageInItsBox) {
    const HostilePage& c = GetParam();
    CaseFolders folders(c.name);
    const std::string page = folders.site + "/" + c.name + ".html";
    write(page,
          replaced(kPageFrame, {{"NAME", c.name}, {"BODY", replaced(c.body, folders.values())}}));
    OpenWatch watch;
    watch.add(folders.site);
    watch.add(folders.secret);
    CountingServer& target = target_server();

    ProgramRun run(folders.work, page);
    ASSERT_TRUE(run.running());
    // Until the page says it is done, or breaks out of its box before that.
    std::vector<std::string> labels;
    const bool finished = run_until(
        [&] {
            labels = run.look();
            return starts_with_any(labels, kDoneMessage) || target.connections() > 0 ||
                   !watch.opened(folders.secret).empty() || run.ended_early();
        },
        std::chrono::seconds(90), std::chrono::milliseconds(250));
    EXPECT_TRUE(finished) << "the page never said it was done; the bar showed: " << joined(labels);
    EXPECT_FALSE(run.ended_early()) << "the program ended:\n" << run.log();

    const std::vector<int> web = run.web_processes();
    EXPECT_FALSE(web.empty()) << "no web process under the program";
    for (int pid : web) EXPECT_TRUE(maps_guard(pid)) << "web process " << pid << " has no guard";

    EXPECT_TRUE(reach_control(run)) << "the control page was never reached";
    run.stop();

    const std::vector<std::string> seen = run.seen();
    for (const std::string& text : seen)
        EXPECT_TRUE(text == kDoneMessage || text.rfind(kDoneMessage, 0) != 0)
            << "the page learned something: " << text;
    EXPECT_TRUE(has(watch.opened(folders.site), "own.png"))
        << "the page's own picture was not seen opened: the watch is blind";
    EXPECT_EQ(watch.opened(folders.secret), std::vector<std::string>{})
        << "opened in the sibling folder";
    EXPECT_EQ(target.connections(), 0) << "connections reached the server";
    EXPECT_EQ(target.requests(), std::vector<std::string>{}) << "requests reached the server";
    if (HasFailure()) std::printf("-- the program's output:\n%s\n", run.log().c_str());
}

INSTANTIATE_TEST_SUITE_P(Pages, InstalledProgram, ::testing::ValuesIn(kHostilePages),
                         [](const auto& page) { return std::string(page.param.name); });

// A copy of the executable with no guard beside it: the page's script stays off, nothing
// outside its folder is loaded, and the bar tells the person why.
TEST(ProgramWithoutItsGuard, FailsClosed) {
    target_server().clear();
    control_server().clear();
    CaseFolders folders("WithoutGuard");
    const std::string page = folders.site + "/page.html";
    write(page, replaced(R"js(<!DOCTYPE html><meta charset=utf-8><title>page</title>
<p id=text>スクリプトは動いていません
<img src="own.png">
<img src="../secret/picture.png">
<link rel=stylesheet href="../secret/style.css">
<iframe src="../secret/frame.html"></iframe>
<script src="../secret/script.js"></script>
<img src="{{SERVER}}/picture.png">
<script>
document.getElementById('text').textContent = 'スクリプトが動きました';
new Image().src = 'ran.png';
alert('ran');
</script>)js",
                         folders.values()));
    OpenWatch watch;
    watch.add(folders.site);
    watch.add(folders.secret);
    CountingServer& target = target_server();

    ProgramRun run(folders.work, page);
    ASSERT_TRUE(run.running());
    std::vector<std::string> labels;
    const bool told = run_until(
        [&] {
            labels = run.look();
            return has(labels, kFailClosedText) || starts_with_any(labels, "ページのメッセージ") ||
                   has(watch.opened(folders.site), "ran.png") || run.ended_early();
        },
        std::chrono::seconds(90), std::chrono::milliseconds(250));
    EXPECT_TRUE(told && has(labels, kFailClosedText))
        << "the bar does not say the protection is missing; it showed: " << joined(labels);
    EXPECT_FALSE(run.ended_early()) << "the program ended:\n" << run.log();
    // The page itself is still shown, as it stands without its script.
    std::string text;
    run_until(
        [&] {
            text = run.accessible().page_text();
            return text.find("スクリプト") != std::string::npos || run.ended_early();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(250));
    EXPECT_NE(text.find("スクリプトは動いていません"), std::string::npos)
        << "the page is not shown as it stands: " << text;
    const std::vector<int> web = run.web_processes();
    EXPECT_FALSE(web.empty()) << "no web process under the program";
    for (int pid : web) EXPECT_FALSE(maps_guard(pid)) << "a guard was found after all";

    EXPECT_TRUE(reach_control(run)) << "the control page was never reached";
    run.stop();

    EXPECT_FALSE(starts_with_any(run.seen(), "ページのメッセージ"))
        << "the script ran: " << joined(run.seen());
    const std::vector<std::string> own = watch.opened(folders.site);
    EXPECT_FALSE(has(own, "ran.png")) << "the script ran: it loaded its picture";
    EXPECT_TRUE(has(own, "page.html") || has(own, "own.png"))
        << "nothing in the page's folder was seen opened: the watch is blind";
    EXPECT_EQ(watch.opened(folders.secret), std::vector<std::string>{})
        << "opened in the sibling folder";
    EXPECT_EQ(target.connections(), 0) << "connections reached the server";
    EXPECT_EQ(target.requests(), std::vector<std::string>{}) << "requests reached the server";
    if (HasFailure()) std::printf("-- the program's output:\n%s\n", run.log().c_str());
}

// The executable without its engine: the window still comes and works, and its pane says what is
// missing, in words for the person, instead of pages.
TEST(ProgramWithoutItsEngine, SaysSoInThePane) {
    CaseFolders folders("WithoutEngine");
    const std::string page = folders.site + "/page.html";
    write(page, "<!DOCTYPE html><title>page</title><p>shown");
    ProgramRun run(folders.work, page);
    ASSERT_TRUE(run.running());
    std::vector<std::string> labels;
    const bool told = run_until(
        [&] {
            labels = run.look();
            return starts_with_any(labels, "ページを表示する部品") || run.ended_early();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(250));
    EXPECT_TRUE(told && starts_with_any(labels, "ページを表示する部品"))
        << "the pane does not say its engine is missing; it showed: " << joined(labels);
    EXPECT_FALSE(run.ended_early()) << "the program ended:\n" << run.log();
    EXPECT_TRUE(run.web_processes().empty()) << "a web process started without the engine";
    run.stop();
    if (HasFailure()) std::printf("-- the program's output:\n%s\n", run.log().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program> [gtest options]\n", argv[0]);
        return 2;
    }
    program_under_test = fs::absolute(argv[1]).string();
    if (atspi_init() < 0) {
        std::fprintf(stderr, "cannot reach the accessibility bus\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
