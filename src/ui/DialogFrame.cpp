#include "ui/DialogFrame.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The Motif hints' words and bits, as window managers read them: flags, functions, decorations,
// input mode and status, 32 bits each.
constexpr std::uint32_t MotifFunctionsGiven = 1U << 0;
constexpr std::uint32_t MotifDecorationsGiven = 1U << 1;
constexpr std::uint32_t MotifMove = 1U << 2;
constexpr std::uint32_t MotifClose = 1U << 5;
constexpr std::uint32_t MotifBorder = 1U << 1;
constexpr std::uint32_t MotifTitle = 1U << 3;
constexpr std::uint32_t MotifMenu = 1U << 4;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void AskForCloseBoxOnly(QWidget& dialog) {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(dialog.winId());
    const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
    const xcb_atom_t type = Atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    const xcb_atom_t dialogType = Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG");
    if (motif == XCB_ATOM_NONE || type == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE ||
        dialogType == XCB_ATOM_NONE) {
        return;  // the X server refused the names: Qt's own properties stay
    }
    // No resize function either: a window manager offers maximise only to a window it may
    // resize.
    const std::array<std::uint32_t, 5> hints{MotifFunctionsGiven | MotifDecorationsGiven,
                                             MotifMove | MotifClose,
                                             MotifBorder | MotifTitle | MotifMenu, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motif, motif, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // In order of preference: a window manager takes the first type it knows.
    const std::array<xcb_atom_t, 2> types{toolbar, dialogType};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(types.size()), types.data());
    xcb_flush(connection);
}
