// tallyroll-bench-closed SECONDS PROGRAM [ARG...]: starts the program on the current X
// display, waits SECONDS after its first top-level window is mapped (time to read the
// cards), asks that window to close as a window manager would (WM_DELETE_WINDOW), and
// prints how long it took until the window was unmapped and until the process ended.
// Run it under Xvfb without a window manager.
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tallyroll-bench-closed SECONDS PROGRAM [ARG...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    Window shown = 0;
    while (!shown) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapNotify && !e.xmap.override_redirect)
            shown = e.xmap.window;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));

    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = shown;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    const auto asked = std::chrono::steady_clock::now();
    XSendEvent(display, shown, False, NoEventMask, &close);
    XFlush(display);

    double unmappedMs = -1;
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if ((e.type == UnmapNotify && e.xunmap.window == shown) ||
            (e.type == DestroyNotify && e.xdestroywindow.window == shown)) {
            unmappedMs = msSince(asked);
            break;
        }
    }
    waitpid(child, nullptr, 0);
    const double endedMs = msSince(asked);
    XCloseDisplay(display);
    std::printf("unmapped_ms %.1f ended_ms %.1f after_unmap_ms %.1f\n", unmappedMs, endedMs, endedMs - unmappedMs);
    return 0;
}
