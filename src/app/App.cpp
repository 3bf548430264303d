#include "app/App.h"

#include "app/CommandLine.h"
#include "app/Engine.h"
#include "base/Allocator.h"
#include "base/Errors.h"
#include "base/FileSystem.h"
#include "browser/DeferredBrowser.h"
#include "browser/engine/context/GraphicsDriver.h"
#include "browser/engine/context/SandboxRuntimeFolder.h"
#include "favorites/FavoritesEditor.h"
#include "mainwindow/AboutDialog.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageLanguage.h"
#include "mainwindow/StartLocation.h"
#include "settings/SettingsPath.h"
#include "widgets/MessageDialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {
namespace {

// GDK was told not to load GL; the engine then says at every start that GTK has none, which
// changes nothing for it (it composites in software). That one message is dropped.
GLogWriterOutput drop_the_engines_gl_notice(GLogLevelFlags level, const GLogField* fields,
                                            gsize count, gpointer data) {
    for (gsize i = 0; i < count; ++i)
        if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
            g_str_has_prefix(static_cast<const char*>(fields[i].value),
                             "Disabled hardware acceleration because GTK failed to initialize GL"))
            return G_LOG_WRITER_HANDLED;
    return g_log_writer_default(level, fields, count, data);
}

// Opens the display. The window draws with cairo and the engine composites in software, so GDK
// need not load the GL drivers while it opens the display (unless asked otherwise): 30 ms sooner
// to the first page. The engine's processes do not inherit this.
bool open_display() {
    const bool gl_chosen = g_getenv("GDK_GL") != nullptr;
    if (!gl_chosen) g_setenv("GDK_GL", "disable", TRUE);
    const bool opened = gtk_init_check(nullptr, nullptr);
    if (!gl_chosen) {
        g_unsetenv("GDK_GL");
        static std::once_flag writer_set;  // GLib takes one writer per process
        std::call_once(writer_set,
                       [] { g_log_set_writer_func(drop_the_engines_gl_notice, nullptr, nullptr); });
    }
    return opened;
}

// The status text is the one the engine writes last; a message of the start is written once
// the first page is shown.
void tell_once_started(MainWindow& window, const std::string& text) {
    auto connection = std::make_shared<sigc::connection>();
    *connection =
        window.browser->signal_finished().connect([&window, text, connection](const std::string&) {
            connection->disconnect();
            window.status_bar.set_simple_text(text);
        });
}

// One process for every window: a second start hands its command line to the first over the
// session bus, and each location opens a window of its own.
class Application : public Gtk::Application {
public:
    explicit Application(std::function<void(MainWindow&)> started)
        : Gtk::Application(kApplicationId,
                           Gio::APPLICATION_HANDLES_COMMAND_LINE | Gio::APPLICATION_HANDLES_OPEN),
          started_(std::move(started)) {}

private:
    struct Window {
        std::unique_ptr<MainWindow> main;
        std::optional<AboutDialog> about;
        std::optional<FavoritesEditor> favorites_editor;
        bool started = false;  // its first page is shown
    };

    // The engine writes the status text as the first page loads; a message must come after.
    static void tell(Window& window, const std::string& text) {
        if (window.started)
            window.main->status_bar.set_simple_text(text);
        else
            tell_once_started(*window.main, text);
    }

    void on_startup() override {
        Gtk::Application::on_startup();
        // On a thread of its own: building the window loads no library as a rule, so it seldom
        // waits for this one.
        start_loading_graphics_driver();
        install_exception_hook();
    }

    int on_command_line(const Glib::RefPtr<Gio::ApplicationCommandLine>& line) override {
        int argc = 0;
        char** argv = line->get_arguments(argc);
        std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
        g_strfreev(argv);
        open_locations(plan_windows(args, line->is_remote() ? line->get_cwd() : ""));
        return 0;
    }

    void on_open(const type_vec_files& files, const Glib::ustring&) override {
        std::vector<std::string> uris;
        for (const Glib::RefPtr<Gio::File>& file : files) uris.push_back(file->get_uri());
        open_locations(plan_windows(uris, ""));
    }

    void open_locations(const WindowPlan& plan) {
        for (const WindowLocation& location : plan.windows) {
            MainWindow& window = open_window(location.path);
            if (!location.uri.empty()) show_through_gio(window, location.uri);
            if (&location == &plan.windows.front() && !plan.message.empty())
                tell(*windows_.back(), plan.message);
        }
    }

    MainWindow& open_window(const std::string& path) {
        std::vector<std::string> args;
        if (!path.empty()) args.push_back(path);
        windows_.push_back(std::make_shared<Window>());
        std::shared_ptr<Window> window = windows_.back();
        window->main = std::make_unique<MainWindow>(default_environment(args));
        MainWindow& main = *window->main;
        main.set_about_dialog([raw = window.get()]() -> AboutDialog* {
            if (!raw->about) raw->about.emplace();
            return &*raw->about;
        });
        main.set_favorites_editor([raw = window.get()]() -> FavoritesEditor* {
            if (!raw->favorites_editor) raw->favorites_editor.emplace();
            return &*raw->favorites_editor;
        });
        auto started = std::make_shared<sigc::connection>();
        *started = main.browser->signal_finished().connect(
            [raw = window.get(), started](const std::string&) {
                raw->started = true;
                started->disconnect();
            });
        add_window(main);
        join_engine(window);
        // A closed window goes once its own handlers have returned.
        main.signal_hide().connect([this, raw = window.get()] {
            Glib::signal_idle().connect_once([this, raw] { close_window(raw); });
        });
        main.show();
        if (started_) std::exchange(started_, {})(main);
        return main;
    }

