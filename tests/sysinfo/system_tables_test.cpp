#include "sysinfo/conflict_check.h"
#include "sysinfo/system_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// --- /proc/ioports ----------------------------------------------------------

// A desktop with an IDE controller: devices nest under the PCI bus window and
// under the controller's own entries.
constexpr const char* kDesktopPorts = R"(0000-0cf7 : PCI Bus 0000:00
  0000-001f : dma1
  0020-0021 : pic1
  0040-0043 : timer0
  0060-0060 : keyboard
  0064-0064 : keyboard
  0070-0077 : rtc0
  0170-0177 : 0000:00:01.1
    0170-0177 : ata_piix
  02f8-02ff : serial
  0376-0376 : 0000:00:01.1
    0376-0376 : ata_piix
  03c0-03df : vga+
  03f2-03f2 : floppy
  03f4-03f5 : floppy
  03f8-03ff : serial
0cf8-0cff : PCI conf1
0d00-ffff : PCI Bus 0000:00
  1000-103f : 0000:00:01.3
    1000-1003 : ACPI PM1a_EVT_BLK
)";

// What a user without administrator rights sees.
constexpr const char* kHiddenPorts = R"(0000-0000 : PCI Bus 0000:00
  0000-0000 : dma1
  0000-0000 : pic1
  0000-0000 : serial
0000-0000 : PCI conf1
)";

TEST(IoPorts, OnlyTheInnermostRangesAreDevices)
{
    const TPortTable table = ParseIoPorts(kDesktopPorts);
    EXPECT_FALSE(table.Hidden);
    std::vector<std::string> names;
    for (const TPortRange& device : table.Devices)
        names.push_back(device.Name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "dma1", "pic1", "timer0", "keyboard", "keyboard", "rtc0", "ata_piix", "serial",
            "ata_piix", "vga+", "floppy", "floppy", "serial", "PCI conf1", "ACPI PM1a_EVT_BLK" }));
    EXPECT_EQ(table.Devices.back(), (TPortRange { 0x1000, 0x1003, "ACPI PM1a_EVT_BLK" }));
}

TEST(IoPorts, OverlapsOfTheCardsRange)
{
    const TPortTable table = ParseIoPorts(kDesktopPorts);
    const struct {
        uint32_t first, last;
        const char* text;
    } cases[] = {
        { 0x3F0, 0x3FF, "3F0\u20133FF overlaps floppy (3F2), floppy (3F4\u20133F5), serial (3F8\u20133FF)" },
        { 0x2F0, 0x2FF, "2F0\u20132FF overlaps serial (2F8\u20132FF)" },
        // Only the bus window covers it: no conflict.
        { 0x300, 0x31F, "" },
        // The controller's own entry is not named, its driver's is.
        { 0x170, 0x17F, "170\u201317F overlaps ata_piix (170\u2013177)" },
        // Ranges touch at their ends only when they share a port.
        { 0x3E0, 0x3F1, "" },
        { 0x360, 0x37F, "360\u201337F overlaps ata_piix (376)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortText({ c.first, c.last, OverlappingDevices(table, c.first, c.last), TTableSight::Seen, false }), c.text);
}

TEST(IoPorts, ZerosMeanHiddenAndDamagedLinesAreSkipped)
{
    const TPortTable hidden = ParseIoPorts(kHiddenPorts);
    EXPECT_TRUE(hidden.Hidden);
    EXPECT_TRUE(hidden.Devices.empty());

    const TPortTable damaged = ParseIoPorts("0000-001f dma1\n"
                                            "03f8-03ff : serial\r\n"
                                            "zz-03ff : bad digits\n"
                                            "0400-03ff : backwards\n"
                                            "ffffffffff-ffffffffff : too wide\n"
                                            "  \n"
                                            "0060-0060 : keyboard");
    EXPECT_FALSE(damaged.Hidden);
    EXPECT_EQ(damaged.Devices,
        (std::vector<TPortRange> { { 0x3F8, 0x3FF, "serial" }, { 0x60, 0x60, "keyboard" } }));
    EXPECT_FALSE(ParseIoPorts("").Hidden);
}

// --- /proc/interrupts -------------------------------------------------------

// An older kernel: the trigger goes with the controller's name, no pin.
constexpr const char* kOldIoApic = R"(           CPU0       CPU1
  0:   44371870          0    IO-APIC-edge  timer
  1:          8          0    IO-APIC-edge  i8042
  9:          1          0   IO-APIC-level  acpi
 11:     125004          0   IO-APIC-level  uhci_hcd:usb1, eth0
169:    2563421          0   IO-APIC-level  uhci_hcd:usb2
NMI:          0          0
LOC:   44371807   44371795
)";

TEST(Interrupts, NamesOnALineAreKeptOnceInFileOrder)
{
    const TInterruptTable table = ParseInterrupts(kOldIoApic);
    EXPECT_EQ(table.Users[11], (std::vector<std::string> { "uhci_hcd:usb1", "eth0" }));
    EXPECT_EQ(table.Users[9], (std::vector<std::string> { "acpi" }));
    EXPECT_EQ(IrqText({ 11, table.Users[11], {}, TTableSight::Seen, false }), "IRQ11 is in use by uhci_hcd:usb1, eth0");
    EXPECT_EQ(IrqText({ 5, {}, {}, TTableSight::Seen, false }), "");

    EXPECT_EQ(ParseInterrupts("  5:  1  IO-APIC  5-edge  b, a, b ,a,, c\n 21: 0 IO-APIC 5-fasteoi c, d\n").Users[5],
        (std::vector<std::string> { "b", "a", "c", "d" }));
}

// The whole check, through the files of three kinds of machine, for each
// IRQ the card offers.
TEST(Interrupts, LegacyLinesOfRealMachines)
{
    const struct {
        const char* machine;
        int irq;
        const char* text;
    } cases[] = {
        // The timer sits on pin 2 but is line 0; the bus's IRQ2 arrives as
        // IRQ9, where ACPI is.
        { "typical_pc", 2, "IRQ2 (IRQ9 on AT computers) is in use by acpi" },
        { "typical_pc", 3, "" },
        { "typical_pc", 4, "" },
        { "typical_pc", 12, "IRQ12 is in use by i8042" },
        { "typical_pc", 14, "IRQ14 is in use by INT3450:00" },
        // Message-signalled interrupts and IO-APIC pins of 16 and up reach
        // no legacy line, whatever their number.
        { "typical_pc", 15, "" },
        { "typical_pc", 7, "" },
        // Legacy devices numbered from 24 up: their pins are the lines.
        { "virtual_machine", 2, "IRQ2 (IRQ9 on AT computers) is in use by acpi" },
        { "virtual_machine", 4, "IRQ4 is in use by ttyS0" },
        { "virtual_machine", 10, "IRQ10 is in use by virtio0" },
        { "virtual_machine", 11, "IRQ11 is in use by virtio1, uhci_hcd:usb1" },
        { "virtual_machine", 15, "IRQ15 is in use by ata_piix" },
        { "virtual_machine", 5, "" },
        { "virtual_machine", 3, "" },
        // Line 2 is the cascade itself there; line 9 is free.
        { "xt_pic", 2, "IRQ2 is in use by cascade" },
        { "xt_pic", 4, "IRQ4 is in use by serial" },
        { "xt_pic", 5, "IRQ5 is in use by usb-uhci" },
        { "xt_pic", 12, "IRQ12 is in use by PS/2 Mouse" },
        { "xt_pic", 3, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " IRQ" + std::to_string(c.irq));
        ::setenv("SETTINGS_PROC_DIR", (std::string(SYSINFO_MACHINES "/") + c.machine).c_str(), 1);
        TConflictCheck check;
        const TIrqCheck irq = check.CheckIrq(c.irq);
        EXPECT_EQ(irq.Sight, TTableSight::Seen);
        EXPECT_EQ(IrqText(irq), c.text);
    }
    ::unsetenv("SETTINGS_PROC_DIR");
}

// --- Reading the files ------------------------------------------------------

class SystemFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("sysinfo_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("SETTINGS_PROC_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SETTINGS_PROC_DIR");
        std::filesystem::remove_all(m_folder);
    }
    void Write(const char* name, const char* text) { std::ofstream(m_folder / name) << text; }
    std::filesystem::path Path(const char* name) const { return m_folder / name; }

private:
    std::filesystem::path m_folder;
};

