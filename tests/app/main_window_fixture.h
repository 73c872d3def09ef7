#pragma once

// The program's main window, shown and painted once, for tests that drive
// it as a user would.

#include "app/main_form.h"
#include "board/board_image.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace app_test {

// Lets queued paints, activations and timers run.
inline void Pump(int rounds = 6)
{
    for (int i = 0; i < rounds; ++i) {
        Application->ProcessMessages();
        QTest::qWait(5);
    }
}

struct MainWindowFixture : testing::Test {
    void SetUp() override
    {
        form = std::make_unique<TMainForm>(nullptr);
        form->Show();
        Pump();
        // The first painting builds the Settings menu.
        form->BoardImage1->Repaint();
        Pump();
    }
    void TearDown() override { form.reset(); }

    std::unique_ptr<TMainForm> form;
};

} // namespace app_test
