#pragma once

// Platform-internal: what the parts that talk to the X server themselves share.

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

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
