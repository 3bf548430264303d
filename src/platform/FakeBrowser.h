#pragma once
// A stand-in for the browser pane in tests of the program's own logic: it records every call,
// answers as the test sets it up, and raises the five events on demand.

#include "platform/WebBrowser.h"

#include <gtkmm/drawingarea.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qm {

class FakeBrowser : public TWebBrowser {
public:
    enum class Method {
        Navigate, GoBack, GoForward, GoHome, Refresh, Stop, QueryStatusWB, ExecWB, GrabFocus,
        LocationURL,
    };
    struct Call {
        Method method;
        std::string url{};               // Navigate
        int cmd = 0;                     // QueryStatusWB, ExecWB
        int option = 0;                  // ExecWB
        std::optional<OleVariant> in{};  // ExecWB: the in argument, when one was passed
        bool outPassed = false;          // ExecWB: whether an out argument was passed
    };

    FakeBrowser();

    bool HasDocument() const override { return hasDocument_; }
    std::string LocationURL() const override;
    void Navigate(const std::string& url) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void Refresh() override;
    void Stop() override;
    int QueryStatusWB(int cmd) override;
    void ExecWB(int cmd, int option, const OleVariant* in, OleVariant* out) override;
    Gtk::Widget& Widget() override { return widget_; }
    void GrabFocus() override;

    // What was called, in order (reads of HasDocument and LocationURL are not recorded).
    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsOf(Method method) const;
    std::vector<std::string> Navigations() const;
    void ClearCalls() { calls_.clear(); }

    // Answers.
    void SetHasDocument(bool present) { hasDocument_ = present; }
    void SetLocationURL(const std::string& url) { location_ = url; }
    // QueryStatusWB's answer for `cmd`; 0 until set.
    void SetStatus(int cmd, int flags) { status_[cmd] = flags; }
    // What ExecWB with `cmd` writes into its out argument (std::monostate: empty). Until set,
    // the out argument is left as the caller passed it.
    void SetExecOut(int cmd, const OleVariant& out) { execOut_[cmd] = out; }
    // Every call of `method` throws EOleError (after being recorded).
    void Fail(Method method, bool failing = true);
    // QueryStatusWB and ExecWB with `cmd` throw EOleError (after being recorded).
    void FailCommand(int cmd, bool failing = true);

    // Events, delivered as the real browser delivers them: a handler's error goes to the
    // application's error hook.
    void RaiseStatusTextChange(const std::string& text);
    void RaiseCommandStateChange(int command, bool enable);
    void RaiseNewWindow2();
    void RaiseNavigateComplete2(const std::string& url);
    void RaiseDocumentComplete(const std::string& url);
    // A whole navigation: the document becomes present at `url`, then both events follow.
    void CompleteNavigation(const std::string& url);

private:
    Call& Record(Method method);
    void ThrowIfFailing(Method method, int cmd = 0) const;

    Gtk::DrawingArea widget_;
    bool hasDocument_ = false;
    std::string location_;
    std::vector<Call> calls_;
    std::map<int, int> status_;
    std::map<int, OleVariant> execOut_;
    std::set<Method> failingMethods_;
    std::set<int> failingCommands_;
};

}  // namespace qm