    // The engine joins the pane right after the frame that first drew the window, or once the
    // main loop has nothing else to do if that frame never comes. Its module starts loading as
    // that frame is drawn: sooner, the loader's lock would hold up the libraries GTK loads for
    // the window itself.
    static void join_engine(const std::shared_ptr<Window>& window) {
        struct Joining {
            sigc::connection drawn, idle;
            bool joined = false;
        };
        auto joining = std::make_shared<Joining>();
        auto join = [joining, alive = std::weak_ptr<Window>(window)] {
            joining->drawn.disconnect();
            joining->idle.disconnect();
            if (std::exchange(joining->joined, true)) return false;
            when_engine_ready([alive](const EngineEntry* entry, const std::string& problem) {
                std::shared_ptr<Window> shown = alive.lock();
                auto* pane =
                    shown ? dynamic_cast<DeferredBrowser*>(shown->main->browser.get()) : nullptr;
                if (pane && entry)
                    pane->attach(entry->make_browser());
                else if (pane)
                    pane->fail(problem);
            });
            return false;
        };
        joining->drawn = window->main->signal_draw().connect(
            [joining, join](const Cairo::RefPtr<Cairo::Context>&) {
                joining->drawn.disconnect();
                start_loading_engine();
                Glib::signal_idle().connect(join, GDK_PRIORITY_REDRAW + 1);
                return false;
            },
            false);
        joining->idle = Glib::signal_idle().connect(join, G_PRIORITY_LOW);
    }

    void close_window(Window* window) {
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if (it->get() == window) {
                remove_window(*window->main);
                windows_.erase(it);
                return;
            }
    }

    // A remote folder is mounted through GIO (GVfs) and shown through the local path GVfs gives
    // it; the panes read local folders only.
    void show_through_gio(MainWindow& window, const std::string& uri) {
        Glib::RefPtr<Gio::File> file = Gio::File::create_for_uri(uri);
        // GTK's own operation asks for a password or a choice in a dialog on this window.
        Glib::RefPtr<Gio::MountOperation> operation =
            Glib::wrap(G_MOUNT_OPERATION(gtk_mount_operation_new(GTK_WINDOW(window.gobj()))));
        std::weak_ptr<Window> alive = windows_.back();
        file->mount_enclosing_volume(
            operation, [file, alive, uri, operation](Glib::RefPtr<Gio::AsyncResult>& result) {
                std::string failure;
                try {
                    file->mount_enclosing_volume_finish(result);
                } catch (const Gio::Error& error) {
                    if (error.code() != Gio::Error::ALREADY_MOUNTED) failure = error.what();
                } catch (const Glib::Error& error) {
                    failure = error.what();
                }
                std::shared_ptr<Window> shown = alive.lock();
                if (!shown) return;
                const std::string path = file->get_path();
                if (failure.empty() && !path.empty() && directory_exists(path))
                    shown->main->folder_panes().show_folder(path);
                else if (failure.empty() && !path.empty() && file_exists(path))
                    shown->main->folder_panes().show_folder(parent_folder(path));
                else
                    tell(*shown, failure.empty() ? unshown_location_message(uri)
                                                 : unopened_location_message(uri, failure));
            });
    }

    std::function<void(MainWindow&)> started_;
    std::list<std::shared_ptr<Window>> windows_;
};

}  // namespace

Environment default_environment(const std::vector<std::string>& args) {
    Environment environment;
    environment.args = args;
    environment.settings_path = settings_file_path();
    environment.documents_folder = documents_folder;
    environment.make_browser = [] { return std::make_unique<DeferredBrowser>(); };
    return environment;
}

int run_quillmere(int argc, char** argv, const std::function<void(MainWindow&)>& started) {
    return_small_frees_at_once();
    Glib::set_application_name("Quillmere");
    g_set_prgname("quillmere");
    gtk_disable_setlocale();
    use_japanese_messages();
    // Answered before the toolkit starts, which needs a display.
    switch (early_answer(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))) {
    case EarlyAnswer::help: std::fputs(kHelpText, stdout); return 0;
    case EarlyAnswer::version: std::printf("%s\n", kVersionText); return 0;
    case EarlyAnswer::none: break;
    }
    // Before the toolkit starts: GLib reads the runtime folder once, and may as GTK starts.
    SandboxRuntimeFolder runtime;
    if (!open_display()) {
        std::fprintf(stderr,
                     "quillmere: cannot open the display; Quillmere needs a graphical "
                     "session (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return 1;
    }
    if (!runtime.problem().empty()) {
        // The engine would end the program at its first page, with no word to the person.
        Gtk::Main::init_gtkmm_internals();
        run_message_dialog(nullptr, runtime.problem(), MessageKind::error, MessageButtons::ok);
        return 1;
    }
    Glib::RefPtr<Application> application(new Application(started));
    return application->run(argc, argv);
}

}  // namespace qm
