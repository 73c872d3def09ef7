// Runs with a stand-in driver library that lacks GetNumCards and
// RelOutPortDWord on the library path.

#include "supporter_fixture.h"

#include "platform/stdctrls.h"
#include "supporter/driver_library.h"
#include "supporter/pci_form.h"

#include <gtest/gtest.h>

using namespace supporter_test;

namespace {

TEST(PartialDriver, KeepsWhatItFindsButDoesNotCountAsLoaded)
{
    LoadDriverLibrary();
    EXPECT_FALSE(DriverLoaded());
    EXPECT_NE(DriverEntryPoint("QueryCardInfo"), nullptr);
    EXPECT_NE(DriverEntryPoint("RelOutPortL"), nullptr);
    EXPECT_EQ(DriverEntryPoint("RelOutPortDWord"), nullptr);
    EXPECT_EQ(DriverEntryPoint("GetNumCards"), nullptr);
    EXPECT_EQ(GetNumCards(), 0);

    // Not complete, so looked at again, with the same outcome.
    LoadDriverLibrary();
    EXPECT_FALSE(DriverLoaded());
    EXPECT_NE(DriverEntryPoint("QueryCardInfo"), nullptr);
}

TEST(PartialDriver, WithoutGetNumCardsNoCardIsFoundAndNothingIsSaid)
{
    MainWindow w;
    bool asked = false;
    w.Supporter->OnGetCardString = TPCIEvent([&](TObject*, int32_t) {
        asked = true;
        return std::string("a card");
    });
    BoxAnswerer boxes;
    w.Supporter->Startup();

    EXPECT_FALSE(asked);
    EXPECT_EQ(w.Supporter->PCIForm()->PCIMemo->Lines().Lines(), std::vector<std::string> { "No Card Found" });
    EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), "No DPX-508 Series Card Found");
    EXPECT_TRUE(boxes.Asked.empty());
}

} // namespace
