#pragma once
// A real WebKitBrowser in a shown window, with every event it raises written down, and small
// helpers that wait (with a bound) for what the engine does asynchronously.

#include "base/GHandles.h"
#include "browser/engine/WebKitBrowser.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace qmtest {

struct BrowserEvent {
    std::string kind;  // "Status", "History", "NewWindow", "Committed", "Finished"
    std::string text;  // the location or text; for "History": "back on", "forward off"...
    bool operator==(const BrowserEvent&) const = default;
};

inline void PrintTo(const BrowserEvent& event, std::ostream* out) {
    *out << event.kind << "(" << event.text << ")";
}

struct AsyncText {
    bool done = false;
    std::string text;
};

namespace detail {

inline void script_done(GObject* view, GAsyncResult* asyncResult, gpointer data) {
    std::unique_ptr<std::shared_ptr<AsyncText>> result(
        static_cast<std::shared_ptr<AsyncText>*>(data));
    qm::GErrorPtr error;
    auto value = qm::GObjectRef<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(
        WEBKIT_WEB_VIEW(view), asyncResult, qm::out_ptr(error)));
    if (value) {
        (*result)->text = qm::GCharPtr(jsc_value_to_string(value.get())).get();
    } else {
        (*result)->text = std::string("script error: ") + error->message;
    }
    (*result)->done = true;
}

}  // namespace detail

// Runs a script in the page of `view` and gives its result as text.
inline std::string evaluate_script(WebKitWebView* view, const std::string& script) {
    auto result = std::make_shared<AsyncText>();
    auto forCallback = std::make_unique<std::shared_ptr<AsyncText>>(result);
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        detail::script_done, forCallback.release());
    EXPECT_TRUE(run_until([&] { return result->done; })) << "script did not finish: " << script;
    return result->text;
}

namespace detail {

inline void function_done(GObject* view, GAsyncResult* asyncResult, gpointer data) {
    std::unique_ptr<std::shared_ptr<AsyncText>> result(
        static_cast<std::shared_ptr<AsyncText>*>(data));
    qm::GErrorPtr error;
    auto value =
        qm::GObjectRef<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), asyncResult, qm::out_ptr(error)));
    (*result)->text = value ? qm::GCharPtr(jsc_value_to_string(value.get())).get()
                            : std::string("script error: ") + error->message;
    (*result)->done = true;
}

}  // namespace detail

// Runs the body of an async function in the page of `view` and gives what it resolves to.
inline std::string evaluate_async(WebKitWebView* view, const std::string& body) {
    auto result = std::make_shared<AsyncText>();
    auto forCallback = std::make_unique<std::shared_ptr<AsyncText>>(result);
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, detail::function_done,
                                                   forCallback.release());
    EXPECT_TRUE(run_until([&] { return result->done; })) << "script did not finish: " << body;
    return result->text;
}

// Waits until the page of `view` takes the pointer and the keyboard where the person sees it:
// laid out at the view's size and drawn in a frame of its own. Before that the engine may hit
// test an input against a page it has not yet placed, and the page never hears of it.
[[nodiscard]] inline bool wait_until_ready_for_input(WebKitWebView* view) {
    return run_until([&] {
        const std::string size = std::to_string(gtk_widget_get_allocated_width(GTK_WIDGET(view))) +
                                 "x" +
                                 std::to_string(gtk_widget_get_allocated_height(GTK_WIDGET(view)));
        return evaluate_async(view,
                              "await new Promise(r => requestAnimationFrame(() => "
                              "requestAnimationFrame(r))); return innerWidth + 'x' + "
                              "innerHeight;") == size;
    });
}

class BrowserHarness {
public:
    BrowserHarness() {
        window_.set_default_size(800, 600);
        window_.add(browser.widget());
        window_.show_all();
        auto log = [this](const char* kind) {
            return [this, kind](const std::string& text) { events.push_back({kind, text}); };
        };
        browser.signal_status_text().connect(log("Status"));
        browser.signal_committed().connect(log("Committed"));
        browser.signal_finished().connect(log("Finished"));
        browser.signal_new_window().connect([this] { events.push_back({"NewWindow", ""}); });
        browser.signal_history_changed().connect([this](bool canGoBack, bool canGoForward) {
            events.push_back({"History", canGoBack ? "back on" : "back off"});
            events.push_back({"History", canGoForward ? "forward on" : "forward off"});
        });
    }

    std::vector<BrowserEvent> of(const std::string& kind) const {
        std::vector<BrowserEvent> found;
        for (const auto& event : events) {
            if (event.kind == kind) found.push_back(event);
        }
        return found;
    }

    // Navigates and waits for the next finished load.
    bool load(const std::string& address) {
        std::size_t before = of("Finished").size();
        browser.navigate(address);
        return wait_for_documents(before + 1);
    }
    bool wait_for_documents(std::size_t count) {
        return run_until([&] { return of("Finished").size() >= count; }, std::chrono::seconds(20));
    }

    // The last history report for going back or forward: "back on", "forward off"...
    std::string last_history_state(const std::string& name) const {
        std::string last;
        for (const auto& event : of("History")) {
            if (event.text.rfind(name + " ", 0) == 0) last = event.text;
        }
        return last;
    }

    // Moves the pointer over the page, as the display server would report it.
    void move_pointer(double x, double y) {
        GtkWidget* view = GTK_WIDGET(browser.view());
        GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
        motion->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
        motion->motion.x = x;
        motion->motion.y = y;
        motion->motion.time = GDK_CURRENT_TIME;
        gdk_event_set_device(motion, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                         gtk_widget_get_display(view))));
        gtk_widget_event(view, motion);
        gdk_event_free(motion);
    }

    // Clicks the page with the first button, as the display server would report it.
    void click(double x, double y) {
        GtkWidget* view = GTK_WIDGET(browser.view());
        for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
            GdkEvent* event = gdk_event_new(type);
            event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
            event->button.x = x;
            event->button.y = y;
            event->button.button = GDK_BUTTON_PRIMARY;
            event->button.time = GDK_CURRENT_TIME;
            gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                            gtk_widget_get_display(view))));
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
    }

    // Runs a script in the page and gives its result as text.
    std::string evaluate(const std::string& script) {
        return evaluate_script(browser.view(), script);
    }
    [[nodiscard]] bool wait_until_ready_for_input() {
        return qmtest::wait_until_ready_for_input(browser.view());
    }

    // The clipboard's text, once it contains `expected` (or whatever it holds at the bound).
    std::string clipboard_text_containing(const std::string& expected) {
        std::string text;
        run_until([&] {
            auto result = std::make_shared<AsyncText>();
            Gtk::Clipboard::get()->request_text([result](const Glib::ustring& got) {
                result->text = got;
                result->done = true;
            });
            run_until([&] { return result->done; }, std::chrono::seconds(2));
            text = result->text;
            return text.find(expected) != std::string::npos;
        });
        return text;
    }

    qm::WebKitBrowser browser;
    std::vector<BrowserEvent> events;

private:
    Gtk::Window window_;
};

}  // namespace qmtest
