#pragma once

// Platform-internal: what the parts that talk to the X server themselves share.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// The atom of a name, interned; 0 when the server does not answer.
inline xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name)
{
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    xcb_atom_t atom = 0;
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

// The first `count` 32-bit values of a window's property of the given type
// (any type for XCB_ATOM_ANY); empty when the window has no such property or
// it holds fewer values.
inline std::vector<uint32_t> ReadProperty32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
    xcb_atom_t type, uint32_t count)
{
    std::vector<uint32_t> values;
    auto cookie = xcb_get_property(connection, 0, window, property, type, 0, count);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= static_cast<int>(count * 4)) {
            values.resize(count);
            std::memcpy(values.data(), xcb_get_property_value(reply), count * 4);
        }
        std::free(reply);
    }
    return values;
}
