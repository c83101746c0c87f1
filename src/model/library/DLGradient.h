#pragma once
// A library gradient: colour stops (a library colour at a location from 0 to
// 1) and, between neighbouring stops, the midpoint where their 50 % mix lies.
// The stop colours are the items it uses.

#include "model/library/DLLibraryItem.h"
#include "platform/Gradient.h"

class DLColor;

// One stop of a gradient.
struct DLGradientStep {
    std::shared_ptr<DLLibraryItem> color;
    double location = 0;
};

// The archive entry of a gradient's "colorSteps": a stop or a midpoint.
class DLGradientColor : public platform::Object {
    DL_OBJECT(DLGradientColor, platform::Object)

public:
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    std::shared_ptr<DLLibraryItem> color;
    double location = 0;
    double interRatio = 0.5;
    bool isMiddleColor = false;
};

class DLGradient : public DLLibraryItem {
    DL_OBJECT(DLGradient, DLLibraryItem)

public:
    DLGradient();
    ~DLGradient() override;

    // Stops of the colours at the locations, midpoints centred; arrays of
    // different lengths are a broken precondition.
    static std::shared_ptr<DLGradient> gradientWithName(const QString& name,
                                                        const std::vector<std::shared_ptr<DLLibraryItem>>& colors,
                                                        const std::vector<double>& locations,
                                                        const std::shared_ptr<DLLibrary>& library = nullptr);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Gradient"); }
    int type() const override { return 6; }

    // The stops in ascending location.
    std::vector<DLGradientStep> sortedMainColors() const;
    const std::vector<DLGradientStep>& mainColors() const { return m_stops; }
    // The relative midpoint between stop i and stop i + 1 (in location order).
    const std::vector<double>& linearitySteps() const { return m_midpoints; }
    std::vector<std::shared_ptr<DLLibraryItem>> colors() const;
    std::vector<double> locations() const;
    // The platform gradient of the effective stop colours.
    const platform::Gradient& nsGradient() const { return m_nsGradient; }

    // Undoable ("Change Gradient Color"): the colour of the stop at the index
    // (in mainColors order).
    void setColorOfStep(std::size_t index, const std::shared_ptr<DLLibraryItem>& color);

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    // Stops of the replaced colour take the replacement, or the library's
    // alert colour when it is removed.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;

private:
    std::vector<DLGradientStep> m_stops;
    std::vector<double> m_midpoints;
    platform::Gradient m_nsGradient;
};
