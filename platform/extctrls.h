#pragma once

// Panels: windowed containers that paint their own background.

#include "platform/controls.h"

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };

class TCustomPanel : public TWinControl {
public:
    DECLARE_CLASS_NAME(TCustomPanel)
    explicit TCustomPanel(TComponent* owner);

    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut value);
    bool CanFocus() const override { return true; }

    // Background in Color, bevels as set, the caption centred.
    void Paint() override;
    TAccessibleInfo Describe() const override;

private:
    TBevelCut m_bevelOuter { bvRaised };
    TBevelCut m_bevelInner { bvNone };
};

class TPanel : public TCustomPanel {
public:
    DECLARE_CLASS_NAME(TPanel)
    using TCustomPanel::TCustomPanel;
};
