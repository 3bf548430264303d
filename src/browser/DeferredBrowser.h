#pragma once
// The browser pane before its engine is there. The window is drawn first and the engine, the
// largest part of the program's start, joins the pane after that first frame: until then this
// stands in for it, keeps what was asked of it (the address to show, the text size, the keyboard
// focus) and hands it over when the engine arrives. Every signal of the engine reaches the
// program through this one.

#include "browser/Browser.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class DeferredBrowser : public Browser {
public:
    DeferredBrowser();
    ~DeferredBrowser() override;

    // The engine takes over: what was asked before is asked of it now, in the order asked.
    void attach(std::unique_ptr<Browser> engine);
    // The engine could not be had: the pane says so in `text`, and stays without pages.
    void fail(const std::string& text);
    Browser* engine() { return engine_.get(); }

    bool has_document() const override;
    std::string location() const override;
    void navigate(const std::string& url) override;
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void refresh() override;
    void stop() override;
    bool can_go_back() const override;
    bool can_go_forward() const override;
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
    Gtk::Widget& widget() override { return box_; }
    void grab_focus() override;
    Gtk::Widget* page_bar_widget() override;
    void focus_page(bool backwards) override;

private:
    // The commands that only a page answers.
    Browser& shown() const;

    Gtk::Box box_;
    Gtk::Label problem_;
    std::unique_ptr<Browser> engine_;
    std::vector<sigc::connection> relays_;
    // Asked before the engine came: the last address (or home), the text size, the focus.
    std::optional<std::string> address_;
    bool home_ = false;
    std::optional<int> text_size_;
    std::optional<bool> focus_backwards_;  // set when the page was given the focus
    bool focus_plain_ = false;             // grab_focus rather than focus_page
};

}  // namespace qm
