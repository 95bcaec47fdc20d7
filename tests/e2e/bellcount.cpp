// Prints one line for every bell the X server rings, for the end-to-end
// cases to count beeps: "ready" once listening, then "bell" for each, or
// "mark" for the bell named norvale-e2e-mark that the driver rings itself
// (xkbbell) to know that every bell before it has been counted.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bellcount: cannot open the display\n");
        return 1;
    }
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "bellcount: the server has no XKB\n");
        return 1;
    }
    const Atom mark = XInternAtom(display, "norvale-e2e-mark", False);
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == event_base) {
            const auto *bell = reinterpret_cast<const XkbBellNotifyEvent *>(&event);
            std::printf(bell->name == mark ? "mark\n" : "bell\n");
            std::fflush(stdout);
        }
    }
}
