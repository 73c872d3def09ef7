#pragma once

// The drawing scheme shared by the jumper and switch widgets: each paint
// draws the upright picture, turns it to face the widget's orientation and
// copies the result to the screen. Turning between the horizontal and the
// vertical pair exchanges the box's width and height, but only once the
// widget has been shown: a widget made in code is given its turned size by
// whoever creates it.

#include "platform/controls.h"
#include "platform/graphics.h"
#include "widgets/orientation.h"

class TOrientedWidget : public TGraphicControl {
public:
    DECLARE_CLASS_NAME(TOrientedWidget)
    explicit TOrientedWidget(TComponent* owner);
    ~TOrientedWidget() override;

    TOrientationType Orientation() const { return m_orientation; }
    void SetOrientation(TOrientationType value);

    void Paint() final;
    // Space acts as a click on a widget that has the focus.
    void KeyDown(uint16_t& key, TShiftState shift) override;

protected:
    // Draws the upright picture on a canvas of w x h, the box's size turned
    // back to upright.
    virtual void DrawPicture(TCanvas& canvas, int w, int h) = 0;

    // A property the picture depends on: an equal value is ignored, any other
    // is stored and the widget is repainted later. Nothing fires.
    template <typename T>
    void StoreAndRepaint(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        Invalidate();
    }

    // Jumpers sit on their option panel's colour; anywhere else on the
    // button face.
    TColor BackgroundColor() const;
    // Covers the whole picture, outline included, in the background colour.
    void PaintBackground(TCanvas& canvas, int w, int h) const;

    // The size of the upright picture: the box turned back.
    int UprightWidth() const { return IsVertical(m_orientation) ? Height() : Width(); }
    int UprightHeight() const { return IsVertical(m_orientation) ? Width() : Height(); }
    // Where a rectangle of the upright picture lands on the widget.
    TRect FromUpright(const TRect& r) const;

private:
    void TurnPicture();

    TOrientationType m_orientation { otUp };
    // The picture turned to the orientation; this is what reaches the screen.
    TBitmap m_outputBitmap;
    TBitmap m_drawBitmap;
    // The orientation has changed pair since the box was last shaped.
    bool m_swapPending { false };
    bool m_painted { false };
};
