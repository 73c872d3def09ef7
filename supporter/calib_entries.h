#pragma once

// The controls a calibration run works with. Each entry names the variables
// that hold its controls rather than the controls themselves, so a control
// created or replaced after registering is still the one used; a variable
// that holds no control is passed over.

#include "platform/classes.h"

#include <cstdint>
#include <string>
#include <vector>

class TComboBox;
class TButton;
class TControl;

struct TCalibEntry {
    // Item n shows channel n's reading; holds at least as many items as
    // there are channels.
    TComboBox** ResultList { nullptr };
    // Starts a run.
    TButton** RunButton { nullptr };
    // Hidden at the start of every cycle.
    TControl** HideOnRun { nullptr };
};

class TCalibEntries {
public:
    void Add(TCalibEntry entry) { m_entries.push_back(entry); }
    int Count() const { return static_cast<int>(m_entries.size()); }

    void HideAll() const;
    // Replaces item Channel of every result list with "Channel <n><tab><text>";
    // raises when a list is too short for the channel.
    void ShowChannelResult(uint8_t channel, const std::string& text) const;
    // Gives every run button the caption "Start" and the click handler.
    void RestoreRunButtons(const TNotifyEvent& startClick) const;

private:
    std::vector<TCalibEntry> m_entries;
};
