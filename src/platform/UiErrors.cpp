// Placeholder translation unit of the widget library; the widgets join it.
