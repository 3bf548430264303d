// The window's keys (the commands' own, see CommandTable.cpp), the mouse's back and forward
// buttons, and the Tab order.
#include "mainwindow/MainWindow.h"

#include "base/Errors.h"

namespace qm {

void MainWindow::bind_keys() {
    signal_key_press_event().connect(sigc::mem_fun(*this, &MainWindow::on_window_key_press), false);

    // The mouse's back and forward buttons, wherever in the window they are pressed.
    const std::pair<guint, const char*> buttons[] = {{8, "back"}, {9, "forward"}};
    for (auto [button, command] : buttons) {
        auto gesture = Gtk::GestureMultiPress::create(*this);
        gesture->set_button(button);
        gesture->set_propagation_phase(Gtk::PHASE_CAPTURE);
        gesture->signal_pressed().connect(
            [this, gesture = gesture.get(), command = command](int, double, double) {
                gesture->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
                guarded([&] { commands_.run(command); });
            });
        button_gestures_.push_back(gesture);
    }
}

// Before the widget with the focus, as accelerators are. Shift is not compared for a key that
// types a character, as some keyboards need it for "+". A press the page hands back after it
// has acted on it (a Tab that moved the focus out) is the page's again.
bool MainWindow::on_window_key_press(GdkEventKey* event) {
    if (browser->reclaim_key(event)) return true;
    const guint held =
        event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_SHIFT_MASK);
    return commands_.answer_key(gdk_keyval_to_lower(event->keyval), held);
}

// Tab and Shift+Tab go round the tree, the list, the address box and the page, in that order,
// and skip the tool buttons, whose commands all have keys. The page's bar, while it shows,
// comes before the page, its buttons one by one.
bool MainWindow::on_focus(Gtk::DirectionType direction) {
    if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD)
        return Gtk::ApplicationWindow::on_focus(direction);
    Gtk::Widget* bar = browser->page_bar_widget();
    Gtk::Widget* stops[] = {&folder_panes_.tree().view(), &folder_panes_.list().view(),
                            tool_bar_.address_box.get_entry(), bar, &browser->widget()};
    constexpr int count = static_cast<int>(std::size(stops));
    constexpr int page = count - 1;
    Gtk::Widget* focus = get_focus();
    int at = -1;
    // The innermost stop that holds the focus: the bar lies within the page's widget.
    for (int i = 0; i < count && focus; ++i) {
        if (!stops[i] || !(focus == stops[i] || focus->is_ancestor(*stops[i]))) continue;
        if (at < 0 || stops[i]->is_ancestor(*stops[at])) at = i;
    }
    // Elsewhere (nothing focused yet, a tool button clicked) GTK's own order starts the round.
    if (at < 0) return Gtk::ApplicationWindow::on_focus(direction);
    if (stops[at] == bar && bar->child_focus(direction)) return true;
    const int step = direction == Gtk::DIR_TAB_FORWARD ? 1 : count - 1;
    int next = (at + step) % count;
    // A stop that cannot take the focus now (the list before a folder is open, the bar while
    // hidden) is passed over.
    for (int tries = 0; tries < count; ++tries, next = (next + step) % count) {
        Gtk::Widget* stop = stops[next];
        if (!stop || !stop->is_sensitive() || !stop->is_visible()) continue;
        if (next == page) {
            // The page's widget holds the view, which takes the focus when it exists.
            bool taken = false;
            quietly([&] {
                browser->focus_page(direction == Gtk::DIR_TAB_BACKWARD);
                taken = true;
            });
            if (taken) return true;
        } else if (stop == bar) {
            if (bar->get_mapped() && bar->child_focus(direction)) return true;
        } else if (stop->get_can_focus()) {
            stop->grab_focus();
            return true;
        }
    }
    return Gtk::ApplicationWindow::on_focus(direction);
}

}  // namespace qm
