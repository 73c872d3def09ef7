#pragma once

// A call that may wait on something outside the program, made away from the
// window's thread so the windows go on painting meanwhile. Only code inside
// platform/ includes this.

#include <functional>

// Makes the call on a thread of its own and returns when it has returned,
// raising what it raised. Meanwhile the window's thread keeps painting and
// running timers under a busy pointer; the user's keys and clicks wait for
// the call to end, so nothing starts a second one under the first. Off the
// window's thread, or without an application, the call is made at once.
void CallOnWorker(const std::function<void()>& call);
