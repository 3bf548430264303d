/*
 * Holds the style sheet as one string, which MainWindow::apply_style loads into a provider for the
 * whole screen. Most rules match style classes that the widgets add in C++, such as "qm-splmain",
 * so a class renamed here must be renamed there too. GTK parses the text at run time; the compiler
 * does not check it.
 */
#pragma once
// The look of the program's windows: a classic desktop program's bevels and splitters, drawn
// in the GTK theme's own colours so that a dark theme stays readable. The font is the designed
// look's (widgets/DesignedLook.h).

namespace qm {

// Border colours run top, right, bottom, left, and shade() above 1 lightens while below 1 darkens:
// 1.25 0.7 0.7 1.25 lights the top and left edges, so the frame looks raised, and the reverse
// looks lowered. The blank frame keeps a transparent border of the same 1px, so its content does
// not move when the look changes. The menu rules name no class and so reach every menu on the
// screen.
inline constexpr const char* kProgramCss = R"css(
frame.qm-raised > border { border: 1px solid; border-radius: 0;
  border-color: shade(@theme_bg_color, 1.25) shade(@theme_bg_color, 0.7)
                shade(@theme_bg_color, 0.7) shade(@theme_bg_color, 1.25); }
frame.qm-lowered > border { border: 1px solid; border-radius: 0;
  border-color: shade(@theme_bg_color, 0.7) shade(@theme_bg_color, 1.25)
                shade(@theme_bg_color, 1.25) shade(@theme_bg_color, 0.7); }
frame.qm-blank > border { border: 1px solid transparent; border-radius: 0; }
frame.qm-sunken > border { border: 1px solid; border-radius: 0;
  border-color: shade(@theme_bg_color, 0.7) shade(@theme_bg_color, 1.25)
                shade(@theme_bg_color, 1.25) shade(@theme_bg_color, 0.7);
  box-shadow: inset 1px 1px shade(@theme_bg_color, 0.45); }
frame.qm-flat > border { border: 1px solid @borders; border-radius: 0; }
scrolledwindow.qm-pane scrollbar.horizontal slider { min-width: 8px; }
scrolledwindow.qm-pane scrollbar.vertical slider { min-height: 8px; }
button.qm-tool { padding: 2px; margin: 0; min-width: 0; min-height: 0; border-radius: 2px; }
button.qm-tool:disabled image { opacity: 0.35; }
combobox.qm-address entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; border-radius: 0; }
combobox.qm-address button { min-height: 0; min-width: 12px; padding: 0 2px; border-radius: 0; }
paned.qm-splmain > separator { min-width: 5px; background: @theme_bg_color; }
paned.qm-splleft > separator { min-height: 4px; background: @theme_bg_color; }
frame.qm-statusbar > border { border: none; border-top: 1px solid @borders; border-radius: 0; }
menubar { padding: 0; min-height: 0; }
menubar > menuitem { padding: 2px 7px; min-height: 0; }
menu menuitem { padding: 3px 18px 3px 6px; min-height: 0; }
)css";

}  // namespace qm
