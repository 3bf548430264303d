#pragma once
// A stand-in for the browser pane in tests of the program's own logic: it records every call,
// answers as the test sets it up, and raises the signals on demand.

#include "browser/Browser.h"

#include <gtkmm/drawingarea.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qm {

class FakeBrowser : public Browser {
public:
    enum class Method {
        navigate,
        go_back,
        go_forward,
        go_home,
        refresh,
        stop,
        editing_state,
        select_all,
        cut,
        copy,
        paste,
        text_size,
        set_text_size,
        save_as,
        page_setup,
        print,
        print_preview,
        show_properties,
        grab_focus,
        location,
    };
    struct Call {
        Method method;
        std::string url{};  // navigate
        int size = -1;      // set_text_size
    };

    FakeBrowser();

    bool has_document() const override { return has_document_; }
    std::string location() const override;
    void navigate(const std::string& url) override;
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void refresh() override;
    void stop() override;
    bool can_go_back() const override { return can_go_back_; }
    bool can_go_forward() const override { return can_go_forward_; }
    EditingState editing_state() const override;
    void select_all() override;
    void cut() override;
    void copy() override;
    void paste() override;
    int text_size() const override;
    void set_text_size(int size) override;
    void save_as() override;
    void page_setup() override;
    void print() override;
    void print_preview() override;
    void show_properties() override;
    Gtk::Widget& widget() override { return widget_; }
    void grab_focus() override;

    // What was called, in order. Reads of has_document, can_go_back, can_go_forward and
    // location are not recorded; the queries editing_state and text_size are.
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> calls_of(Method method) const;
    std::vector<Method> methods() const;
    std::vector<std::string> navigations() const;
    void clear_calls() { calls_.clear(); }

    // Answers.
    void set_has_document(bool present) { has_document_ = present; }
    void set_location(const std::string& location) { location_ = location; }
    void set_editing_state(EditingState state) { editing_state_ = state; }
    // What text_size answers; set_text_size leaves it alone, as tests set the engine's side.
    void set_text_size_answer(int size) { text_size_ = size; }
    // Every call of `method` throws BrowserError (after being recorded).
    void fail(Method method, bool failing = true);

    // Signals, emitted as the real browser emits them: a handler's error goes to the
    // application's error hook.
    void raise_status_text(const std::string& text);
    // The answers of can_go_back and can_go_forward become these, and the signal tells them.
    void raise_history_changed(bool canGoBack, bool canGoForward);
    void raise_new_window();
    void raise_committed(const std::string& location);
    void raise_finished(const std::string& location);
    // A whole navigation as the engine reports one: the document becomes present at
    // `location` and the history gains it, with the status, history, committed and finished
    // signals in the engine's order (the browser contract test holds the two to it).
    void complete_navigation(const std::string& location);
    // From now on navigate, go_back, go_forward and refresh are answered as the engine answers
    // them: their loads report on a later turn of the main loop, and going back or forward
    // past the history's ends fails.
    void answer_loads() { answers_loads_ = true; }

private:
    Call& record(Method method) const;
    // The signals of a load of the current history entry, after `history_moved` when going
    // back or forward.
    void report_load(bool history_moved);
    void later(void (FakeBrowser::*step)());
    void step_back();
    void step_forward();
    void reload() { report_load(false); }
    void throw_if_failing(Method method) const;

    Gtk::DrawingArea widget_;
    bool has_document_ = false;
    bool can_go_back_ = false;
    bool can_go_forward_ = false;
    std::string location_;
    EditingState editing_state_;
    int text_size_ = 2;
    mutable std::vector<Call> calls_;  // queries are const, and recorded too
    std::set<Method> failing_;
    std::vector<std::string> history_;
    std::size_t current_ = 0;  // in history_, while it is not empty
    std::string requested_;    // what an answered navigate loads
    bool answers_loads_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qm
