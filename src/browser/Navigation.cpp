#include "browser/AddressHistory.h"
#include "mainwindow/Main.h"
#include "platform/DisplayText.h"

#include <array>

namespace qm {

void TMainForm::ConnectNavigation() {
    btnGo.signal_clicked().connect(sigc::mem_fun(*this, &TMainForm::btnGoClick));
    cmbAddr.signal_changed().connect(sigc::mem_fun(*this, &TMainForm::cmbAddrClick));
    cmbAddr.get_entry()->signal_key_press_event().connect(
        sigc::mem_fun(*this, &TMainForm::cmbAddrKeyDown), false);
    const std::pair<Gtk::Button*, Gtk::MenuItem*> commands[] = {
        {&btnGoBack, &mnGoBack}, {&btnGoForward, &mnGoForward}, {&btnStop, &mnStop},
        {&btnRefresh, &mnRefresh}, {&btnGoHome, &mnGoHome}};
    const std::array<void (TMainForm::*)(), 5> handlers{
        &TMainForm::btnGoBackClick, &TMainForm::btnGoForwardClick, &TMainForm::btnStopClick,
        &TMainForm::btnRefreshClick, &TMainForm::btnGoHomeClick};
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        commands[i].first->signal_clicked().connect(sigc::mem_fun(*this, handlers[i]));
        commands[i].second->signal_activate().connect(sigc::mem_fun(*this, handlers[i]));
    }

    WebBrowser->StatusTextChange.connect(
        sigc::mem_fun(*this, &TMainForm::WebBrowserStatusTextChange));
    WebBrowser->CommandStateChange.connect(
        sigc::mem_fun(*this, &TMainForm::WebBrowserCommandStateChange));
    WebBrowser->NewWindow2.connect(sigc::mem_fun(*this, &TMainForm::WebBrowserNewWindow2));
    WebBrowser->NavigateComplete2.connect(
        sigc::mem_fun(*this, &TMainForm::WebBrowserNavigateComplete2));
    WebBrowser->DocumentComplete.connect(
        sigc::mem_fun(*this, &TMainForm::WebBrowserDocumentComplete));
}

void TMainForm::btnGoClick() {
    Quietly([&] {
        ClearFileSelection();
        WebBrowser->Navigate(AddressToGo(cmbAddr.get_entry_text()));
        WebBrowser->GrabFocus();
    });
}

void TMainForm::cmbAddrClick() {
    // Only a pick from the drop-down list goes; typing leaves no entry active.
    if (FSelectingHistory || cmbAddr.get_active_row_number() < 0) return;
    btnGoClick();
}

bool TMainForm::cmbAddrKeyDown(GdkEventKey* event) {
    switch (event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            btnGoClick();
            return true;
        default:
            return false;
    }
}

void TMainForm::btnGoBackClick() {
    Quietly([&] {
        if (WebBrowser->HasDocument()) WebBrowser->GoBack();
    });
}

void TMainForm::btnGoForwardClick() {
    Quietly([&] {
        if (WebBrowser->HasDocument()) WebBrowser->GoForward();
    });
}

void TMainForm::btnStopClick() {
    Quietly([&] {
        if (WebBrowser->HasDocument()) WebBrowser->Stop();
    });
}

void TMainForm::btnRefreshClick() {
    Quietly([&] {
        if (WebBrowser->HasDocument()) WebBrowser->Refresh();
    });
}

void TMainForm::btnGoHomeClick() {
    Quietly([&] { WebBrowser->GoHome(); });
}

void TMainForm::WebBrowserStatusTextChange(const std::string& text) {
    StatusBar.SetSimpleText(text);
}

void TMainForm::WebBrowserCommandStateChange(int command, bool enable) {
    if (command == CSC_NAVIGATEFORWARD) {
        btnGoForward.set_sensitive(enable);
        mnGoForward.set_sensitive(enable);
    } else if (command == CSC_NAVIGATEBACK) {
        btnGoBack.set_sensitive(enable);
        mnGoBack.set_sensitive(enable);
    }
}

void TMainForm::WebBrowserNewWindow2() {}

void TMainForm::WebBrowserNavigateComplete2(const std::string&) {
    AddToHistory(FAddressHistory, WebBrowser->LocationURL());
    FSelectingHistory = true;
    cmbAddr.remove_all();
    for (const std::string& entry : FAddressHistory) cmbAddr.append(DisplayText(entry));
    cmbAddr.set_active(0);
    FSelectingHistory = false;
    if (BeginsWithHttp(cmbAddr.get_entry_text())) ClearFileSelection();
}

void TMainForm::WebBrowserDocumentComplete(const std::string& url) { FLastCompletedUrl = url; }

}  // namespace qm
