/*
 * Applies each update, such as hiding controls or writing a channel's result, to the registered
 * entries, looking their controls up through Held at the moment of the call.
 */
#include "supporter/calib_entries.h"

#include "platform/stdctrls.h"

namespace {

// Null both for an entry that names no variable and for a variable that holds no control.
template <typename T>
T* Held(T** variable)
{
    return variable ? *variable : nullptr;
}

} // namespace

void TCalibEntries::HideAll() const
{
    for (const TCalibEntry& entry : m_entries)
        if (TControl* control = Held(entry.HideOnRun))
            control->Hide();
}

void TCalibEntries::ShowChannelResult(uint8_t channel, const std::string& text) const
{
    const std::string line = "Channel " + std::to_string(channel) + "\t" + text;
    for (const TCalibEntry& entry : m_entries) {
        TComboBox* list = Held(entry.ResultList);
        if (!list)
            continue;
        // When this raises, the lists of earlier entries have already been changed.
        if (channel >= list->Items().Count())
            throw Exception("List index out of bounds (" + std::to_string(channel) + ")");
        list->Items().Put(channel, line);
    }
}

void TCalibEntries::RestoreRunButtons(const TNotifyEvent& startClick) const
{
    for (const TCalibEntry& entry : m_entries) {
        if (TButton* button = Held(entry.RunButton)) {
            button->OnClick = startClick;
            button->SetCaption("Start");
        }
    }
}
