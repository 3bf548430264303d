/*
 * Stands in for a browser engine until attach supplies one. Before that, navigation, text size and
 * focus requests are remembered, and only the latest of each kind counts; commands that need a
 * page throw through shown(), and the queries give neutral answers. attach relays the engine's
 * signals through this object's own, puts its widget in the box and then replays what was
 * remembered. From then on calls go straight to the engine, so callers can hold this one object
 * and its signals throughout.
 */
#include "browser/DeferredBrowser.h"

#include "base/Errors.h"
#include "browser/TextSize.h"

#include <utility>

namespace qm {

DeferredBrowser::DeferredBrowser() {
    box_.set_hexpand(true);
    box_.set_vexpand(true);
    box_.show();
}

DeferredBrowser::~DeferredBrowser() {
    // This body runs before the members are destroyed, so whatever the engine emits while it is
    // being torn down no longer reaches the listeners here.
    for (sigc::connection& relay : relays_) relay.disconnect();
}

void DeferredBrowser::attach(std::unique_ptr<Browser> engine) {
    // The first engine stays for good: a later one is destroyed with the argument, and a null one
    // leaves the remembered requests waiting.
    if (engine_ || !engine) return;
    engine_ = std::move(engine);
    // The relays come before the replay below, so listeners hear the signals of the very first
    // load too.
    relays_.push_back(engine_->signal_status_text().connect(signal_status_text().make_slot()));
    relays_.push_back(
        engine_->signal_history_changed().connect(signal_history_changed().make_slot()));
    relays_.push_back(engine_->signal_committed().connect(signal_committed().make_slot()));
    relays_.push_back(engine_->signal_finished().connect(signal_finished().make_slot()));
    relays_.push_back(engine_->signal_new_window().connect(signal_new_window().make_slot()));
    Gtk::Widget& view = engine_->widget();
    view.set_hexpand(true);
    view.set_vexpand(true);
    box_.pack_start(view, true, true);
    view.show();
    // Applied before the load, so that the first page already has the chosen size.
    if (text_size_) engine_->set_text_size(*std::exchange(text_size_, std::nullopt));
    // At most one of the two is set, because navigate and go_home each clear the other's request.
    if (address_)
        engine_->navigate(*std::exchange(address_, std::nullopt));
    else if (std::exchange(home_, false))
        engine_->go_home();
    // Focus comes last, when the view is packed and shown. focus_backwards_ is tested for holding
    // a value, not for being true: a stored false still asks for the page's forward Tab order.
    if (focus_plain_)
        engine_->grab_focus();
    else if (focus_backwards_)
        engine_->focus_page(*focus_backwards_);
    focus_plain_ = false;
    focus_backwards_.reset();
}

void DeferredBrowser::fail(const std::string& text) {
    // Once an engine is attached the box belongs to its view, and the message is dropped.
    if (engine_) return;
    problem_.set_text(text);
    problem_.set_line_wrap(true);
    problem_.set_selectable(true);
    problem_.set_margin_start(24);
    problem_.set_margin_end(24);
    box_.pack_start(problem_, true, true);
    problem_.show();
}

// Gives a command its engine or throws BrowserError, so that the caller learns that a save or a
// print did not happen instead of seeing it pass in silence.
Browser& DeferredBrowser::shown() const {
    if (!engine_) throw BrowserError("no document is shown");
    return *engine_;
}

bool DeferredBrowser::has_document() const { return engine_ && engine_->has_document(); }

std::string DeferredBrowser::location() const { return engine_ ? engine_->location() : ""; }

void DeferredBrowser::navigate(const std::string& url) {
    if (engine_) return engine_->navigate(url);
    address_ = url;
    home_ = false;
}

void DeferredBrowser::go_home() {
    if (engine_) return engine_->go_home();
    // The later request wins: an address asked for earlier is forgotten and only home is loaded on
    // attach.
    address_.reset();
    home_ = true;
}

// Nothing is shown yet to go back from, reload or stop.
void DeferredBrowser::go_back() {
    if (engine_) engine_->go_back();
}
void DeferredBrowser::go_forward() {
    if (engine_) engine_->go_forward();
}
void DeferredBrowser::refresh() {
    if (engine_) engine_->refresh();
}
void DeferredBrowser::stop() {
    if (engine_) engine_->stop();
}
bool DeferredBrowser::can_go_back() const { return engine_ && engine_->can_go_back(); }
bool DeferredBrowser::can_go_forward() const { return engine_ && engine_->can_go_forward(); }

EditingState DeferredBrowser::editing_state() const {
    // The default state has all three commands off, matching cut, copy and paste, which throw at
    // this stage.
    return engine_ ? engine_->editing_state() : EditingState{};
}
void DeferredBrowser::select_all() { shown().select_all(); }
void DeferredBrowser::cut() { shown().cut(); }
void DeferredBrowser::copy() { shown().copy(); }
void DeferredBrowser::paste() { shown().paste(); }

int DeferredBrowser::text_size() const {
    if (engine_) return engine_->text_size();
    // Reads back a size set before the engine came, so a caller sees its own choice at once.
    return text_size_.value_or(kMediumTextSize);
}

void DeferredBrowser::set_text_size(int size) {
    if (engine_) return engine_->set_text_size(size);
    text_size_ = size;
}

void DeferredBrowser::save_as() { shown().save_as(); }
void DeferredBrowser::page_setup() { shown().page_setup(); }
void DeferredBrowser::print() { shown().print(); }
void DeferredBrowser::print_preview() { shown().print_preview(); }
void DeferredBrowser::show_properties() { shown().show_properties(); }

void DeferredBrowser::grab_focus() {
    if (engine_) return engine_->grab_focus();
    focus_plain_ = true;
    focus_backwards_.reset();
}

Gtk::Widget* DeferredBrowser::page_bar_widget() {
    return engine_ ? engine_->page_bar_widget() : nullptr;
}

void DeferredBrowser::focus_page(bool backwards) {
    if (engine_) return engine_->focus_page(backwards);
    // Replaces an earlier plain focus request, as grab_focus replaces this one.
    focus_plain_ = false;
    focus_backwards_ = backwards;
}

}  // namespace qm
