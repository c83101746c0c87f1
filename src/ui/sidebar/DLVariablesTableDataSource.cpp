/*
 * Fills the variables table, writes edited values back and handles dragging of its rows. A row
 * view is built once per variable, with controls chosen by value type, then cached under the
 * variable's key and refreshed in place until the kind or type changes. The controls are numbered
 * 1 to 4 when built, and the refresh relies on the same numbers. Edits come back through the
 * controls' actions, which find the variable on the control itself and write inside a
 * DLChangeBracket. A drag records its rows when it starts, and the drop that reorders the list
 * reads them again.
 */
#include "ui/sidebar/DLVariablesTableDataSource.h"

#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/library/DLTableView.h"
#include "ui/sidebar/DLLibraryTableView.h"
#include "ui/sidebar/DLPlainFlippedView.h"
#include "ui/sidebar/DLTableCheckBoxButton.h"
#include "ui/sidebar/DLTableEditableTextField.h"
#include "ui/sidebar/DLVariableCells.h"

#include "artwork/DLLooksmith.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Pasteboard.h"
#include "platform/ui/Control.h"

#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;
using platform::ui::Autoresizing::MinXMargin;
using platform::ui::Autoresizing::WidthSizable;

namespace {

// Where a cached row remembers the key it is cached under.
constexpr const char* kVariableKeyProperty = "DLVariableKey";

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// These numbers are compared directly with DLVariable::type(), so they must stay equal to what it
// returns. The four picture types must also stay adjacent, because isPreviewType tests the range 5
// to 8.
enum ValueType : int {
    TypeNumber = 2,
    TypeString = 3,
    TypeBoolean = 4,
    TypeColor = 5,
    TypeGradient = 6,
    TypeShadow = 7,
    TypeImage = 8,
    TypePoint = 9,
    TypeRect = 10,
    TypeSize = 11,
};

bool isPreviewType(int type) { return type >= TypeColor && type <= TypeImage; }

// The preview picture of a colour, gradient, shadow or image variable.
class DLVariablePreviewView : public platform::ui::View {
public:
    using View::View;
    void setImage(std::shared_ptr<platform::Image> image)
    {
        m_image = std::move(image);
        update();
    }
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void drawRect(const Rect&) override
    {
        platform::Context* c = platform::Context::current();
        if (!c || !m_image)
            return;
        // Picks the representation for the scale being drawn at, so that a context scaled by 2
        // gets a picture with enough pixels. The absolute value copes with a mirrored context, and
        // the scale is never taken below 1.
        if (const auto* rep = m_image->bestRepresentationForScale(std::max(1.0, std::abs(c->ctm().a))))
            drawImage(rep->bitmap, bounds());
    }

private:
    std::shared_ptr<platform::Image> m_image;
};

const platform::Color& nameColor(bool highlighted)
{
    return highlighted ? DLLooksmith::tableTextColorSelected() : DLLooksmith::tableTextColor();
}

// Does nothing for a null field or one with another kind of cell, so callers can pass whatever
// they found. The explicit update is there because the colour is set on the cell, not on the
// field.
void setNameColor(platform::ui::Control* field, bool highlighted)
{
    if (!field)
        return;
    if (auto* cell = dynamic_cast<DLTextFieldCell*>(field->cell())) {
        cell->setTextColor(nameColor(highlighted));
        field->update();
    }
}

} // namespace

// ---- connection dot ---------------------------------------------------------------------------

DLVariableConnectionSourceView::DLVariableConnectionSourceView(const Rect& frame, QWidget* parent)
    : DLConnectionSourceView(frame, parent)
{
}

// Repaints on a real change and not otherwise, since each refresh of a row calls this whether or
// not the number of uses has moved.
void DLVariableConnectionSourceView::setIsConnected(bool connected)
{
    if (m_isConnected != connected) {
        m_isConnected = connected;
        update();
    }
}

void DLVariableConnectionSourceView::setIsSelected(bool selected)
{
    if (m_isSelected != selected) {
        m_isSelected = selected;
        update();
    }
}

// The dot holds its variable weakly, so this is null once the variable is gone, even if the row is
// still there.
std::shared_ptr<DLLibraryItem> DLVariableConnectionSourceView::carriedItem() const { return m_variable.lock(); }

