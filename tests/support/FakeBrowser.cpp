/*
 * A browser that loads nothing, for driving the program without a web engine. Commands are logged
 * in calls_ first and then throw if the test has told them to fail, so a failed call still shows
 * in the log. When answers_loads_ is set, navigations and history steps are answered later from
 * the main loop, with the status, history, commit and finish signals of a load; otherwise the test
 * raises the signals itself. history_ and current_ hold the visited pages and the place among
 * them, and the back and forward flags follow from them.
 */
#include "support/FakeBrowser.h"

#include "base/Errors.h"

#include <glibmm/main.h>

namespace qm {

FakeBrowser::FakeBrowser() {
    // GTK gives the focus only to a widget that can take it, and grab_focus() relies on that.
    widget_.set_can_focus(true);
    widget_.show();
}

// Can be made to fail like the others, but is not recorded, so reading the location leaves no
// trace in calls_.
std::string FakeBrowser::location() const {
    throw_if_failing(Method::location);
    return location_;
}

// As the engine does, the location names a request at once.
void FakeBrowser::navigate(const std::string& url) {
    record(Method::navigate).url = url;
    throw_if_failing(Method::navigate);
    location_ = url;
    if (!answers_loads_) return;
    // Read when the idle callback runs, not when it is queued.
    requested_ = url;
    later(nullptr);
}

void FakeBrowser::go_back() {
    record(Method::go_back);
    throw_if_failing(Method::go_back);
    if (!answers_loads_) return;
    // Refused at once in the caller's own call, while a step that is possible is only carried out
    // later.
    if (!can_go_back_) throw BrowserError("there is no earlier page");
    later(&FakeBrowser::step_back);
}

void FakeBrowser::go_forward() {
    record(Method::go_forward);
    throw_if_failing(Method::go_forward);
    if (!answers_loads_) return;
    if (!can_go_forward_) throw BrowserError("there is no later page");
    later(&FakeBrowser::step_forward);
}

void FakeBrowser::go_home() {
    record(Method::go_home);
    throw_if_failing(Method::go_home);
}

void FakeBrowser::refresh() {
    record(Method::refresh);
    throw_if_failing(Method::refresh);
    // Before the first page there is nothing to load again, so the call is recorded and no signal
    // follows.
    if (answers_loads_ && has_document_) later(&FakeBrowser::reload);
}

void FakeBrowser::stop() {
    record(Method::stop);
    throw_if_failing(Method::stop);
}

EditingState FakeBrowser::editing_state() const {
    record(Method::editing_state);
    throw_if_failing(Method::editing_state);
    return editing_state_;
}

void FakeBrowser::select_all() {
    record(Method::select_all);
    throw_if_failing(Method::select_all);
}

void FakeBrowser::cut() {
    record(Method::cut);
    throw_if_failing(Method::cut);
}

void FakeBrowser::copy() {
    record(Method::copy);
    throw_if_failing(Method::copy);
}

void FakeBrowser::paste() {
    record(Method::paste);
    throw_if_failing(Method::paste);
}

int FakeBrowser::text_size() const {
    record(Method::text_size);
    throw_if_failing(Method::text_size);
    return text_size_;
}

// The size goes into the call log only; text_size() goes on returning text_size_, which this
// leaves alone.
void FakeBrowser::set_text_size(int size) {
    record(Method::set_text_size).size = size;
    throw_if_failing(Method::set_text_size);
}

void FakeBrowser::save_as() {
    record(Method::save_as);
    throw_if_failing(Method::save_as);
}

void FakeBrowser::page_setup() {
    record(Method::page_setup);
    throw_if_failing(Method::page_setup);
}

void FakeBrowser::print() {
    record(Method::print);
    throw_if_failing(Method::print);
}

void FakeBrowser::print_preview() {
    record(Method::print_preview);
    throw_if_failing(Method::print_preview);
}

void FakeBrowser::show_properties() {
    record(Method::show_properties);
    throw_if_failing(Method::show_properties);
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

std::vector<FakeBrowser::Method> FakeBrowser::methods() const {
    std::vector<Method> called;
    for (const Call& call : calls_) called.push_back(call.method);
    return called;
}

// Oldest first, including navigations that threw, since they are recorded before the failure.
std::vector<std::string> FakeBrowser::navigations() const {
    std::vector<std::string> urls;
    for (const Call& call : calls_of(Method::navigate)) urls.push_back(call.url);
    return urls;
}

// The failure lasts until it is switched off with `failing` false; switching it on twice is the
// same as once.
void FakeBrowser::fail(Method method, bool failing) {
    if (failing) {
        failing_.insert(method);
    } else {
        failing_.erase(method);
    }
}

void FakeBrowser::raise_status_text(const std::string& text) {
    guarded([&] { signal_status_text().emit(text); });
}

void FakeBrowser::raise_history_changed(bool canGoBack, bool canGoForward) {
    // Stored before the signal goes out, so a handler that calls go_back() or go_forward() meets
    // the new state.
    can_go_back_ = canGoBack;
    can_go_forward_ = canGoForward;
    guarded([&] { signal_history_changed().emit(canGoBack, canGoForward); });
}

void FakeBrowser::raise_new_window() {
    guarded([&] { signal_new_window().emit(); });
}

void FakeBrowser::raise_committed(const std::string& location) {
    guarded([&] { signal_committed().emit(location); });
}

void FakeBrowser::raise_finished(const std::string& location) {
    guarded([&] { signal_finished().emit(location); });
}

void FakeBrowser::complete_navigation(const std::string& location) {
    // A new page drops those ahead of the current one. With pages a, b, c and current_ at 1, going
    // to d keeps a and b and gives a, b, d with current_ at 2.
    if (!history_.empty()) history_.resize(current_ + 1);
    history_.push_back(location);
    current_ = history_.size() - 1;
    raise_status_text("読み込み中...");
    // The page just added is the last, so there is never a later one to go forward to.
    raise_history_changed(current_ > 0, false);
    // Set before the commit is raised, so its handlers already find the document and its location.
    has_document_ = true;
    location_ = location;
    raise_committed(location);
    raise_status_text("完了");
    raise_finished(location);
}

// Reports a load of a page already in history_, which must not be empty. After a step back to the
// first of three pages current_ is 0, giving no way back and, as 1 < 3, a way forward.
void FakeBrowser::report_load(bool history_moved) {
    if (history_moved) raise_history_changed(current_ > 0, current_ + 1 < history_.size());
    raise_status_text("読み込み中...");
    location_ = history_[current_];
    raise_committed(location_);
    raise_status_text("完了");
    raise_finished(location_);
}

// A step of nullptr is the navigation last asked for.
void FakeBrowser::later(void (FakeBrowser::*step)()) {
    // Idle, so that the caller returns before any signal arrives. The weak pointer lets a callback
    // that outlives this object notice it and do nothing.
    Glib::signal_idle().connect_once([this, step, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        if (step)
            (this->*step)();
        else
            complete_navigation(requested_);
    });
}

void FakeBrowser::step_back() {
    // Only the index moves; the page left behind stays in history_ for a step forward.
    --current_;
    report_load(true);
}

void FakeBrowser::step_forward() {
    ++current_;
    report_load(true);
}

// Const because queries such as text_size() are logged too. The reference lets the caller fill in
// the url or size, and holds only until the next call is recorded.
FakeBrowser::Call& FakeBrowser::record(Method method) const {
    calls_.push_back(Call{method});
    return calls_.back();
}

void FakeBrowser::throw_if_failing(Method method) const {
    if (failing_.count(method) != 0) throw BrowserError("the fake browser was told to fail");
}

}  // namespace qm
