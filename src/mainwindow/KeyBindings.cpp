// The keys a desktop user expects, and the mouse's back and forward buttons. A key that stands
// for a menu entry is shown beside it; the entry's command is the one the key runs.
#include "mainwindow/MainWindow.h"

#include "base/Errors.h"

namespace qm {
namespace {

struct Key {
    guint key;
    Gdk::ModifierType modifiers;
};

constexpr auto kNone = Gdk::ModifierType(0);

// Shows `key` beside the entry, without binding it: the key may be needed elsewhere first.
void show_key(Gtk::MenuItem& item, Key key) {
    if (auto* label = dynamic_cast<Gtk::AccelLabel*>(item.get_child()))
        label->set_accel(key.key, key.modifiers);
}

}  // namespace

void MainWindow::bind_keys() {
    auto accelerators = Gtk::AccelGroup::create();
    add_accel_group(accelerators);
    // The commands check for a document themselves, so a key works whatever state the entry was
    // left in when its menu last opened.
    auto bind = [&](std::initializer_list<Key> keys, std::function<void()> command,
                    Gtk::MenuItem* shownOn = nullptr) {
        for (const Key& key : keys) {
            accelerators->connect(key.key, key.modifiers, Gtk::AccelFlags(0),
                                  [command](const Glib::RefPtr<Glib::Object>&, guint,
                                            Gdk::ModifierType) {
                                      guarded(command);
                                      return true;
                                  });
        }
        if (shownOn) show_key(*shownOn, *keys.begin());
    };
    BrowserPane& pane = *browser_pane_;
    PageCommands& page = *page_commands_;
    bind(
        {{GDK_KEY_Left, Gdk::MOD1_MASK}}, [&pane] { pane.go_back(); }, &menu_.back_item);
    bind(
        {{GDK_KEY_Right, Gdk::MOD1_MASK}}, [&pane] { pane.go_forward(); }, &menu_.forward_item);
    bind({{GDK_KEY_l, Gdk::CONTROL_MASK}, {GDK_KEY_F6, kNone}},
         [&pane] { pane.focus_address_box(); });
    bind(
        {{GDK_KEY_p, Gdk::CONTROL_MASK}}, [&page] { page.print(); }, &menu_.print_item);
    bind(
        {{GDK_KEY_s, Gdk::CONTROL_MASK}}, [&page] { page.save_as(); }, &menu_.save_as_item);
    bind({{GDK_KEY_plus, Gdk::CONTROL_MASK},
          {GDK_KEY_equal, Gdk::CONTROL_MASK},
          {GDK_KEY_KP_Add, Gdk::CONTROL_MASK}},
         [&page] { page.step_text_size(+1); });
    bind({{GDK_KEY_minus, Gdk::CONTROL_MASK}, {GDK_KEY_KP_Subtract, Gdk::CONTROL_MASK}},
         [&page] { page.step_text_size(-1); });
    bind(
        {{GDK_KEY_0, Gdk::CONTROL_MASK}, {GDK_KEY_KP_0, Gdk::CONTROL_MASK}},
        [&page] { page.reset_text_size(); }, &menu_.text_size_medium_item);
    // Escape belongs to whatever has the focus (a rename, the address box's list): the browser
    // pane takes it only while the page has the focus.
    show_key(menu_.stop_item, {GDK_KEY_Escape, kNone});

    // The mouse's back and forward buttons, wherever in the window they are pressed.
    const std::pair<guint, void (BrowserPane::*)()> buttons[] = {
        {8, &BrowserPane::go_back},
        {9, &BrowserPane::go_forward},
    };
    for (auto [button, command] : buttons) {
        auto gesture = Gtk::GestureMultiPress::create(*this);
        gesture->set_button(button);
        gesture->set_propagation_phase(Gtk::PHASE_CAPTURE);
        gesture->signal_pressed().connect(
            [this, gesture = gesture.get(), command = command](int, double, double) {
                gesture->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
                guarded([&] { (browser_pane_.get()->*command)(); });
            });
        button_gestures_.push_back(gesture);
    }
}

// Tab and Shift+Tab go round the tree, the list, the address box and the page, in that order,
// and skip the tool buttons, whose commands all have keys.
bool MainWindow::on_focus(Gtk::DirectionType direction) {
    if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD)
        return Gtk::Window::on_focus(direction);
    Gtk::Widget* stops[] = {&folder_panes_.tree().view(), &folder_panes_.list().view(),
                            tool_bar_.address_box.get_entry(), &browser->widget()};
    constexpr int count = static_cast<int>(std::size(stops));
    Gtk::Widget* focus = get_focus();
    int at = -1;
    for (int i = 0; i < count && focus; ++i) {
        if (focus == stops[i] || focus->is_ancestor(*stops[i])) at = i;
    }
    // Elsewhere (nothing focused yet, a tool button clicked) GTK's own order starts the round.
    if (at < 0) return Gtk::Window::on_focus(direction);
    const int step = direction == Gtk::DIR_TAB_FORWARD ? 1 : count - 1;
    int next = (at + step) % count;
    // A stop that cannot take the focus now (the list before a folder is open) is passed over.
    for (int tries = 0; tries < count; ++tries, next = (next + step) % count) {
        Gtk::Widget* stop = stops[next];
        if (!stop->is_sensitive() || !stop->is_visible() || !stop->get_can_focus()) continue;
        if (stop == &browser->widget())
            quietly([&] { browser->grab_focus(); });
        else
            stop->grab_focus();
        return true;
    }
    return Gtk::Window::on_focus(direction);
}

}  // namespace qm
