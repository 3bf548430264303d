#include "browser/TextSize.h"
#include "mainwindow/Main.h"

#include <array>
#include <type_traits>

namespace qm {

static_assert(std::is_same_v<OleVariant, std::variant<std::monostate, int, std::string>>,
              "VariantToInteger takes the engine's variant");

namespace {

// The engine carries the command out, with its own dialog when prompted; without a document,
// commands that need one do nothing.
void Execute(TWebBrowser& browser, int cmd, int option, bool needsDocument) {
    Quietly([&] {
        if (needsDocument && !browser.HasDocument()) return;
        browser.ExecWB(cmd, option, nullptr, nullptr);
    });
}

}  // namespace

void TMainForm::ConnectPageCommands() {
    menuFileMenu.signal_show().connect(sigc::mem_fun(*this, &TMainForm::menuFileClick));
    menuEditMenu.signal_show().connect(sigc::mem_fun(*this, &TMainForm::menuEditClick));
    mnFontSizeMenu.signal_show().connect(sigc::mem_fun(*this, &TMainForm::mnFontSizeClick));

    const std::pair<Gtk::MenuItem*, void (TMainForm::*)()> commands[] = {
        {&mnSaveAs, &TMainForm::mnSaveAsClick},   {&mnSetting, &TMainForm::mnSettingClick},
        {&mnPrint, &TMainForm::mnPrintClick},     {&mnPreview, &TMainForm::mnPreviewClick},
        {&mnProperty, &TMainForm::mnPropertyClick}, {&mnCut, &TMainForm::menuCutClick},
        {&mnCopy, &TMainForm::menuCopyClick},     {&mnPaste, &TMainForm::menuPasteClick},
        {&mnSelect, &TMainForm::menuSelectClick},
    };
    for (auto [item, handler] : commands) {
        item->signal_activate().connect(sigc::mem_fun(*this, handler));
    }
    btnPrint.signal_clicked().connect(sigc::mem_fun(*this, &TMainForm::mnPrintClick));

    for (TCheckMenuItem* font : {&mnFont0, &mnFont1, &mnFont2, &mnFont3, &mnFont4}) {
        font->Click.connect([this, font] { mnFontClick(font); });
    }
}

void TMainForm::menuFileClick() {
    Quietly([&] {
        bool present = WebBrowser->HasDocument();
        for (Gtk::MenuItem* item : {&mnSaveAs, &mnSetting, &mnPrint, &mnProperty}) {
            item->set_sensitive(present);
        }
    });
}

void TMainForm::mnSaveAsClick() {
    Execute(*WebBrowser, OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER, true);
}

void TMainForm::mnSettingClick() {
    Execute(*WebBrowser, OLECMDID_PAGESETUP, OLECMDEXECOPT_PROMPTUSER, false);
}

void TMainForm::mnPrintClick() {
    Execute(*WebBrowser, OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER, true);
}

void TMainForm::mnPreviewClick() {
    Execute(*WebBrowser, OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, true);
}

void TMainForm::mnPropertyClick() {
    Execute(*WebBrowser, OLECMDID_PROPERTIES, OLECMDEXECOPT_PROMPTUSER, true);
}

void TMainForm::menuEditClick() {
    Quietly([&] {
        const std::pair<Gtk::MenuItem*, int> entries[] = {
            {&mnCut, OLECMDID_CUT},
            {&mnCopy, OLECMDID_COPY},
            {&mnPaste, OLECMDID_PASTE},
            {&mnSelect, OLECMDID_SELECTALL},
        };
        bool present = WebBrowser->HasDocument();
        for (auto [item, cmd] : entries) {
            item->set_sensitive(present && (WebBrowser->QueryStatusWB(cmd) & OLECMDF_ENABLED) != 0);
        }
    });
}

void TMainForm::menuCutClick() {
    Execute(*WebBrowser, OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void TMainForm::menuCopyClick() {
    Execute(*WebBrowser, OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void TMainForm::menuPasteClick() {
    Execute(*WebBrowser, OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void TMainForm::menuSelectClick() {
    Execute(*WebBrowser, OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void TMainForm::mnFontSizeClick() {
    int size = kFallbackTextSize;
    Quietly([&] {
        if (!WebBrowser->HasDocument()) return;
        OleVariant ask, answer;
        WebBrowser->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &ask, &answer);
        size = VariantToInteger(answer).value_or(kFallbackTextSize);
    });
    // Marked here, not by GTK: the group starts with no entry marked, which a radio group
    // cannot do.
    const std::array<TCheckMenuItem*, 5> entries{&mnFont0, &mnFont1, &mnFont2, &mnFont3,
                                                 &mnFont4};
    TCheckMenuItem* marked =
        size >= 0 && size < static_cast<int>(entries.size()) ? entries[size]
                                                              : entries[kFallbackTextSize];
    for (TCheckMenuItem* entry : entries) entry->SetChecked(entry == marked);
}

void TMainForm::mnFontClick(Gtk::MenuItem* sender) {
    Quietly([&] {
        if (!WebBrowser->HasDocument()) return;
        const std::array<Gtk::MenuItem*, 5> entries{&mnFont0, &mnFont1, &mnFont2, &mnFont3,
                                                    &mnFont4};
        int size = kFallbackTextSize;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == sender) size = static_cast<int>(i);
        }
        OleVariant in(size), out;
        WebBrowser->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, &out);
    });
}

}  // namespace qm
