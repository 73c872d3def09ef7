#pragma once

// Platform-internal: the pointer tracking, the pointer watch and the menu keys.

#include "platform/graphics.h"

class TControl;
class TForm;

// Sends the control under the pointer its enter and leave notifications.
// The tracking calls it whenever the pointer moves, enters or leaves one of
// the program's windows; tests may call it after moving the pointer.
void UpdateControlUnderPointer();
TControl* ControlUnderPointer();

// Installs the application-wide hooks: pointer tracking and focus changes.
void InstallPlatformHooks();
// Alt with a letter never types: in a window without a menu bar it opens
// the main window's menu of that letter (menu_keys.cpp).
void InstallMenuKeys();

// Sends every watched form whose frame the pointer has just left its
// CM_MOUSELEAVE; part of each round of pointer tracking, with the place the
// tracker took for the pointer's.
void CheckPointerWatch(TPoint pointer);
// Follows a form whose pointer watch was turned on or off.
void PointerWatchChanged(TForm* form);
// Starts or stops the pointer watch's timer as watched forms show and hide.
void UpdatePointerWatchTimer();
// Whether the pointer watch's timer runs.
bool PointerWatchTicking();
