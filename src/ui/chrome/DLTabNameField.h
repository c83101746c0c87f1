#pragma once
// The label of a desk tab: shows the desk's name (or "Looksmith" on the
// style-class tab) and edits it in place. Idle, it takes no clicks, so
// presses and drags reach its tab; a double click on the tab starts editing
// in a line editor over the label. Ending the edit (Return, the focus
// leaving, Escape anywhere, popovers closing) submits the name under the
// desk-naming rules: a refused name beeps and the old name comes back.

#include "foundation/NRVNotificationCenter.h"
#include "platform/ui/View.h"

#include <memory>

class DLDesk;
class DLDocument;
class DLTabView;
class QLineEdit;

class DLTabNameField : public platform::ui::View {
public:
    // The text is drawn this far in from both ends of the field, as a text
    // field's cell draws it (points).
    static constexpr double kTextInset = 2;
    // A name cut short keeps this far clear of the close symbol's round
    // highlight (points).
    static constexpr double kCloseHighlightGap = 2;
    static DLTabNameField* tabNameFieldWithDesk(const std::shared_ptr<DLDesk>& desk,
                                                const std::shared_ptr<DLDocument>& document,
                                                const platform::Rect& frame);
    ~DLTabNameField() override;

    std::shared_ptr<DLDesk> desk() const { return m_desk.lock(); }
    const QString& stringValue() const { return m_text; }
    // Sets the text, chooses centred or left alignment for it, moves to its
    // place in the tab and shows the text as tool tip.
    void setStringValue(const QString& text);
    bool isCentered() const { return m_centered; }
    // Whether the text is narrower than the tab less 45 points.
    bool shouldBeCentered() const;
    platform::Rect frameForTabView(const DLTabView& tab) const;
    bool isSelected() const;
    // Where the text starts in the field: the text inset, or for a name
    // cut short, past the tab's close highlight.
    double textLeftInset() const;

    bool isEditable() const { return m_editor != nullptr; }
    // Starts a rename with the whole name selected.
    void beginEditing();
    // The line editor while renaming, else null.
    QLineEdit* editor() const { return m_editor; }
    // Takes the typed name (when it passes the naming rules) and ends editing.
    void submitNameAndEndEditing();

    void setFrame(const platform::Rect& frame) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    DLTabNameField(const std::shared_ptr<DLDesk>& desk, const std::shared_ptr<DLDocument>& document,
                   const platform::Rect& frame);
    DLTabView* tab() const;
    void endEditing();

    std::weak_ptr<DLDesk> m_desk;
    std::weak_ptr<DLDocument> m_document;
    QString m_text;
    // The text's drawn width, measured when it is set.
    double m_textWidth = 0;
    bool m_centered = true;
    bool m_submitting = false;
    QLineEdit* m_editor = nullptr;
    NRVObserver m_observer;
};
