#pragma once
// A tab of the document window: an ordered list of canvases in one coordinate
// space (desk space, y up), the selected canvases, a name, the view settings,
// a control kind (0 ordinary, 1 to 13 a control template whose state canvases
// are kept by state name) and groups of canvases that share their cap
// positions.

#include "foundation/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QString>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DLCanvas;
class DLColor;
class DLDocument;
class DLGradient;
class DLShadow;
class DLGraphic;
class DLMenuItemCanvasAlignment;
class DLUndoManager;

namespace platform {
class Menu;
}

// Zoom (1.0 is 100 %) and scroll offset of the canvas view for one desk.
class DLDeskViewSettings : public platform::Object {
    DL_OBJECT(DLDeskViewSettings, platform::Object)

public:
    static std::shared_ptr<DLDeskViewSettings> deskViewSettings() { return std::make_shared<DLDeskViewSettings>(); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }
    platform::Point offset() const { return m_offset; }
    void setOffset(platform::Point offset) { m_offset = offset; }

    // "offset" as a point, "zoom" as a float; a zero or absent zoom reads as 1.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_zoom = 1.0;
    platform::Point m_offset;
};

class DLDesk : public platform::Object {
    DL_OBJECT(DLDesk, platform::Object)

public:
    using CanvasList = std::vector<std::shared_ptr<DLCanvas>>;
    using CanvasSet = DLObjectSet<DLCanvas>;
    using CanvasGroups = std::vector<CanvasSet>;
    using SpecialCanvases = std::vector<std::pair<QString, std::shared_ptr<DLCanvas>>>;

    DLDesk();
    ~DLDesk() override;

    // A new ordinary desk of the document, named with the next free name.
    static std::shared_ptr<DLDesk> deskWithDocument(const std::shared_ptr<DLDocument>& document);
    // A new control-template desk of the kind, named after it.
    static std::shared_ptr<DLDesk> deskWithDocument(const std::shared_ptr<DLDocument>& document, qint64 control);

    // Identity key: the decimal form of the desk's serial number.
    QString key() const { return QString::number(objectKey()); }
    // The live desk with that key; null once that desk is gone.
    static std::shared_ptr<DLDesk> deskForKey(const QString& key);
    QString description() const { return m_name; }

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    // Plain assignment, no undo, no change report.
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    DLUndoManager* undoManager() const;

    // ---- control kinds
    static QString classStringFromControl(qint64 control);
    static QString defaultNameFromControl(qint64 control);
    static QString defaultName() { return QStringLiteral("Tab"); }
    QString defaultDisplayName() const;
    qint64 control() const { return m_control; }
    void setControl(qint64 control) { m_control = control; }
    bool canUserAddOrRemoveCanvases() const { return m_control == 0; }
    bool isNameLocked() const { return m_control != 0; }
    QStringList virtualAttributes() const { return {}; }
    // A desk is inspected with the identity and desk sections.
    bool wantsInspectorForProtocol(const QString& protocol) const
    {
        return protocol == QLatin1String("DLIdentityProtocol") || protocol == QLatin1String("DLDeskProtocol");
    }

    // ---- naming
    QString nextAvailableName() const;
    QString name() const { return m_name; }
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    // Undoable rename ("Change Desk Name"); control-state canvases follow the name.
    void setName(const QString& name);
    // Names every control-state canvas "<desk> - <State>", made unique.
    void syncNamesOfSpecialCanvasesWithDeskName();

    // ---- canvases
    const CanvasList& canvases() const { return m_canvases; }
    // Undoable replacement of the list ("Change Canvases"), announced as a structure change.
    void setCanvases(const CanvasList& canvases);
    void addCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // Removes the canvases, keeping a selection (the last remaining canvas when
    // the selection would be empty). Callers keep at least one canvas.
    void deleteCanvases(const CanvasSet& canvases);
    void deleteCanvas(const std::shared_ptr<DLCanvas>& canvas);

    const CanvasSet& selectedCanvases() const { return m_selectedCanvases; }
    // Undoable ("Change Canvas Selection").
    void setSelectedCanvases(const CanvasSet& canvases);
    void setSingleSelectedCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> singleSelectedCanvas() const;

    // ---- plain accessors
    const std::shared_ptr<DLDeskViewSettings>& viewSettings() const { return m_viewSettings; }
    void setViewSettings(const std::shared_ptr<DLDeskViewSettings>& settings) { m_viewSettings = settings; }
    // State name → control-state canvas, in insertion order.
    const SpecialCanvases& specialCanvases() const { return m_specialCanvases; }
    void setSpecialCanvases(const SpecialCanvases& canvases) { m_specialCanvases = canvases; }
    const CanvasGroups& setsOfBoundedCanvases() const { return m_setsOfBoundedCanvases; }
    void setSetsOfBoundedCanvases(const CanvasGroups& sets) { m_setsOfBoundedCanvases = sets; }
    bool updatingCanvasCapPositions() const { return m_updatingCanvasCapPositions; }
    void setUpdatingCanvasCapPositions(bool value) { m_updatingCanvasCapPositions = value; }

    // ---- bounds in desk space
    // The locked bounds while locked, else the union of the canvases' bounds.
    platform::Rect bounds() const;
    platform::Rect lockedBounds() const { return m_lockedBounds; }
    void setLockedBounds(const platform::Rect& r) { m_lockedBounds = r; }
    void lockBounds() { m_lockedBounds = bounds(); }
    void unlockBounds() { m_lockedBounds = platform::Rect(); }

