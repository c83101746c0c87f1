#pragma once
// A box: a view that groups or separates others. A primary box draws a
// light rounded panel with a thin border; a separator box a one-point line
// across its middle (along its longer side); a custom box draws nothing of
// its own. Subclasses replace drawRect for their own look.

#include "platform/ui/View.h"

namespace platform::ui {

enum class BoxType { Primary, Separator, Custom };

class Box : public View {
    Q_OBJECT
public:
    explicit Box(const Rect& frame = Rect(), QWidget* parent = nullptr);
    BoxType boxType() const { return m_type; }
    void setBoxType(BoxType type);
    void drawRect(const Rect& dirtyRect) override;

private:
    BoxType m_type = BoxType::Primary;
};

} // namespace platform::ui
