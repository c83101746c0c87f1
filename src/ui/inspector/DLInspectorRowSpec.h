#pragma once
// Section interface files written as data: a section is a list of rows, each
// a label and one or two controls bound to "items.selection.<key>" of the
// section's controller (with a value transformer by name when given, a
// number format for numeric fields, and the value type a connection may
// bind to the row). DLInspectorRegisterSectionNib turns such a list into an
// interface-file builder registered under the section's name; the builder
// makes the section view (its height is what the rows need), the controls
// and their bindings.

#include <QFont>
#include <QRectF>
#include <QString>
#include <Qt>

#include <memory>
#include <utility>
#include <vector>

class DLSegmentedCellImageProvider;

enum class DLInspectorControlKind {
    Number,    // a numeric text field
    Text,      // a text field
    TextView,  // a multi-line text in a bordered frame, as high as its row
    CheckBox,  // a check box
    Toggle,    // the box's toggle header: the collapse header that opens and closes the box,
               // and, when the field has a key, a check box bound to it
    Color,     // a colour button that opens the colour picker on the key ("fill" or "strokeColor")
    Arc,             // the oval's arc dial (its keys are fixed; it enables the row's "isClosed" check box)
    SymbolPopUp,     // the canvas a symbol draws
    ClipPopUp,       // the graphic that clips a group
    ScalingPopUp,    // how a canvas's drawing method scales
    MemoryPopUp,     // the document's memory management for generated code
    FontFamily,      // the font's family; the three font kinds of a section share one controller
    FontFace,        // the font's face
    FontSize,        // the font size's named sizes (the key is the size's; a number field of the row is its custom size)
    LibraryPopUp,    // a library item (colour, gradient, shadow, image) picked from the library's pop-up
    VisibilityPopUp, // always visible, or visible while a condition variable is true
    ChoicePopUp,     // one of the field's choices, bound by its tag to an integer key
    Segments,        // a segmented control of the field's choices (pictures when the field has
                     // them), bound by the segment's index to an integer key
    ImageWell,       // a well showing the key's picture; a drop, paste or open panel replaces it
    Springs,         // how the selection follows a resizing frame: toggles bound to the key's
                     // spring flags ("<key>MinX", "<key>MaxX", "<key>MinY", "<key>MaxY" and, for
                     // the key "flexible", "flexibleWidth" and "flexibleHeight"), as high as its row
};

// One entry of a choice pop-up or segmented control; an empty title in a
// pop-up is a separator.
struct DLInspectorChoice {
    QString title;
    qint64 tag = 0;  // the number a pop-up item stands for
};

// What a library pop-up of a row offers.
enum DLInspectorLibraryKinds : unsigned {
    DLInspectorLibraryColors = 1u << 0,     // colours, with the row of system colours and a colour grid
    DLInspectorLibraryGradients = 1u << 1,
    DLInspectorLibraryShadows = 1u << 2,
    DLInspectorLibraryImages = 1u << 3,
    DLInspectorLibraryNullItem = 1u << 4,   // an entry for no item, titled by the field's label
    // The attribute takes the chosen item's value, not the item (a canvas's
    // background colour): no colour grid (it edits library colours in
    // place) and no add-new entries, whose later edits the attribute would
    // not follow.
    DLInspectorLibraryValueOnly = 1u << 5,
};

struct DLInspectorFieldSpec {
    QString label;  // a short label before the control ("X", "W"); may be empty
    DLInspectorControlKind kind = DLInspectorControlKind::Number;
    QString key;
    QString transformer;        // value transformer name, or empty
    int fractionDigits = 2;     // numeric fields
    int destinationType = 0;    // value type code a connection may bind; 0 none
    unsigned libraryKinds = 0;  // library pop-ups: DLInspectorLibraryKinds
    std::vector<DLInspectorChoice> choices = {};  // choice pop-ups and segments
    std::shared_ptr<DLSegmentedCellImageProvider> pictures = nullptr;  // segments: drawn instead of their titles
};

struct DLInspectorRowSpec {
    QString label;
    std::vector<DLInspectorFieldSpec> fields;  // one or two
    double height = 0;                         // 0: kDLInspectorRowHeight
};

// Row metrics of the section views.
inline constexpr double kDLInspectorRowHeight = 22;
inline constexpr double kDLInspectorRowSpacing = 4;
inline constexpr double kDLInspectorSectionPadding = 6;
inline constexpr double kDLInspectorLabelWidth = 78;
inline constexpr double kDLInspectorHeaderHeight = 22;

// The height a section view asks for: its title bar (when it has a title) and its rows.
double DLInspectorSectionHeight(bool hasTitle, const std::vector<DLInspectorRowSpec>& rows);
// The room a field's label takes before its field: 14 points, more for a
// label too wide to leave a gap in them.
double DLInspectorFieldLabelWidth(const QString& label);
// Registers (or replaces) the builder of a section interface file. `title`
// is drawn as the box title at the top of the section; empty for none.
// `boxKey` names the box a toggle row opens and closes ("isBoxVisible_<boxKey>").
// `shownWhileKey`, when given, hides the section unless that key of the
// selection is true for every selected object (a gradient's settings show
// only for a gradient fill).
void DLInspectorRegisterSectionNib(const QString& nibName, const QString& title, std::vector<DLInspectorRowSpec> rows,
                                   const QString& boxKey = QString(), const QString& shownWhileKey = QString());
// The title a box shows for a section name that is an identifier
// ("SymbolSettings" reads "Symbol Settings"); names with blanks stay as they are.
QString DLInspectorBoxTitle(const QString& sectionName);
// The name a box goes by in the document's visible inspector boxes: the
// section name with a lower-case first letter ("Fill" is "fill",
// "CodeExport" is "codeExport").
QString DLInspectorBoxKey(const QString& sectionName);
class QLabel;
class QWidget;

// A row label in the sections' small type and colour, at `rect` (Qt's
// top-down geometry) in `parent`; a text too long for it gets a smaller size.
QLabel* DLInspectorMakeLabel(const QString& text, QWidget* parent, const QRectF& rect, Qt::Alignment alignment);

// `font` at the largest size, in quarter points down from its own and not
// below `smallest`, at which each text is at most as wide as its room (the
// second of each pair); the font itself when every text fits already.
QFont DLInspectorFontFitting(QFont font, const std::vector<std::pair<QString, double>>& texts, double smallest = 0);

// Registers every section interface file of the inspector (once).
void DLRegisterInspectorNibs();