// Asks the living variable for its type and falls back to the promised types, set when the row was
// built, after the variable has gone.
std::vector<int> DLVariableConnectionSourceView::carriedTypes() const
{
    if (const auto variable = m_variable.lock())
        return {variable->type()};
    return promisedTypes();
}

void DLVariableConnectionSourceView::drawRect(const Rect&)
{
    DLConnectionSourceCell::drawConnectionDot(bounds(), m_isConnected, false, m_isSelected);
}

// ---- data source ------------------------------------------------------------------------------

DLVariablesTableDataSource::DLVariablesTableDataSource(DLLibrarySidebarViewController* controller)
    : m_controller(controller)
{
}

DLVariablesTableDataSource::~DLVariablesTableDataSource()
{
    // The rows live as long as their cache; a table still showing one only
    // holds a guarded pointer.
    for (auto& [key, view] : m_cachedVariableViews)
        delete view.data();
}

std::unique_ptr<DLVariablesTableDataSource> DLVariablesTableDataSource::variablesDataSourceWithController(
    DLLibrarySidebarViewController* controller)
{
    return std::make_unique<DLVariablesTableDataSource>(controller);
}

// Null means either that no row was made for the key or that the row has been destroyed since: the
// map holds guarded pointers, and an entry can outlive its view.
DLPlainFlippedView* DLVariablesTableDataSource::cachedVariableView(platform::ObjectKey key) const
{
    const auto it = m_cachedVariableViews.find(key);
    return it == m_cachedVariableViews.end() ? nullptr : it->second.data();
}

// The row number is an index straight into the library's list of variables, the same order that
// acceptDrop rearranges. No controller, document or library, or a row out of range, gives null,
// which callers must expect.
std::shared_ptr<DLVariable> DLVariablesTableDataSource::variableAtRow(platform::ui::TableView&, qsizetype row) const
{
    const auto document = m_controller ? m_controller->document() : nullptr;
    if (!document || !document->library() || row < 0)
        return nullptr;
    const auto& variables = document->library()->variables();
    return row < qsizetype(variables.size()) ? variables[std::size_t(row)] : nullptr;
}

qsizetype DLVariablesTableDataSource::numberOfRowsInTableView(platform::ui::TableView& table)
{
    return m_controller ? qsizetype(m_controller->itemsForTableView(table).size()) : 0;
}

double DLVariablesTableDataSource::heightOfRow(platform::ui::TableView& table, qsizetype row)
{
    const auto variable = variableAtRow(table, row);
    // A rectangle needs two lines of fields, which addEditableTopTextField places from 2 to 17 and
    // from 17 to 33; the other types fit on one line.
    return variable && variable->type() == TypeRect ? 35 : 20;
}

bool DLVariablesTableDataSource::isHighlighted(platform::ui::TableView& table, qsizetype row) const
{
    // While the drag image is being made, a selected row counts as not highlighted, so its name
    // takes the plain text colour. The connection dot is given the bare selection instead and is
    // not affected.
    return table.isRowSelected(row) && !m_dragImageIsBeingGenerated;
}

// Makes a field without placing it: the frame is provisional, and the caller sets the final one
// and adds the field to a row. The title is more than a label, as changeTextFieldValue reads it to
// decide which part of the variable to write.
DLTableEditableTextField* DLVariablesTableDataSource::editableTextFieldForVariable(
    const std::shared_ptr<DLVariable>& variable, bool editable, double value, const QString& title)
{
    auto* field = new DLTableEditableTextField(Rect(164 - rightPadding, 2, 40, 16));
    field->setVariable(variable);
    // The action keeps a bare pointer to this object, so the field must not outlive it. The
    // destructor deletes the cached rows for that reason too.
    field->setAction([this](DLTableEditableTextField& sender) { changeTextFieldValue(sender); });
    field->setMinFractionDigits(0);
    field->setMaxFractionDigits(1);
    field->setMin(-kInfinity);
    field->setMax(kInfinity);
    field->setSliderLength(100);
    field->setTitle(title);
    field->setValue(value);
    field->setIsEditable(editable);
    field->setAutoresizingMask(MinXMargin);
    return field;
}

void DLVariablesTableDataSource::addEditableTextField(DLTableEditableTextField* field, platform::ui::View* view)
{
    const double w = field->preferredSize().width;
    field->setFrame(Rect(view->bounds().width() - rightPadding - w, 2, w, 16));
    view->addSubview(field);
}

