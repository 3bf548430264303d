#include "support/FakeBrowser.h"

#include "base/Errors.h"

namespace qm {

FakeBrowser::FakeBrowser() {
    widget_.set_can_focus(true);
    widget_.show();
}

std::string FakeBrowser::location_url() const {
    throw_if_failing(Method::location_url);
    return location_;
}

void FakeBrowser::navigate(const std::string& url) {
    record(Method::navigate).url = url;
    throw_if_failing(Method::navigate);
}

void FakeBrowser::go_back() {
    record(Method::go_back);
    throw_if_failing(Method::go_back);
}

void FakeBrowser::go_forward() {
    record(Method::go_forward);
    throw_if_failing(Method::go_forward);
}

void FakeBrowser::go_home() {
    record(Method::go_home);
    throw_if_failing(Method::go_home);
}

void FakeBrowser::refresh() {
    record(Method::refresh);
    throw_if_failing(Method::refresh);
}

void FakeBrowser::stop() {
    record(Method::stop);
    throw_if_failing(Method::stop);
}

int FakeBrowser::query_status_wb(int cmd) {
    record(Method::query_status_wb).cmd = cmd;
    throw_if_failing(Method::query_status_wb, cmd);
    auto answer = status_.find(cmd);
    return answer == status_.end() ? 0 : answer->second;
}

void FakeBrowser::exec_wb(int cmd, int option, const OleVariant* in, OleVariant* out) {
    Call& call = record(Method::exec_wb);
    call.cmd = cmd;
    call.option = option;
    call.outPassed = out != nullptr;
    if (in) call.in = *in;
    throw_if_failing(Method::exec_wb, cmd);
    auto answer = exec_out_.find(cmd);
    if (out && answer != exec_out_.end()) *out = answer->second;
}

void FakeBrowser::grab_focus() {
    record(Method::grab_focus);
    throw_if_failing(Method::grab_focus);
    widget_.grab_focus();
}

std::vector<FakeBrowser::Call> FakeBrowser::calls_of(Method method) const {
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.method == method) found.push_back(call);
    }
    return found;
}

std::vector<std::string> FakeBrowser::navigations() const {
    std::vector<std::string> urls;
    for (const Call& call : calls_of(Method::navigate)) urls.push_back(call.url);
    return urls;
}

void FakeBrowser::fail(Method method, bool failing) {
    if (failing) {
        failing_methods_.insert(method);
    } else {
        failing_methods_.erase(method);
    }
}

void FakeBrowser::fail_command(int cmd, bool failing) {
    if (failing) {
        failing_commands_.insert(cmd);
    } else {
        failing_commands_.erase(cmd);
    }
}

void FakeBrowser::raise_status_text_change(const std::string& text) {
    guarded([&] { StatusTextChange.emit(text); });
}

void FakeBrowser::raise_command_state_change(int command, bool enable) {
    guarded([&] { CommandStateChange.emit(command, enable); });
}

void FakeBrowser::raise_new_window2() {
    guarded([&] { NewWindow2.emit(); });
}

void FakeBrowser::raise_navigate_complete2(const std::string& url) {
    guarded([&] { NavigateComplete2.emit(url); });
}

void FakeBrowser::raise_document_complete(const std::string& url) {
    guarded([&] { document_complete.emit(url); });
}

void FakeBrowser::complete_navigation(const std::string& url) {
    has_document_ = true;
    location_ = url;
    raise_navigate_complete2(url);
    raise_document_complete(url);
}

FakeBrowser::Call& FakeBrowser::record(Method method) {
    calls_.push_back(Call{method});
    return calls_.back();
}

void FakeBrowser::throw_if_failing(Method method, int cmd) const {
    bool commandFails = (method == Method::query_status_wb || method == Method::exec_wb) &&
                        failing_commands_.count(cmd) != 0;
    if (failing_methods_.count(method) != 0 || commandFails) {
        throw BrowserError("the fake browser was told to fail");
    }
}

}  // namespace qm
