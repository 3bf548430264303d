#pragma once
// The print preview: the page printed to a PDF file, shown by the engine's own PDF viewer,
// with a button that prints the page itself.

#include "base/GHandles.h"
#include "browser/engine/context/TempFolder.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace qm {

class PrintPreviewWindow : public Gtk::Window {
public:
    // Shows `pdfPath` from `folder`, which goes with the window; `print` runs when the print
    // button is pressed.
    PrintPreviewWindow(Gtk::Window* parent, std::shared_ptr<TempFolder> folder,
                       const std::string& pdfPath, std::function<void(Gtk::Window&)> print);

    WebKitWebView* view() const { return view_.get(); }

private:
    // The print dialog runs inside the button's handler; the window must outlive it.
    bool on_delete_event(GdkEventAny* event) override;

    bool printing_ = false;
    std::shared_ptr<TempFolder> folder_;
    GObjectRef<WebKitWebView> view_;
    Gtk::Box box_{Gtk::ORIENTATION_VERTICAL};
    Gtk::ButtonBox buttons_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button print_{"印刷..."};
    Gtk::Button close_{"閉じる"};
};

}  // namespace qm
