#pragma once
// The one null item of the process: it stands wherever an attribute may name
// a library item but names none (a fill without colour). Every library holds
// it, archives it and gets the same instance back when reading.

#include "model/library/DLLibraryItem.h"

class DLNullItem : public DLLibraryItem {
    DL_OBJECT(DLNullItem, DLLibraryItem)

public:
    // The single instance, named "NULL".
    static std::shared_ptr<DLNullItem> nullItem();
    // The item itself, or the null item in place of none: what an item
    // attribute stores, so its readers never meet a missing item.
    static std::shared_ptr<DLLibraryItem> orNullItem(const std::shared_ptr<DLLibraryItem>& item)
    {
        return item ? item : std::shared_ptr<DLLibraryItem>(nullItem());
    }

    // Reading reads no key; the decoded object is replaced by the single instance.
    void initWithCoder(platform::KeyedUnarchiver&) override {}
    std::shared_ptr<platform::Object> awakeAfterUsingCoder(platform::KeyedUnarchiver& coder) override;

    bool isNull() const override { return true; }
    QString description() const override { return QStringLiteral("DLNullItem"); }
    // Equivalent to every null item.
    bool isEquivalentTo(const DLLibraryItem& other) const override { return other.isNull(); }
    platform::ValueDictionary flickstageDictionary() const override { return {}; }

    // A white disc crossed by a red diagonal in the thumbnail ring, drawn once.
    std::shared_ptr<platform::Image> thumbnail() const override;
    // One red line of width 1 across the rectangle, 2 points in from top and bottom.
    void drawPreviewInRect(const platform::Rect& rect) const override;
};
