#pragma once
// A process-wide pool of prepared text layouts. The same short texts are
// drawn again and again, also from several rendering threads at once; laying
// them out is the expensive part. The pool keeps idle layouts keyed by
// everything that decides their layout and lends one to a drawing call:
//
//     NRVTextStoragePool::useTextStorageWithWithText(name, color, font,
//         platform::TextAlignment::Center, platform::LineBreakMode::TruncatingTail,
//         {120, 20}, [&](const platform::TextLayout& layout) { layout.draw(cr, origin, false); });
//
// A borrowed layout belongs to the borrower alone until the call returns;
// nested borrows of the same key get distinct layouts; any number of threads
// may borrow at once. Only lookups and list edits run under the lock;
// building a layout and the borrower's block run outside it.
//
// Idle layouts are a cache: trim() may drop them at any time, which only
// costs a rebuild. A block that throws loses its layout (it is not returned).

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/TextLayout.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

// An immutable key: everything that decides a layout. Only the width bounds
// the layout; the height takes part in equality (sizes compare exactly).
class NRVTextStoragePoolKey {
public:
    NRVTextStoragePoolKey(const QString& text, const platform::Color& color, const platform::Font& font,
                          platform::TextAlignment textAlignment, platform::LineBreakMode lineBreakMode,
                          platform::Size size);
    static NRVTextStoragePoolKey poolKeyForText(const QString& text, const platform::Color& color,
                                                const platform::Font& font, platform::TextAlignment textAlignment,
                                                platform::LineBreakMode lineBreakMode, platform::Size size);

    const QString& text() const { return m_text; }
    const platform::Color& color() const { return m_color; }
    const platform::Font& font() const { return m_font; }
    platform::TextAlignment textAlignment() const { return m_textAlignment; }
    platform::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    platform::Size size() const { return m_size; }

    // Exact equality of every field (colour and font by their own equality).
    bool isEqual(const NRVTextStoragePoolKey& other) const;
    friend bool operator==(const NRVTextStoragePoolKey& a, const NRVTextStoragePoolKey& b) { return a.isEqual(b); }
    // Text, font, alignment, line-break mode, width and (finite) height; the
    // colour does not take part.
    size_t hash() const;
    // The text's length.
    qsizetype cost() const { return m_text.size(); }

private:
    QString m_text;
    platform::Color m_color;
    platform::Font m_font;
    platform::TextAlignment m_textAlignment;
    platform::LineBreakMode m_lineBreakMode;
    platform::Size m_size;
};

struct NRVTextStoragePoolKeyHash {
    size_t operator()(const NRVTextStoragePoolKey& key) const { return key.hash(); }
};

class NRVTextStoragePool {
public:
    NRVTextStoragePool() = delete;

    using Block = std::function<void(const platform::TextLayout& layout)>;

    // Borrows a layout for the key (an idle one, or a new one laid out for
    // it), calls the block with it and returns it to the pool. The block may
    // draw, measure and hit-test with the layout.
    static void useTextStorageWithWithText(const QString& text, const platform::Color& color,
                                           const platform::Font& font, platform::TextAlignment textAlignment,
                                           platform::LineBreakMode lineBreakMode, platform::Size size,
                                           const Block& block);

    // The lower-level pair behind it: a borrowed layout is the caller's until
    // it is given back with the same key.
    static std::unique_ptr<platform::TextLayout> borrowTextStorageWithKey(const NRVTextStoragePoolKey& key);
    static void returnTextStorage(std::unique_ptr<platform::TextLayout> layout, const NRVTextStoragePoolKey& key);

    // Idle layouts held for a key / in all; for tests and diagnostics.
    static size_t idleCountForKey(const NRVTextStoragePoolKey& key);
    static size_t idleCount();
    // Drops every idle layout (as the cache may do under memory pressure).
    static void removeAllIdleTextStorages();
    // The pool drops all idle layouts when returning one would hold more
    // than this many in all (default 4096), so that a stream of one-off
    // texts cannot grow it without bound.
    static void setIdleLimit(size_t limit);
};
