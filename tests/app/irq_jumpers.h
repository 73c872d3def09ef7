#pragma once

// The IRQ panel's jumpers as a test sees and uses them.

#include "app/main_form.h"
#include "board/radio_panel.h"
#include "widgets/two_jumper.h"

#include <QPoint>
#include <QTest>

#include <vector>

inline std::vector<int> ClosedIrqTags(const TMainForm& form)
{
    std::vector<int> tags;
    for (int tag = 1; tag <= 11; ++tag)
        if (form.IRQJumpers[tag]->Closed())
            tags.push_back(tag);
    return tags;
}

// Clicked through the panel, as the platform passes a click on a windowless
// control.
inline void ClickIrqJumper(const TMainForm& form, int tag)
{
    const TTwoJumper* jumper = form.IRQJumpers[tag];
    QTest::mouseClick(form.IRQPanel->Handle(), Qt::LeftButton, {}, QPoint(jumper->Left() + 9, jumper->Top() + 20));
}
