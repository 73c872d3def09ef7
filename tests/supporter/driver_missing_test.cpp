// Runs with no driver library anywhere on the library path.

#include "supporter_fixture.h"

#include "platform/stdctrls.h"
#include "supporter/driver_library.h"
#include "supporter/pci_form.h"

#include <gtest/gtest.h>

using namespace supporter_test;

namespace {

TEST(MissingDriver, IsToleratedWithEveryEntryPointEmpty)
{
    LoadDriverLibrary();
    EXPECT_FALSE(DriverLoaded());
    for (std::string_view name : kDriverEntryPointNames)
        EXPECT_EQ(DriverEntryPoint(name), nullptr) << name;
    // The wrapper stays callable without its entry point and reports zero cards.
    EXPECT_EQ(GetNumCards(), 0);
}

TEST(MissingDriver, NoCardIsFoundAndNothingIsSaid)
{
    MainWindow w;
    // Selects the wording without "Series" that the label and the menu item are checked for below.
    w.Supporter->SetbSeries(false);
    // With a handler in place, the "No Card Found" line can only come from the card count, not
    // from a missing handler.
    w.Supporter->OnGetCardString = TPCIEvent([](TObject*, int32_t) { return std::string("a card"); });
    BoxAnswerer boxes;
    w.Supporter->Startup();

    EXPECT_EQ(w.Supporter->PCIForm()->PCIMemo->Lines().Lines(), std::vector<std::string> { "No Card Found" });
    EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), "No DPX-508 Found");
    EXPECT_EQ(w.File->Items(0)->Caption(), "Display DPX-508 Cards Installed");
    EXPECT_TRUE(boxes.Asked.empty());
}

} // namespace
