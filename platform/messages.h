#pragma once

// Window messages and control notifications. Everything that happens to a
// control reaches it as a message through Perform, so program code handles
// events the way the window system delivers them.

#include <cstdint>

struct TMessage {
    unsigned Msg { 0 };
    intptr_t WParam { 0 };
    intptr_t LParam { 0 };
    intptr_t Result { 0 };
};

constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_QUERYNEWPALETTE = 0x030F;
// The first message number free for a program's own use.
constexpr unsigned WM_USER = 0x0400;

// Activation states carried in WM_ACTIVATE's WParam.
constexpr intptr_t WA_INACTIVE = 0;
constexpr intptr_t WA_ACTIVE = 1;
constexpr intptr_t WA_CLICKACTIVE = 2;

// Control notifications, numbered above the window messages.
constexpr unsigned CM_BASE = 0xB000;
constexpr unsigned CM_MOUSEENTER = CM_BASE + 19;
constexpr unsigned CM_MOUSELEAVE = CM_BASE + 20;
