#pragma once

// Platform-internal: an accessible object whose first children are choices,
// one of them chosen at a time (a drop-down list and its items). The
// toolkit's interfaces of this version have no selection of their own, so
// the bus side (accessible_selection.cpp) asks this one.

class AccessibleChoice {
public:
    // How many of the first children are choices.
    virtual int ChoiceCount() const = 0;
    // The chosen child, or -1.
    virtual int Chosen() const = 0;
    // Chooses the child as the user does; false when it cannot be chosen.
    virtual bool Choose(int index) = 0;

protected:
    ~AccessibleChoice() = default;
};

// Answers tools' selection requests for choices once the toolkit's bridge to
// the accessibility bus is up; nothing until a tool turns accessibility on.
void InstallAccessibleSelection();
