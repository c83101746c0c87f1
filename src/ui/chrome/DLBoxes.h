#pragma once
// Separator boxes and lines of the panels, and the dialogs' contrast box.

#include "platform/ui/Box.h"

// A half-point band across the middle of what is redrawn, in the theme's separator colour.
class DLBox : public platform::ui::Box {
    Q_OBJECT
public:
    using Box::Box;
    void drawRect(const platform::Rect& dirtyRect) override;
};

// A line along the top, under the theme's separator shadow.
class DLSeparator : public platform::ui::Box {
    Q_OBJECT
public:
    using Box::Box;
    void drawRect(const platform::Rect& dirtyRect) override;
};

// A one-point vertical line 2 points in from the left.
class DLDarkVerticalLine : public platform::ui::Box {
    Q_OBJECT
public:
    using Box::Box;
    void drawRect(const platform::Rect& dirtyRect) override;
};

// A one-point horizontal line 2 points up, fading out at both ends.
class DLLightHorizontalLine : public platform::ui::Box {
    Q_OBJECT
public:
    using Box::Box;
    void drawRect(const platform::Rect& dirtyRect) override;
};

class DLSimpleBoxView : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    void drawRect(const platform::Rect& dirtyRect) override;
};
