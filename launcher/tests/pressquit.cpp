// A stand-in game that quits on a mouse press, as Tobbin does on its Quit
// button: a 640 x 480 window placed at the screen position read from
// "pressquit.txt" in its working directory ("x y"), which ends the moment the
// left button goes down within 20 pixels of (70, 40). The button is then
// still held when the launcher's menu comes back.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main() {
    int x = 0, y = 0;
    if (std::FILE* f = std::fopen("pressquit.txt", "r")) {
        if (std::fscanf(f, "%d %d", &x, &y) != 2) x = y = 0;
        std::fclose(f);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pressquit: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, 640, 480, 0,
                                        BlackPixel(display, screen), WhitePixel(display, screen));
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "pressquit");
    XSelectInput(display, window, ButtonPressMask);
    XMapWindow(display, window);
    XMoveWindow(display, window, x, y);
    XFlush(display);
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ButtonPress && e.xbutton.button == Button1 && std::abs(e.xbutton.x - 70) <= 20 &&
            std::abs(e.xbutton.y - 40) <= 20)
            break;
    }
    XCloseDisplay(display);
    return 0;
}
