#include "mainwindow/Main.h"
#include "mainwindow/Version.h"

namespace qm {

void TMainForm::mnToolBarClick() {
    bool show = !mnToolBar.Checked();
    pnlTop.set_visible(show);
    mnToolBar.SetChecked(show);
}

void TMainForm::mnStatusBarClick() {
    bool show = !mnStatusBar.Checked();
    StatusBar.set_visible(show);
    mnStatusBar.SetChecked(show);
}

void TMainForm::mnHiddenClick() {
    Quietly([&] {
        bool show = !mnHidden.Checked();
        mnHidden.SetChecked(show);
        TShellObjectTypes types = ShellListView.ObjectTypes();
        ShellListView.SetObjectTypes(show ? types.With(otHidden) : types.Without(otHidden));
    });
}

void TMainForm::mnExitClick() { close(); }

void TMainForm::mnVersionClick() {
    if (frmVersion) frmVersion->ShowModal(*this);
}

}  // namespace qm
