#pragma once

// Platform-internal: stand-ins for the toolkit's interfaces of its stock
// widgets, giving positions in the screen's pixels and forwarding the rest.

class QAccessibleInterface;
class QObject;

// A stand-in for the object's stock interface, or nothing where the toolkit
// refuses stand-ins or has no interface for it.
QAccessibleInterface* StandInFor(QObject* object);
// Whether the toolkit is being asked for this object's stock interface right
// now, for a stand-in: the factory then leaves it to the toolkit.
bool AskingToolkitFor(const QObject* object);
