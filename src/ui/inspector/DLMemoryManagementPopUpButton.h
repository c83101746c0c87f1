#pragma once
// The code-export section's choice of memory management for generated
// Objective-C: manual retain and release (tag 0) or automatic reference
// counting (tag 1), bound to the document's "memoryManagement". The button
// takes the width of its selected item's title: 105 points for tag 0, 47
// for tag 1, whether the user or the model changed it.

#include "platform/ui/PopUpButton.h"

#include <memory>

class DLDocument;

class DLMemoryManagementPopUpButton : public platform::ui::PopUpButton {
public:
    static constexpr int kManualWidth = 105;
    static constexpr int kAutomaticWidth = 47;
    // The width the button takes while the item of `tag` is selected.
    static int widthForTag(qint64 tag) { return tag == 0 ? kManualWidth : kAutomaticWidth; }

    explicit DLMemoryManagementPopUpButton(QWidget* parent = nullptr);
    ~DLMemoryManagementPopUpButton() override;

    DLDocument* document() const { return m_document; }
    void setDocument(DLDocument* document) { m_document = document; }
    // Binds "memoryManagement" to the document's.
    void awakeFromNib();

    qint64 memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(qint64 value);
    void fitSizeToSelectedItem();

    void selectItemAtIndex(int index) override;
    void choose(platform::MenuItem& item) override;
    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    DLDocument* m_document = nullptr;
    qint64 m_memoryManagement = 0;
};
