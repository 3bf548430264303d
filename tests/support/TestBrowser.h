/*
 * Records what a window asks of its browser instead of loading pages. Navigate appends to a list,
 * and both the document state and the current address are derived from that list, so a pane that
 * was never navigated has no document and an empty address.
 */
#pragma once
// A browser pane with no engine, for window tests that need none.

#include "platform/WebBrowser.h"

#include <gtkmm.h>

#include <string>
#include <vector>

namespace qmtest {

class TestBrowser : public qm::TWebBrowser {
public:
    bool HasDocument() const override { return !navigated.empty(); }
    // GoBack and GoForward leave the list alone, so this stays the address last passed to
    // Navigate.
    std::string LocationURL() const override { return navigated.empty() ? "" : navigated.back(); }
    void Navigate(const std::string& url) override { navigated.push_back(url); }
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void Refresh() override { ++refreshes; }
    void Stop() override {}
    int QueryStatusWB(int) override { return 0; }
    void ExecWB(int, int, const qm::OleVariant*, qm::OleVariant*) override {}
    Gtk::Widget& Widget() override { return view; }
    void GrabFocus() override { view.grab_focus(); }

    std::vector<std::string> navigated;
    int refreshes = 0;
    Gtk::DrawingArea view;
};

}  // namespace qmtest
