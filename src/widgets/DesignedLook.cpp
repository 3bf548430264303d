/*
 * Installs one style sheet for the default screen and tags windows with the class its rules select
 * on. The rules are registered screen-wide, yet they reach only tagged windows and their
 * descendants.
 */
#include "widgets/DesignedLook.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

namespace qm {
namespace {

constexpr const char* kStyleClass = "qm-designed";

constexpr const char* kCss = R"css(
.qm-designed, .qm-designed * {
  font-family: "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP", sans-serif;
  font-size: 12px;
}
.qm-designed treeview {
  -GtkTreeView-expander-size: 4;
  -GtkTreeView-vertical-separator: 1;
}
.qm-designed button {
  min-height: 0;
  min-width: 0;
  padding: 1px 4px;
}
)css";

void install_once() {
    static bool installed = false;
    if (installed) return;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kCss);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Set last, so that a style sheet that fails to load by throwing is tried again at the next
    // call.
    installed = true;
}

}  // namespace

void use_designed_look(Gtk::Window& window) {
    install_once();
    window.get_style_context()->add_class(kStyleClass);
}

}  // namespace qm
