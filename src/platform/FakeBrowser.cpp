/*
 * Plays the browser for tests: commands are logged in calls_, then fail or answer from what the
 * test has set up. Commands go through Record first and ThrowIfFailing second, so a call that
 * throws still shows up in the log. Navigate changes neither the location nor the document; the
 * test finishes a navigation itself with CompleteNavigation. The Raise methods emit their signals
 * under Guarded, so a handler's exception does not reach the test.
 */
#include "platform/FakeBrowser.h"

#include "platform/Errors.h"

namespace qm {

FakeBrowser::FakeBrowser() {
    widget_.set_can_focus(true);
    widget_.show();
}

std::string FakeBrowser::LocationURL() const {
    // Throws on request like the commands, but leaves no entry in calls_, so reading the address
    // does not disturb a test's expected call list.
    ThrowIfFailing(Method::LocationURL);
    return location_;
}

void FakeBrowser::Navigate(const std::string& url) {
    Record(Method::Navigate).url = url;
    ThrowIfFailing(Method::Navigate);
}

void FakeBrowser::GoBack() {
    Record(Method::GoBack);
    ThrowIfFailing(Method::GoBack);
}

void FakeBrowser::GoForward() {
    Record(Method::GoForward);
    ThrowIfFailing(Method::GoForward);
}

void FakeBrowser::GoHome() {
    Record(Method::GoHome);
    ThrowIfFailing(Method::GoHome);
}

void FakeBrowser::Refresh() {
    Record(Method::Refresh);
    ThrowIfFailing(Method::Refresh);
}

void FakeBrowser::Stop() {
    Record(Method::Stop);
    ThrowIfFailing(Method::Stop);
}

int FakeBrowser::QueryStatusWB(int cmd) {
    Record(Method::QueryStatusWB).cmd = cmd;
    // Passing cmd lets FailCommand make one command fail while the others still answer.
    ThrowIfFailing(Method::QueryStatusWB, cmd);
    auto answer = status_.find(cmd);
    return answer == status_.end() ? 0 : answer->second;
}

void FakeBrowser::ExecWB(int cmd, int option, const OleVariant* in, OleVariant* out) {
    // The reference points into calls_ and holds until the next Record, which may reallocate the
    // vector; the fields are filled in before anything can throw.
    Call& call = Record(Method::ExecWB);
    call.cmd = cmd;
    call.option = option;
    call.outPassed = out != nullptr;
    if (in) call.in = *in;
    ThrowIfFailing(Method::ExecWB, cmd);
    auto answer = execOut_.find(cmd);
    // Without a prepared answer the caller's out value stays as it was, so a test can tell "not
    // written" from "written empty".
    if (out && answer != execOut_.end()) *out = answer->second;
}

void FakeBrowser::GrabFocus() {
    Record(Method::GrabFocus);
    ThrowIfFailing(Method::GrabFocus);
    widget_.grab_focus();
}

std::vector<FakeBrowser::Call> FakeBrowser::CallsOf(Method method) const {
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.method == method) found.push_back(call);
    }
    return found;
}

std::vector<std::string> FakeBrowser::Navigations() const {
    std::vector<std::string> urls;
    for (const Call& call : CallsOf(Method::Navigate)) urls.push_back(call.url);
    return urls;
}

void FakeBrowser::Fail(Method method, bool failing) {
    if (failing) {
        failingMethods_.insert(method);
    } else {
        failingMethods_.erase(method);
    }
}

void FakeBrowser::FailCommand(int cmd, bool failing) {
    if (failing) {
        failingCommands_.insert(cmd);
    } else {
        failingCommands_.erase(cmd);
    }
}

void FakeBrowser::RaiseStatusTextChange(const std::string& text) {
    Guarded([&] { StatusTextChange.emit(text); });
}

void FakeBrowser::RaiseCommandStateChange(int command, bool enable) {
    Guarded([&] { CommandStateChange.emit(command, enable); });
}

void FakeBrowser::RaiseNewWindow2() {
    Guarded([&] { NewWindow2.emit(); });
}

void FakeBrowser::RaiseNavigateComplete2(const std::string& url) {
    Guarded([&] { NavigateComplete2.emit(url); });
}

void FakeBrowser::RaiseDocumentComplete(const std::string& url) {
    Guarded([&] { DocumentComplete.emit(url); });
}

void FakeBrowser::CompleteNavigation(const std::string& url) {
    // State is set before the events so that handlers asking HasDocument or LocationURL already
    // see the new page.
    hasDocument_ = true;
    location_ = url;
    RaiseNavigateComplete2(url);
    RaiseDocumentComplete(url);
}

FakeBrowser::Call& FakeBrowser::Record(Method method) {
    calls_.push_back(Call{method});
    return calls_.back();
}

void FakeBrowser::ThrowIfFailing(Method method, int cmd) const {
    // The command number counts for these two methods alone; the others pass the default 0, which
    // must not match a failing command 0.
    bool commandFails = (method == Method::QueryStatusWB || method == Method::ExecWB) &&
                        failingCommands_.count(cmd) != 0;
    if (failingMethods_.count(method) != 0 || commandFails) {
        throw EOleError("the fake browser was told to fail");
    }
}

}  // namespace qm
