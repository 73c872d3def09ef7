/* A stand-in for the maker's driver library, built in three variants:
   complete, and with some entry points left out (FAKE_PARTIAL). Tests set
   the card count through FakeSetNumCards and read how often the program
   asked through FakeGetNumCardsCalls. */

#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))
#define STUB(name) \
    EXPORT int32_t name(void) { return 0; }

static int32_t g_numCards;
static int32_t g_numCardsCalls;

EXPORT void FakeSetNumCards(int32_t count) { g_numCards = count; }
EXPORT int32_t FakeGetNumCardsCalls(void) { return g_numCardsCalls; }

#ifndef FAKE_PARTIAL
EXPORT int32_t GetNumCards(void)
{
    ++g_numCardsCalls;
    return g_numCards;
}
#endif

STUB(QueryCardInfo)
STUB(QueryBARBase)
STUB(WaitForIRQ)
STUB(COSWaitForIRQ)
STUB(WDGHandleIRQ)
STUB(AbortRequest)
STUB(CloseCard)
STUB(WDGInit)
STUB(WDGSetTimeout)
STUB(WDGSetResetDuration)
STUB(WDGPet)
STUB(WDGReadTemp)
STUB(WDGReadStatus)
STUB(WDGStart)
STUB(WDGStop)
STUB(EmergencyReboot)
STUB(InPortB)
STUB(OutPortB)
STUB(InPort)
STUB(OutPort)
STUB(InPortL)
STUB(OutPortL)
STUB(InPortDWord)
STUB(OutPortDWord)
STUB(RelInPortB)
STUB(RelOutPortB)
STUB(RelInPort)
STUB(RelOutPort)
STUB(RelInPortL)
STUB(RelOutPortL)
STUB(RelInPortDWord)
#ifndef FAKE_PARTIAL
STUB(RelOutPortDWord)
#endif