    // A canvas's cap positions reach every other canvas of its cap group.
    void capPositionWasChangedInCanvas(const std::shared_ptr<DLCanvas>& canvas, double left, double right, double top,
                                       double bottom);
    // Forwards the document's archive version to every canvas.
    void migrateFromVersion(qint64 version);

    // ---- placing and arranging canvases (desk space, y up; a canvas's
    // position is the lower-left corner of its bounds). Canvases stand 7
    // points apart horizontally and 16 vertically.
    // Right of the desk with its top on the desk's top edge.
    platform::Point bestPositionForNewCanvasOfSize(platform::Size size) const;
    // The position that puts the new canvas's centre (up to whole points) on
    // the free point nearest to `point`, keeping the gaps to every canvas.
    platform::Point bestPositionForNewCanvasOfSize(platform::Size size, platform::Point point) const;
    // The "Align Canvases" menu: row, column and grid items for the canvases,
    // each running alignCanvases on this desk. `point` is not used.
    std::shared_ptr<platform::Menu> menuForAlignmentOfCanvases(const CanvasSet& canvases, platform::Point point);
    void alignCanvases(const DLMenuItemCanvasAlignment& sender);
    // Type 0 a row, 1 a column, 2 a grid; any other type changes nothing.
    // Each canvas moves through its own undoable position setter.
    void alignCanvases(const CanvasSet& canvases, quint64 type);
    // The smallest near-square grid, centred on the canvases' union; an empty
    // set changes nothing.
    void alignCanvasesToGrid(const CanvasSet& canvases);
    // Where alignCanvases moves each canvas, in the order it moves them; the
    // positions are as computed (the position setter then rounds them).
    using Arrangement = std::vector<std::pair<std::shared_ptr<DLCanvas>, platform::Point>>;
    static Arrangement arrangementOfCanvases(const CanvasSet& canvases, quint64 type);
    // The "Add Canvas Menu" of preset sizes for a new canvas near `point`.
    std::shared_ptr<platform::Menu> menuForCanvasCreationAtPoint(platform::Point point);
    // Moves the graphics from `source` to `target`'s root group so that they
    // keep their look and place on the desk, names them freely in the target
    // and selects them there: one change of the document.
    void moveGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics, const std::shared_ptr<DLCanvas>& source,
                      const std::shared_ptr<DLCanvas>& target);

    // ---- control templates (DLDeskTemplates.cpp)
    // Fills a new control desk with the template canvases of its kind, then
    // names them after the desk. An unknown kind logs and builds nothing.
    void setupCanvases();
    void setupCanvasesForUIButton();
    void setupCanvasesForUIStepper();
    void setupCanvasesForUIProgressView();
    void setupCanvasesForUISwitch();
    void setupCanvasesForUISlider();
    void setupCanvasesForUISegmentedControl();
    void setupCanvasesForUITextField();
    void setupCanvasesForUIToolbar();
    void setupCanvasesForUITabBar();
    void setupCanvasesForUINavigationBar();
    void setupCanvasesForUISearchBar();
    void setupCanvasesForUIBarButtonItem();
    void setupCanvasesForUIBarButtonItemBack();
    // A template canvas: flipped, usage 2, origin (15, height - 15), caps on
    // all sides at their defaults, appended to the desk.
    std::shared_ptr<DLCanvas> addCanvasWithSize(platform::Size size, platform::Point position);
    // The same with the cap insets given as top, left, bottom, right.
    std::shared_ptr<DLCanvas> addCanvasWithSize(platform::Size size, platform::Point position, double top,
                                                double left, double bottom, double right);
    // The library items the templates share: the item with the template's
    // identifier when it is of the right class, else a new one.
    std::shared_ptr<DLColor> iosBaseColor();
    std::shared_ptr<DLColor> iosHighlightedColor();
    std::shared_ptr<DLColor> iosSelectedColor();
    std::shared_ptr<DLColor> iosTrackColor();
    std::shared_ptr<DLShadow> iosKnobShadow();
    std::shared_ptr<DLColor> iosSwitchColor();
    std::shared_ptr<DLColor> iosSwitchStrokeColor();
    std::shared_ptr<DLShadow> iosSwitchKnobShadow();
    std::shared_ptr<DLColor> iosTextFieldBorderColor();
    std::shared_ptr<DLColor> iosTextFieldDisabledFillColor();
    std::shared_ptr<DLColor> iosToolbarFillColor();
    std::shared_ptr<DLColor> iosSearchFieldDisabledFillColor();
    std::shared_ptr<DLColor> iosToolbarShadowGradientTopColor();
    std::shared_ptr<DLColor> iosToolbarShadowGradientBottomColor();
    std::shared_ptr<DLGradient> iosToolbarShadowGradient();
    std::shared_ptr<DLColor> iosTabBarSelectionColor();
    // ---- end of control templates

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<DLDesk> self() { return std::static_pointer_cast<DLDesk>(shared_from_this()); }
    // What an inverse brings back: the content, or only what was selected (a
    // step of nothing else is undone and redone but is no edit of the document).
    enum class Undoes { Content, Selection };
    void registerUndo(const QString& actionName, std::function<void(DLDesk&)> inverse,
                      Undoes undoes = Undoes::Content);

    bool m_updatingCanvasCapPositions = false;
    std::weak_ptr<DLDocument> m_document;
    CanvasList m_canvases;
    CanvasSet m_selectedCanvases;
    QString m_name;
    QString m_identifier;
    std::shared_ptr<DLDeskViewSettings> m_viewSettings;
    SpecialCanvases m_specialCanvases;
    qint64 m_control = 0;
    CanvasGroups m_setsOfBoundedCanvases;
    platform::Rect m_lockedBounds;
};

using DLDeskPtr = std::shared_ptr<DLDesk>;