TEST_F(SystemFolder, EachCheckReadsTheTableAnew)
{
    TConflictCheck check;
    Write("ioports", kDesktopPorts);
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n");
    EXPECT_EQ(PortText(check.CheckPorts(0x2F0, 0x2FF)), "2F0\u20132FF overlaps serial (2F8\u20132FF)");
    EXPECT_EQ(IrqText(check.CheckIrq(4)), "IRQ4 is in use by ttyS0");
    Write("ioports", "0000-0cf7 : PCI Bus 0000:00\n  0060-0060 : keyboard\n");
    Write("interrupts", "  4:  10547  XT-PIC  serial\n");
    EXPECT_EQ(PortText(check.CheckPorts(0x2F0, 0x2FF)), "");
    EXPECT_EQ(IrqText(check.CheckIrq(4)), "IRQ4 is in use by serial");
}

// An empty text is "checked, nothing clashes" and nothing else: a check that
// cannot look says so at every try.
TEST_F(SystemFolder, ACheckThatCannotSeeSaysSoEveryTime)
{
    TConflictCheck check;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PortText(check.CheckPorts(0x300, 0x30F)), "The conflict check cannot read /proc/ioports");
        EXPECT_EQ(IrqText(check.CheckIrq(5)), "The conflict check cannot read /proc/interrupts");
    }

    Write("ioports", kHiddenPorts);
    for (const uint32_t base : { 0x300u, 0x3F0u, 0x300u }) {
        const TPortCheck ports = check.CheckPorts(base, base + 15);
        EXPECT_EQ(ports.Sight, TTableSight::NeedsRoot);
        EXPECT_EQ(PortText(ports), "The conflict check needs root rights to read /proc/ioports");
    }
}

TEST_F(SystemFolder, AFileForRootOnlyNeedsRootRights)
{
    TConflictCheck check;
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n");
    ASSERT_EQ(::chmod(Path("interrupts").c_str(), 0), 0);
    if (::access(Path("interrupts").c_str(), R_OK) == 0)
        GTEST_SKIP() << "root reads any file";
    EXPECT_EQ(IrqText(check.CheckIrq(5)), "The conflict check needs root rights to read /proc/interrupts");
}

} // namespace
