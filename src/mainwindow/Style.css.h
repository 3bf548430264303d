/*
 * Holds the program's GTK style sheet as one string, which MainWindow::apply_style installs for
 * the whole screen. Rules on plain element names therefore reach all the program's windows, while
 * the qm- rules take effect only on widgets given that class in code, so a class renamed here must
 * be renamed there too.
 */
#pragma once
// The look of the program's windows: a classic desktop program at 96 dpi, the window font
// led by "ＭＳ Ｐゴシック" with metric-compatible fallbacks.

namespace qm {

// Four border colours run top, right, bottom, left: qm-raised is white at the top and left and
// grey at the right and bottom, and qm-lowered is the reverse. qm-blank keeps a transparent border
// of the same 1 pixel, so its contents line up with those of its bordered neighbours.
inline constexpr const char* kProgramCss = R"css(
window, dialog, menu, menubar, tooltip, statusbar, entry, button, label, treeview {
  font-family: "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP", sans-serif;
  font-size: 12px;
}
window.qm-main, dialog.qm-dialog { background-color: #f0f0f0; }
frame.qm-raised > border { border: 1px solid; border-color: #ffffff #a0a0a0 #a0a0a0 #ffffff; border-radius: 0; }
frame.qm-lowered > border { border: 1px solid; border-color: #a0a0a0 #ffffff #ffffff #a0a0a0; border-radius: 0; }
frame.qm-blank > border { border: 1px solid transparent; border-radius: 0; }
frame.qm-sunken > border { border: 1px solid; border-color: #a0a0a0 #ffffff #ffffff #a0a0a0;
  box-shadow: inset 1px 1px #696969; border-radius: 0; }
frame.qm-flat > border { border: 1px solid #a0a0a0; border-radius: 0; }
scrolledwindow.qm-pane scrollbar.horizontal slider { min-width: 8px; }
scrolledwindow.qm-pane scrollbar.vertical slider { min-height: 8px; }
button.qm-tool { padding: 2px; margin: 0; min-width: 0; min-height: 0; border-radius: 2px; }
button.qm-tool:disabled image { opacity: 0.35; }
combobox.qm-address entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; border-radius: 0; }
combobox.qm-address button { min-height: 0; min-width: 12px; padding: 0 2px; border-radius: 0; }
paned.qm-splmain > separator { min-width: 5px; background: #f0f0f0; }
paned.qm-splleft > separator { min-height: 4px; background: #f0f0f0; }
frame.qm-statusbar > border { border: none; border-top: 1px solid #d0d0d0; border-radius: 0; }
menubar { padding: 0; min-height: 0; }
menubar > menuitem { padding: 2px 7px; min-height: 0; }
menu menuitem { padding: 3px 18px 3px 6px; min-height: 0; }
)css";

}  // namespace qm
