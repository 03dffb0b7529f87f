/* xclose WINDOW: asks the X window to close, as a window manager's close button does
   (WM_PROTOCOLS / WM_DELETE_WINDOW). */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: xclose WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display)
    {
        fprintf(stderr, "xclose: no display\n");
        return 1;
    }
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    /* Base 0 accepts a window id in decimal or in hexadecimal with 0x. */
    event.xclient.window = (Window)strtoul(argv[1], NULL, 0);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    /* Makes the data five 32-bit items, passed as longs in l. */
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    /* With an empty event mask, the event goes to the client that created the window. */
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    /* Waits until the server has processed the request before the connection closes. */
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
