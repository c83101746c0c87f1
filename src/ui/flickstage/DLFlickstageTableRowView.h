#pragma once
// The cell of the live-preview device table (the "statusRow" template of
// the "DLFlickstageView" interface file): the device's picture, its name and
// a Connect/Disconnect button, filled by the table's data source. It draws
// nothing of its own.

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QPointer>

class DLFlickstageTableRowView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLFlickstageTableRowView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    // The template's layout for the row's width and height: picture at the
    // left, the button at the right, the name between them.
    static DLFlickstageTableRowView* makeStatusRow(QWidget* parent);

    platform::ui::Control* label() const { return m_label; }
    void setLabel(platform::ui::Control* label) { m_label = label; }
    platform::ui::ImageView* imageView() const { return m_imageView; }
    void setImageView(platform::ui::ImageView* imageView) { m_imageView = imageView; }
    // A toggle: a click turns it on (connect) or off (disconnect), then acts.
    platform::ui::Control* button() const { return m_button; }
    void setButton(platform::ui::Control* button) { m_button = button; }

private:
    QPointer<platform::ui::Control> m_label;
    QPointer<platform::ui::ImageView> m_imageView;
    QPointer<platform::ui::Control> m_button;
};
