#pragma once

// The devices that sysfs and /proc/sys show every user, read from the text
// of their attribute files. Pure functions: they take the files' text and
// touch nothing else; a device with nothing the check can use gives none.

#include "sysinfo/system_claims.h"

#include <optional>
#include <string_view>
#include <vector>

// A PNP device (/sys/bus/pnp/devices/00:03): its "id" and "resources"
// files; name is the folder's name.
std::optional<TClaimedDevice> PnpDevice(std::string_view name, std::string_view id, std::string_view resources);

// A PCI function (/sys/bus/pci/devices/0000:00:1f.2): its "resource",
// "class", "irq" and "boot_vga" files (empty when missing) and its driver's
// name. Its I/O ranges and line; a graphics card that decodes the VGA ports
// gives them as a device of their own.
std::vector<TClaimedDevice> PciDevice(std::string_view name, std::string_view resource, std::string_view pciClass,
    std::string_view irq, std::string_view bootVga, std::string_view driver);

// A serial port (/sys/class/tty/ttyS0): its "port", "irq" and "type" files;
// type 0 is no UART at all.
std::optional<TClaimedDevice> SerialPort(std::string_view name, std::string_view port, std::string_view irq,
    std::string_view type);

// A parallel port (/proc/sys/dev/parport/parport0): its "base-addr" and
// "irq" files.
std::optional<TClaimedDevice> ParallelPort(std::string_view name, std::string_view baseAddr, std::string_view irq);