void DLVariablesTableDataSource::addEditableTopTextField(DLTableEditableTextField* top,
                                                         DLTableEditableTextField* bottom, platform::ui::View* view,
                                                         double rightMargin)
{
    // Both fields take the wider one's width so that they form a straight column. With preferred
    // widths of 30 and 40, both become 40 wide.
    double w = std::max(top->preferredSize().width, bottom->preferredSize().width);
    if (rightMargin > 0)
        w -= 1;
    // The 16 points leave room for the connection dot. A second column passes the first one's
    // width as its margin: if that is 40, the first starts 56 points left of the padding, and the
    // second ends exactly there, 1 point narrower than its fields asked for.
    const double x = view->bounds().width() - rightPadding - w - rightMargin - 16;
    top->setFrame(Rect(x, 2, w, 15));
    top->setStyle(DLTableEditableTextField::Top);
    bottom->setFrame(Rect(x, 17, w, 16));
    bottom->setStyle(DLTableEditableTextField::Bottom);
    view->addSubview(top);
    view->addSubview(bottom);
}

Rect DLVariablesTableDataSource::stringBadgeFrame(const platform::ui::Control& badge, double w) const
{
    const auto* cell = dynamic_cast<const DLVariableTextCell*>(badge.cell());
    // The limits keep a short text from giving a tiny badge and a long one from pushing the name
    // away. A cell of another type counts as width 0 and gets the minimum of 33.
    const double text = std::clamp(cell ? cell->textWidth() : 0.0, 33.0, 150.0);
    // The right edge always falls 16 points left of the padding, in line with the value fields. A
    // 60 point text gives a badge 68 wide that starts 84 points before the padding.
    return Rect(w - rightPadding - text - 24, 2, text + 8, 16);
}

