// Another program that takes drops, as a file manager or a mail program does: a window at a
// given place that prints "ready" once it is on the screen, "over" when a drag first comes over
// it, then each address of the text/uri-list dropped on it, and ends after the first drop.
//
//   qm_drop_target <x> <y> <seconds>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 4) return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    GtkTargetEntry uris{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, &uris, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint,
                                    GtkSelectionData* data, guint, guint time) {
                         gchar** list = gtk_selection_data_get_uris(data);
                         for (gchar** uri = list; uri && *uri; ++uri) std::printf("%s\n", *uri);
                         std::fflush(stdout);
                         g_strfreev(list);
                         gtk_drag_finish(context, TRUE, FALSE, time);
                         gtk_main_quit();
                     }),
                     nullptr);
    g_signal_connect(window, "drag-motion",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, guint) {
                         static bool told = false;
                         if (!told) std::printf("over\n");
                         std::fflush(stdout);
                         told = true;
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                         std::printf("ready\n");
                         std::fflush(stdout);
                         return FALSE;
                     }),
                     nullptr);
    g_timeout_add_seconds(
        std::atoi(argv[3]),
        [](gpointer) {
            std::exit(1);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
