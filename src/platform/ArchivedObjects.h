#pragma once
// Object forms of the value types that keyed archives store as objects:
// colours ("NSColor"), images ("NSImage") and Bézier paths ("NSBezierPath"). Model classes keep plain
// Color / Image values and wrap them only while encoding and decoding.

#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Object.h"

#include <memory>
#include <optional>

namespace platform {

class Image;

class ColorObject : public Object {
    DL_OBJECT(ColorObject, Object)

public:
    ColorObject() = default;
    explicit ColorObject(const Color& color) : m_color(color) {}
    // The colour; none when decoding found no usable colour.
    const std::optional<Color>& color() const { return m_color; }

    // Space name and components with alpha; a pattern colour is written
    // without its picture and reads back as clear.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    std::optional<Color> m_color;
};

class ImageObject : public Object {
    DL_OBJECT(ImageObject, Object)

public:
    ImageObject() = default;
    explicit ImageObject(std::shared_ptr<Image> image) : m_image(std::move(image)) {}
    const std::shared_ptr<Image>& image() const { return m_image; }
    // Two wrappers of the same picture are equal (a selection of canvases
    // sharing one background picture shows it, not a mix).
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

    // The size in points and the best representation as PNG data.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<Image> m_image;
};

// The elements and stroke settings of a path. "elements" is data: per element
// one byte (its PathElementType) and, for a move or line one point, for a
// curve three, each point two little-endian IEEE doubles; a close carries no
// point. Damaged element data stops decoding with an error.
class BezierPathObject : public Object {
    DL_OBJECT(BezierPathObject, Object)

public:
    BezierPathObject() = default;
    explicit BezierPathObject(BezierPath path) : m_path(std::move(path)) {}
    const BezierPath& bezierPath() const { return m_path; }

    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    BezierPath m_path;
};

// Helpers for model coders.
void encodeColor(KeyedArchiver& coder, const Color& color, const QString& key);
// The colour under the key, none when absent or unusable.
std::optional<Color> decodeColor(KeyedUnarchiver& coder, const QString& key);
void encodeImage(KeyedArchiver& coder, const std::shared_ptr<Image>& image, const QString& key);
std::shared_ptr<Image> decodeImage(KeyedUnarchiver& coder, const QString& key);

} // namespace platform