// Lays a row out from the right edge inwards: the dot, then the value controls, then the name in
// what is left. The control numbers given here are what updateValuesInVariableView looks up later,
// so the two must change together. A function variable gets its name and nothing else.
DLPlainFlippedView* DLVariablesTableDataSource::buildVariableView(const std::shared_ptr<DLVariable>& v,
                                                                  platform::ui::TableView& table, qsizetype row)
{
    const double W = table.bounds().width();
    const double H = heightOfRow(table, row);
    const double P = rightPadding;
    const bool selected = table.isRowSelected(row);
    const bool highlighted = isHighlighted(table, row);
    const bool editable = v->kind() != DLVariable::KindExpression;
    const int type = v->type();

    auto* view = new DLPlainFlippedView(Rect(0, 0, W, 100));
    view->setAutoresizesSubviews(true);
    // viewForTableColumn compares this kind and type with the variable's to decide whether the row
    // can be used again.
    view->setKind(v->kind());
    view->setType(type);
    // The first column is widened to the table's width when it is narrower, and is left alone when
    // it is already wider.
    if (auto* column = table.tableColumns().empty() ? nullptr : table.tableColumns().front().get())
        if (column->width() < W)
            column->setWidth(W);

    // The name.
    auto* name = new platform::ui::Control(Rect(2, (H - 20) * 0.5, W - 20, 17));
    auto nameCell = std::make_unique<DLTextFieldCell>();
    nameCell->setTextColor(nameColor(highlighted));
    nameCell->setTitle(v->displayName());
    name->setCell(std::move(nameCell));
    // selectionDidChange finds the name among the subviews by this tag together with its
    // DLTextFieldCell, so both have to stay.
    name->setTag(0);
    name->setAcceptsHitTesting(false);
    view->setIsEditable(editable);
    view->setNameTextField(name);
    view->addSubview(name);

    if (v->kind() != DLVariable::KindFunction) {
        // Centred in the row's real height, not in the view's provisional 100, and rounded down to
        // whole points: y is 3 in a row of 20 and 10 in one of 35.
        auto* dot = new DLVariableConnectionSourceView(Rect(W - P - 12, std::floor((H - 20) * 0.5 + 3), 15, 15));
        dot->setDocument(m_controller ? m_controller->document() : nullptr);
        dot->setPromisedTypes({type});
        dot->setToolTip(QStringLiteral("Drag the circle to make a connection."));
        dot->setVariable(v);
        dot->setIsConnected(v->numberOfUses() > 0);
        dot->setIsSelected(selected);
        dot->setAutoresizingMask(MinXMargin);
        view->addSubview(dot);
        view->setConnectionSourceView(dot);

        // Shared by points, sizes and rectangles, which show up to two decimals where the plain
        // helper allows one.
        auto field = [&](double value, const QString& title) {
            auto* f = editableTextFieldForVariable(v, editable, value, title);
            f->setMaxFractionDigits(2);
            return f;
        };
        if (isPreviewType(type)) {
            auto* preview = new DLVariablePreviewView(Rect(W - P - 31, 2, 16, 16));
            preview->setImage(v->thumbnail());
            preview->setAcceptsHitTesting(false);
            preview->setAutoresizingMask(MinXMargin);
            view->addSubview(preview);
            view->setControl(1, preview);
        } else if (type == TypeBoolean) {
            auto* box = new DLTableCheckBoxButton(Rect(W - P - 31, 1, 19, 19));
            auto cell = std::make_unique<DLVariableCheckBoxButtonCell>();
            cell->setIsEditable(editable);
            box->setCell(std::move(cell));
            box->setState(v->boolValue() ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
            box->setVariable(v);
            box->setAction([this](platform::ui::Control& sender) { changeCheckboxValue(sender); });
            // The cell's flag just picks the border colour; disabling the button is what stops an
            // expression's value from being clicked.
            box->setEnabled(editable);
            box->setAutoresizingMask(MinXMargin);
            view->addSubview(box);
            view->setControl(1, box);
        } else if (type == TypeString) {
            auto* badge = new platform::ui::Control(Rect(0, 2, 40, 16));
            auto cell = std::make_unique<DLVariableTextCell>(v->stringValue());
            // Shown as not editable even when the variable could be changed, since the badge has
            // no action and ignores the mouse.
            cell->setIsEditable(false);
            badge->setCell(std::move(cell));
            badge->setTag(1);
            badge->setAcceptsHitTesting(false);
            badge->setAutoresizingMask(MinXMargin);
            // The frame comes last because it is measured from the cell: without the cell in place
            // the badge would get the minimum width.
            badge->setFrame(stringBadgeFrame(*badge, W));
            view->addSubview(badge);
            view->setControl(1, badge);
        } else if (type == TypeNumber) {
            auto* f = new DLTableEditableTextField(Rect(W - P - 16, 2, 40, 16));
            f->setVariable(v);
            f->setAction([this](DLTableEditableTextField& sender) { changeTextFieldValue(sender); });
            f->setAutoresizingMask(MinXMargin);
            // The kind sets the limits, decimals and drag length, not the value, which goes in and
            // comes out unscaled: a percentage of 45 is stored as 45, a fraction stays between 0
            // and 1. No title is needed, as a number has a single part to write.
            switch (v->kind()) {
            case DLVariable::KindPercent:
                f->setMinFractionDigits(0), f->setMaxFractionDigits(0), f->setMin(0), f->setMax(100);
                f->setSliderLength(100), f->setSuffix(QStringLiteral(" %"));
                break;
            case DLVariable::KindFraction:
                f->setMinFractionDigits(0), f->setMaxFractionDigits(3), f->setMin(0), f->setMax(1);
                f->setSliderLength(100);
                break;
            case DLVariable::KindAngle:
                f->setMinFractionDigits(0), f->setMaxFractionDigits(1), f->setMin(-kInfinity), f->setMax(kInfinity);
                f->setSliderLength(360), f->setSuffix(QStringLiteral("°"));
                break;
            default:
                f->setMinFractionDigits(0), f->setMaxFractionDigits(2), f->setMin(-kInfinity), f->setMax(kInfinity);
                f->setSliderLength(100);
                break;
            }
            f->setIsEditable(editable);
            f->setValue(v->doubleValue());
            // Asked for after the decimals, suffix and value are set, so that the width can take
            // them into account.
            const double pw = f->preferredSize().width;
            f->setFrame(Rect(W - P - pw - 16, 2, pw, 16));
            view->addSubview(f);
            view->setControl(1, f);
        } else if (type == TypePoint || type == TypeSize) {
            const bool isPoint = type == TypePoint;
            const platform::Point p = v->pointValue();
            const platform::Size s = v->sizeValue();
            auto* left = field(isPoint ? p.x : s.width, isPoint ? QStringLiteral("x") : QStringLiteral("width"));
            auto* right = field(isPoint ? p.y : s.height, isPoint ? QStringLiteral("y") : QStringLiteral("height"));
            // A size cannot be negative, while a point's coordinates keep the unlimited range.
            if (!isPoint) {
                left->setMin(0);
                right->setMin(0);
            }
            left->setStyle(DLTableEditableTextField::Left);
            right->setStyle(DLTableEditableTextField::Right);
            const double py = right->preferredSize().width;
            const double px = left->preferredSize().width;
            // The right field is placed first and the left one is hung on its edge. With widths of
            // 40 and 30, they start 56 and 86 points before the padding.
            right->setFrame(Rect(W - P - py - 16, 2, py, 16));
            left->setFrame(Rect(right->frame().minX() - px, 2, px, 16));
            right->setLeftTextField(left);
            view->addSubview(left);
            view->addSubview(right);
            view->setControl(1, left);
            view->setControl(2, right);
        } else if (type == TypeRect) {
            const Rect r = v->rectValue();
            auto* x = field(r.minX(), QStringLiteral("x"));
            auto* y = field(r.minY(), QStringLiteral("y"));
            auto* w = field(r.width(), QStringLiteral("width"));
            auto* h = field(r.height(), QStringLiteral("height"));
            w->setMin(0);
            h->setMin(0);
            // The right column has to come first, because the left one needs its final width as a
            // margin.
            addEditableTopTextField(y, h, view, 0);
            addEditableTopTextField(x, w, view, y->frame().width());
            // These replace the plain Top and Bottom styles that addEditableTopTextField has just
            // set, so they must follow it; the other way round the Left and Right parts would be
            // lost.
            x->setStyle(DLTableEditableTextField::Left | DLTableEditableTextField::Top);
            y->setStyle(DLTableEditableTextField::Right | DLTableEditableTextField::Top);
            w->setStyle(DLTableEditableTextField::Left | DLTableEditableTextField::Bottom);
            h->setStyle(DLTableEditableTextField::Right | DLTableEditableTextField::Bottom);
            y->setLeftTextField(x);
            h->setLeftTextField(w);
            x->setSyncWidthTextField(y);
            y->setSyncWidthTextField(x);
            w->setSyncWidthTextField(h);
            h->setSyncWidthTextField(w);
            // The numbers run x, y, width, height, the order of the values array in
            // updateValuesInVariableView.
            view->setControl(1, x);
            view->setControl(2, y);
            view->setControl(3, w);
            view->setControl(4, h);
        }
    }

    // The name ends 10 points before the leftmost value control and
    // stretches with the row; the controls keep their distance from the
    // right edge.
    double end = name->frame().maxX();
    // Control numbers that the row does not use are skipped, so a function's name keeps its own
    // right edge as the limit.
    for (int n = 1; n <= 4; ++n)
        if (platform::ui::View* control = view->control(n))
            end = std::min(end, control->frame().minX());
    const Rect nf = name->frame();
    // With the leftmost control at 200 the width becomes 190, and the name, which starts at 2,
    // stops at 192. A control too far left gives a width of 0 instead of a negative one.
    name->setFrame(Rect(nf.minX(), nf.minY(), std::max(0.0, end - 10), nf.height()));
    name->setAutoresizingMask(WidthSizable);
    return view;
}

// Refreshes a cached row without rebuilding it. The row must have been built for the same kind and
// type, which viewForTableColumn checks first; limits, suffixes and titles are not set again. A
// control that is missing or of another class is passed over.
void DLVariablesTableDataSource::updateValuesInVariableView(DLPlainFlippedView& view, const DLVariable& v,
                                                            platform::ui::TableView& table, qsizetype row)
{
    auto fieldAt = [&view](int n) { return dynamic_cast<DLTableEditableTextField*>(view.control(n)); };
    if (v.kind() != DLVariable::KindFunction) {
        const int type = v.type();
        if (isPreviewType(type)) {
            if (auto* preview = dynamic_cast<DLVariablePreviewView*>(view.control1()))
                preview->setImage(v.thumbnail());
        } else if (type == TypeBoolean) {
            if (auto* box = dynamic_cast<platform::ui::Control*>(view.control1()))
                box->setState(v.boolValue() ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
        } else if (type == TypeString) {
            if (auto* badge = dynamic_cast<platform::ui::Control*>(view.control1())) {
                // The title has to change before the frame, which is measured from it. The row's
                // own width is used here, as it may differ from the width it was built with.
                badge->cell()->setTitle(v.stringValue());
                badge->setFrame(stringBadgeFrame(*badge, view.bounds().width()));
                badge->update();
            }
        } else if (type == TypeRect) {
            const Rect r = v.rectValue();
            // Control n shows the value at n - 1, so the height, control 4, is the last entry.
            const double values[4] = {r.minX(), r.minY(), r.width(), r.height()};
            for (int n = 1; n <= 4; ++n)
                if (auto* f = fieldAt(n))
                    f->setValue(values[n - 1]);
        } else if (type == TypePoint) {
            const Point p = v.pointValue();
            if (auto* f = fieldAt(1))
                f->setValue(p.x);
            if (auto* f = fieldAt(2))
                f->setValue(p.y);
        } else if (type == TypeSize) {
            const platform::Size s = v.sizeValue();
            if (auto* f = fieldAt(1))
                f->setValue(s.width);
            if (auto* f = fieldAt(2))
                f->setValue(s.height);
        } else if (type == TypeNumber) {
            if (auto* f = fieldAt(1))
                f->setValue(v.doubleValue());
        }
    }
    // A function's row was built without a dot, so the cast finds nothing and this step is
    // skipped.
    if (auto* dot = dynamic_cast<DLVariableConnectionSourceView*>(view.connectionSourceView())) {
        dot->setIsConnected(v.numberOfUses() > 0);
        dot->setIsSelected(table.isRowSelected(row));
    }
    if (platform::ui::Control* name = view.nameTextField()) {
        setNameColor(name, isHighlighted(table, row));
        // The shown name: a function's keeps its arguments, as when built.
        name->cell()->setTitle(v.displayName());
        name->update();
    }
}

// Returns the cached row, refreshed, when it still suits the variable, and otherwise builds a new
// one and caches it. Null is returned for a row without a variable.
platform::ui::View* DLVariablesTableDataSource::viewForTableColumn(platform::ui::TableView& table,
                                                                   platform::ui::TableColumn*, qsizetype row)
{
    const auto variable = variableAtRow(table, row);
    if (!variable)
        return nullptr;
    // Caching by the variable's key and not by row number lets a row follow its variable when the
    // list is reordered.
    const platform::ObjectKey key = variable->key();
    auto it = m_cachedVariableViews.find(key);
    // The second test catches a view that was destroyed elsewhere: its guarded pointer is null,
    // and a new row is built.
    if (it != m_cachedVariableViews.end() && it->second) {
        DLPlainFlippedView* cached = it->second;
        if (cached->kind() == variable->kind() && cached->type() == variable->type()) {
            updateValuesInVariableView(*cached, *variable, table, row);
            return cached;
        }
        // Kind or value type changed: a new row takes its place.
        cached->hide();
        // Deleted later, not at once, because the call may have started in one of this row's own
        // controls, which would then be destroyed while still running.
        cached->deleteLater();
    }
    DLPlainFlippedView* view = buildVariableView(variable, table, row);
    view->setProperty(kVariableKeyProperty, QVariant::fromValue(key));
    // This drops the old row from the cache as well, so keepsDiscardedView no longer claims it.
    m_cachedVariableViews[key] = view;
    return view;
}

// True just for the view now cached under the key stored on it. A row that has been replaced has
// the same key but is a different pointer, so it is not kept.
bool DLVariablesTableDataSource::keepsDiscardedView(platform::ui::TableView&, platform::ui::View* view)
{
    auto* row = qobject_cast<DLPlainFlippedView*>(view);
    if (!row)
        return false;
    const auto it = m_cachedVariableViews.find(row->property(kVariableKeyProperty).value<platform::ObjectKey>());
    return it != m_cachedVariableViews.end() && it->second == row;
}

// Recolours the rows that have a view, without rebuilding them. A row without one is skipped and
// picks up the selection when viewForTableColumn builds or refreshes it. The controller is told
// last, once the rows show the new state.
void DLVariablesTableDataSource::selectionDidChange(platform::ui::TableView& table)
{
    for (qsizetype r = 0; r < table.numberOfRows(); ++r) {
        auto* view = qobject_cast<DLPlainFlippedView*>(table.viewAtColumn(0, r, false));
        if (!view)
            continue;
        const bool selected = table.isRowSelected(r);
        const bool highlighted = isHighlighted(table, r);
        for (platform::ui::View* sub : view->subviews()) {
            if (auto* dot = dynamic_cast<DLVariableConnectionSourceView*>(sub))
                dot->setIsSelected(selected);
            else if (auto* control = dynamic_cast<platform::ui::Control*>(sub);
                     control && control->tag() == 0 && dynamic_cast<DLTextFieldCell*>(control->cell()))
                setNameColor(control, highlighted);
        }
    }
    if (m_controller)
        m_controller->selectionDidChange(table);
}

// ---- drags ------------------------------------------------------------------------------------

bool DLVariablesTableDataSource::writeRowsWithIndexes(platform::ui::TableView& table, const platform::IndexSet& rows,
                                                      platform::Pasteboard& pasteboard)
{
    // The first index alone decides which variable is carried. Without a document or a variable
    // nothing is written and the drag is refused.
    const auto document = m_controller ? m_controller->document() : nullptr;
    const auto variable = rows.isEmpty() ? nullptr : variableAtRow(table, rows.firstIndex());
    if (!document || !variable)
        return false;
    // acceptDrop takes the source row from here and not from the pasteboard, so this must be set
    // before a drop within the table.
    m_draggedRowIndexes = rows;
    // Both types are needed: validateDrop accepts a drag from another source if it finds this one
    // and the library type together, and the library data is what such a drop adds.
    pasteboard.declareTypes({DLLibraryTableView::variablesReorderPasteboardType()});
    pasteboard.setString(QString(), DLLibraryTableView::variablesReorderPasteboardType());
    pasteboard.addTypes({DLDocument::libraryPasteboardType()});
    pasteboard.setData(DLDocument::pasteboardDataWithLibraryItems({variable}, document->library()),
                       DLDocument::libraryPasteboardType());
    return true;
}

void DLVariablesTableDataSource::draggingSessionWillBeginForRowIndexes(platform::ui::TableView& table,
                                                                       const platform::IndexSet& rows)
{
    table.selectRowIndexes(rows, false);
}

platform::ui::DragOperation DLVariablesTableDataSource::sourceOperationMaskForDraggingContext(
    platform::ui::DraggingSession&, platform::ui::DraggingContext context)
{
    // Within the application the drop target may choose the operation, including a move; outside
    // it a drag can just copy.
    return context == platform::ui::DraggingContext::WithinApplication ? platform::ui::DragOperationFlag::Every
                                                                       : platform::ui::DragOperationFlag::Copy;
}

platform::ui::DragOperation DLVariablesTableDataSource::validateDrop(platform::ui::TableView&,
                                                                     platform::ui::DraggingInfo* info, qsizetype,
                                                                     bool dropOn)
{
    namespace Op = platform::ui::DragOperationFlag;
    if (!info)
        return Op::None;
    const platform::Pasteboard& pasteboard = info->draggingPasteboard();
    if (pasteboard.hasType(platform::PasteboardType::fileURL))
        return Op::None;
    // Drops on a row are refused, which leaves the gaps between rows as targets.
    if (dropOn)
        return Op::None;
    // Tested before the pasteboard types, so a drag of this table's own rows counts as a reorder
    // and not as a copy.
    if (info->draggingSource() == this)
        return Op::Generic;
    if (!pasteboard.hasType(DLDocument::libraryPasteboardType())
        || !pasteboard.hasType(DLLibraryTableView::variablesReorderPasteboardType()))
        return Op::None;
    return Op::Copy;
}

// Does one of two things: a drag from another source adds its items to the library, whatever row
// it was dropped at, and one of this table's own rows is moved to the gap at that row.
bool DLVariablesTableDataSource::acceptDrop(platform::ui::TableView& table, platform::ui::DraggingInfo* info,
                                            qsizetype row, bool)
{
    const auto document = m_controller ? m_controller->document() : nullptr;
    if (!info || !document || info->draggingPasteboard().hasType(platform::PasteboardType::fileURL))
        return false;
    if (info->draggingSource() != this) {
        DLChangeBracket bracket(document);
        document->addLibraryItemsWithPasteboardData(
            info->draggingPasteboard().dataForType(DLDocument::libraryPasteboardType()));
        return true;
    }
    if (m_draggedRowIndexes.count() != 1)
        platform::softAssertionFailed(QStringLiteral("Should be dragging exactly 1 row"));
    if (m_draggedRowIndexes.isEmpty())
        return false;
    const qsizetype from = m_draggedRowIndexes.firstIndex();
    const auto& library = document->library();
    DLLibrary::List<DLVariable> variables = library->variables();
    // The row is a gap, so it may equal the number of variables, meaning after the last one. These
    // cases count as handled, though nothing changes.
    if (from == row || from >= qsizetype(variables.size()) || row < 0 || row > qsizetype(variables.size()))
        return true;
    DLLibrary::List<DLVariable> moved = variables;
    // Inserting first lets the row be used as given; the old entry is then found one place further
    // on if the new one went in before it. Moving A in A B C D to gap 3 gives A B C A D, then B C
    // A D. Moving D to gap 1 gives A D B C D, then A D B C.
    moved.insert(moved.begin() + row, variables[std::size_t(from)]);
    moved.erase(moved.begin() + (from > row ? from + 1 : from));
    // Dropped back onto its own gap: nothing moves.
    if (moved == variables)
        return true;
    auto* libraryTable = dynamic_cast<DLLibraryTableView*>(&table);
    if (libraryTable)
        libraryTable->beginUpdates();
    else
        table.beginUpdates();
    // Declared before the bracket, so it runs after the bracket has closed: the whole change to
    // the library falls between beginUpdates and endUpdates, and an early exit still ends the
    // updates.
    const platform::ScopeGuard close([&] {
        if (libraryTable)
            libraryTable->endUpdates();
        else
            table.endUpdates();
    });
    // The table wants the final position, not the gap. Moving down, the row's own removal shifts
    // the target by one: from 0 to gap 3 is position 2, while from 3 to gap 1 stays 1.
    table.moveRowAtIndex(from, from < row ? row - 1 : row);
    DLChangeBracket bracket(document);
    library->setVariables(std::move(moved));
    return true;
}

// ---- value writes ---------------------------------------------------------------------------

void DLVariablesTableDataSource::changeCheckboxValue(platform::ui::Control& sender)
{
    auto* box = dynamic_cast<DLTableCheckBoxButton*>(&sender);
    // The variable comes from the button, not from a row number, so the write reaches the right
    // one even after a reorder. Without a variable nothing is written.
    const auto variable = box ? box->variable() : nullptr;
    if (!variable)
        return;
    DLChangeBracket bracket(m_controller ? m_controller->document() : nullptr);
    variable->setBoolValue(sender.state() == platform::ui::ControlState::On);
}

// Writes one number into the part of the variable that the field's title names. The other parts
// are read back from the variable first, so they keep their values: entering 50 in the height
// field of a 40 by 30 size gives 40 by 50. The titles must match those given in buildVariableView,
// letter for letter; with an unknown title the old value is written back unchanged.
void DLVariablesTableDataSource::changeTextFieldValue(DLTableEditableTextField& field)
{
    const auto variable = field.variable();
    if (!variable)
        return;
    const QString& title = field.title();
    const double value = field.value();
    DLChangeBracket bracket(m_controller ? m_controller->document() : nullptr);
    switch (variable->type()) {
    case TypeNumber:
        variable->setDoubleValue(value);
        break;
    case TypePoint: {
        Point p = variable->pointValue();
        if (title == QLatin1String("x"))
            p.x = value;
        else if (title == QLatin1String("y"))
            p.y = value;
        variable->setPointValue(p);
        break;
    }
    case TypeSize: {
        platform::Size s = variable->sizeValue();
        if (title == QLatin1String("width"))
            s.width = value;
        else if (title == QLatin1String("height"))
            s.height = value;
        variable->setSizeValue(s);
        break;
    }
    case TypeRect: {
        // Origin and size are changed apart, so a new x moves the rectangle without resizing it:
        // from x 10 and width 100, entering 20 gives 20 to 120.
        Rect r = variable->rectValue();
        if (title == QLatin1String("x"))
            r.origin.x = value;
        else if (title == QLatin1String("y"))
            r.origin.y = value;
        else if (title == QLatin1String("width"))
            r.size.width = value;
        else if (title == QLatin1String("height"))
            r.size.height = value;
        variable->setRectValue(r);
        break;
    }
    // The remaining types have no number field in their rows, so there is nothing to write for
    // them.
    default:
        break;
    }
}
