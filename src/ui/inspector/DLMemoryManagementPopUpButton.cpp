/*
 * Keeps a two-entry menu and the document's setting in step, using the entry's tag as the stored
 * value. A change in the document arrives through the binding and selects the entry with that tag,
 * while a user's choice is written straight to the document. Both routes end by fitting the
 * button's width to the selected entry.
 */
#include "ui/inspector/DLMemoryManagementPopUpButton.h"

#include "model/document/DLDocument.h"
#include "platform/Binding.h"

DLMemoryManagementPopUpButton::DLMemoryManagementPopUpButton(QWidget* parent) : PopUpButton(parent)
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Memory Management Menu"));
    menu->addItem(QStringLiteral("Retain/Release"))->setTag(0);
    menu->addItem(QStringLiteral("ARC"))->setTag(1);
    setMenu(menu);
    fitSizeToSelectedItem();
}

DLMemoryManagementPopUpButton::~DLMemoryManagementPopUpButton()
{
    platform::unbind(this, QStringLiteral("memoryManagement"));
}

void DLMemoryManagementPopUpButton::awakeFromNib()
{
    // Without a document the button stays unbound, so setDocument has to come first.
    if (m_document)
        platform::bind(this, QStringLiteral("memoryManagement"), m_document, QStringLiteral("memoryManagement"));
}

bool DLMemoryManagementPopUpButton::takeValueForBinding(const QString& binding, const platform::Value& value,
                                                        const platform::BindingValueInfo& info)
{
    if (binding != QLatin1String("memoryManagement"))
        return PopUpButton::takeValueForBinding(binding, value, info);
    setMemoryManagement(value.toInteger());
    return true;
}

void DLMemoryManagementPopUpButton::setMemoryManagement(qint64 value)
{
    m_memoryManagement = value;
    selectItemWithTag(value);
    fitSizeToSelectedItem();
}

void DLMemoryManagementPopUpButton::fitSizeToSelectedItem()
{
    resize(widthForTag(selectedTag()), height());
}

void DLMemoryManagementPopUpButton::selectItemAtIndex(int index)
{
    PopUpButton::selectItemAtIndex(index);
    // Overridden so that a selection made by index resizes the button too.
    fitSizeToSelectedItem();
}

void DLMemoryManagementPopUpButton::choose(platform::MenuItem& item)
{
    PopUpButton::choose(item);
    fitSizeToSelectedItem();
    // Written only when it differs: choosing tag 1 while the document holds 1 changes nothing.
    if (m_document && m_document->memoryManagement() != item.tag())
        m_document->setMemoryManagement(item.tag());
}
