#pragma once

// Reads every table the conflict check uses, each into its claims: the
// kernel's /proc/ioports and /proc/interrupts, then what every user may read
// of the devices: PNP and PCI devices, serial ports in sysfs and parallel
// ports in /proc/sys. A sysfs folder that is missing is no source.

#include "sysinfo/system_claims.h"

#include <vector>

std::vector<TSourceClaims> ReadSystemSources();
