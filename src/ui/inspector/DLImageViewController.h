#pragma once
// The popover editor of one library image: its name and three image wells,
// one per display scale (1×, 2×, 3×). A bitmap put into a well must have the
// size in points of the image's bitmaps of the other scales; otherwise it is
// refused with an alert (as a sheet) that names the pixel size needed, and
// the well shows the image's bitmap again. A file that cannot be read as an
// image is refused the same way, with an alert that names it. Emptying a
// well removes that scale's bitmap. Each well's tooltip tells the file and pixel size of its
// bitmap, or that there is none for its scale.
//
// The editor closes on Escape, refuses a close by a click elsewhere while
// the keyboard focus is inside it, and tells its opener when it closed.

#include "foundation/NRVNotificationCenter.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/ui/Popover.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class DLDocument;
class DLImage;
class DLImageView;
class QLineEdit;
class QUrl;
namespace platform::ui {
class Alert;
class View;
}

class DLImageViewController : public QObject, public platform::NibObject, public platform::ui::PopoverDelegate {
    Q_OBJECT
public:
    static const QString nibName;

    explicit DLImageViewController(QObject* parent = nullptr);
    ~DLImageViewController() override;

    platform::ui::View* view();
    void loadView();
    bool isViewLoaded() const { return m_view != nullptr; }

    const std::shared_ptr<DLImage>& image() const { return m_image; }
    void setImage(const std::shared_ptr<DLImage>& image);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }

    platform::ui::Popover* popover() const { return m_popover; }
    void setPopover(platform::ui::Popover* popover);
    void setEditingWasStoppedHandler(std::function<void()> handler) { m_editingWasStopped = std::move(handler); }

    // ---- outlets ---------------------------------------------------------------------------------
    QLineEdit* nameTextField() const { return m_nameTextField; }
    // The well of scale 1, 2 or 3; null for others.
    DLImageView* imageWell(int scale) const;

    // ---- behaviour -------------------------------------------------------------------------------
    QString toolTipForSelectedImageWithScale(double scale) const;
    void updateImageWells();
    // Stores the bitmap the well now shows for the well's scale (its tag),
    // or refuses it.
    void setImageWithScale(DLImageView& sender);
    void interfaceItemsWillBeEnabled(bool enabled);
    // Tells the user that the file picked, dropped or pasted into a well
    // gives no picture, and why.
    void refuseUnreadableFile(const QUrl& url, const QString& reason);

    void didPressEscape() { close(); }
    void close();
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverWillShow(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

private:
    static void buildInterface(platform::NibLoader& nib);
    // The window a refusal is shown on: the one the popover points into.
    QWidget* windowForSheet() const;
    // Shows a refusal as a sheet; the wells and the name take nothing until
    // it is answered.
    void showRefusal(platform::ui::Alert& alert);

    std::shared_ptr<DLImage> m_image;
    std::weak_ptr<DLDocument> m_document;
    QPointer<platform::ui::Popover> m_popover;
    std::function<void()> m_editingWasStopped;
    platform::NibObjects m_nibObjects;
    QPointer<platform::ui::View> m_view;
    QPointer<QLineEdit> m_nameTextField;
    std::array<QPointer<DLImageView>, 3> m_wells;
    platform::ObservationToken m_resources;
    NRVObserver m_observer;
};
