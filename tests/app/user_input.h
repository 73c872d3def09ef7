#pragma once

// A user's choices in the main window, made with the keys as a user makes
// them, so that the handlers run as they do for a person.

#include "app/main_form.h"
#include "platform/stdctrls.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace app_test {

// Steps the list to the item with the arrow keys.
inline void Choose(TComboBox* box, int index)
{
    for (int step = 0; step < 20 && box->ItemIndex() != index; ++step)
        QTest::keyClick(box->Handle(), box->ItemIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->ItemIndex(), index);
}

// Types the text into the cleared address box and presses Enter.
inline void EnterAddress(TMainForm& form, const char* text)
{
    auto* edit = static_cast<QLineEdit*>(form.BaseEdit->Handle());
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace app_test
