#pragma once
// A stand-in for the browser pane in tests of the program's own logic: it records every call,
// answers as the test sets it up, and raises the five events on demand.

#include "browser/Browser.h"

#include <gtkmm/drawingarea.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qm {

class FakeBrowser : public Browser {
public:
    enum class Method {
        navigate, go_back, go_forward, go_home, refresh, stop, query_status_wb, exec_wb, grab_focus,
        location_url,
    };
    struct Call {
        Method method;
        std::string url{};               // navigate
        int cmd = 0;                     // query_status_wb, exec_wb
        int option = 0;                  // exec_wb
        std::optional<OleVariant> in{};  // exec_wb: the in argument, when one was passed
        bool outPassed = false;          // exec_wb: whether an out argument was passed
    };

    FakeBrowser();

    bool has_document() const override { return has_document_; }
    std::string location_url() const override;
    void navigate(const std::string& url) override;
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void refresh() override;
    void stop() override;
    int query_status_wb(int cmd) override;
    void exec_wb(int cmd, int option, const OleVariant* in, OleVariant* out) override;
    Gtk::Widget& Widget() override { return widget_; }
    void grab_focus() override;

    // What was called, in order (reads of has_document and location_url are not recorded).
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> calls_of(Method method) const;
    std::vector<std::string> navigations() const;
    void clear_calls() { calls_.clear(); }

    // Answers.
    void set_has_document(bool present) { has_document_ = present; }
    void set_location_url(const std::string& url) { location_ = url; }
    // query_status_wb's answer for `cmd`; 0 until set.
    void set_status(int cmd, int flags) { status_[cmd] = flags; }
    // What exec_wb with `cmd` writes into its out argument (std::monostate: empty). Until set,
    // the out argument is left as the caller passed it.
    void set_exec_out(int cmd, const OleVariant& out) { exec_out_[cmd] = out; }
    // Every call of `method` throws BrowserError (after being recorded).
    void fail(Method method, bool failing = true);
    // query_status_wb and exec_wb with `cmd` throw BrowserError (after being recorded).
    void fail_command(int cmd, bool failing = true);

    // Events, delivered as the real browser delivers them: a handler's error goes to the
    // application's error hook.
    void raise_status_text_change(const std::string& text);
    void raise_command_state_change(int command, bool enable);
    void raise_new_window2();
    void raise_navigate_complete2(const std::string& url);
    void raise_document_complete(const std::string& url);
    // A whole navigation: the document becomes present at `url`, then both events follow.
    void complete_navigation(const std::string& url);

private:
    Call& record(Method method);
    void throw_if_failing(Method method, int cmd = 0) const;

    Gtk::DrawingArea widget_;
    bool has_document_ = false;
    std::string location_;
    std::vector<Call> calls_;
    std::map<int, int> status_;
    std::map<int, OleVariant> exec_out_;
    std::set<Method> failing_methods_;
    std::set<int> failing_commands_;
};

}  // namespace qm
