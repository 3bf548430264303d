// Asks a running program to close its main window as a window manager's close button does:
// a WM_DELETE_WINDOW message to its shown top-level window, found by process id and title.
//
//   qm_close_window <pid> <title> <seconds>
//
// Waits up to <seconds> for such a window; exits with 0 once the request is sent, else 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A property of a window as bytes; empty when the window has none.
std::string property(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                           &items, &after, &data) != Success ||
        !data)
        return {};
    // Items of format 32 come as longs.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    std::string bytes(reinterpret_cast<char*>(data), items * itemSize);
    XFree(data);
    return bytes;
}

Window find_window(Display* display, long pid, const std::string& title) {
    Window root = DefaultRootWindow(display), parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return None;
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        std::string owner = property(display, children[i], pidAtom, XA_CARDINAL);
        if (owner.size() < sizeof(long) || *reinterpret_cast<const long*>(owner.data()) != pid)
            continue;
        if (property(display, children[i], nameAtom, utf8) == title) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// A window listed by XQueryTree may be gone by the time it is asked about (a starting program
// makes and drops short-lived windows); Xlib's default handler would end this program for it.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <pid> <title> <seconds>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "qm_close_window: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    const long pid = std::atol(argv[1]);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    Window window = None;
    while ((window = find_window(display, pid, argv[2])) == None) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "qm_close_window: no window \"%s\" of process %ld\n", argv[2],
                         pid);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
