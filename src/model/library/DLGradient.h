#pragma once
// A library gradient: colour stops (DLGradientStep: a library colour at a
// location from 0 to 1) and, between neighbouring stops, a midpoint
// (DLGradientLinearityStep) where their 50 % mix lies. The stop colours are
// the items it uses; the platform gradient for drawing is rebuilt whenever a
// stop, a midpoint or a stop colour changes.
//
// The archive stores the "colorSteps" entry form (DLGradientColor): stop
// entries alternating with middle entries.

#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLGradientStep.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Gradient.h"

#include <functional>

class DLColor;
class DLGradientColor;

class DLGradient : public DLLibraryItem {
    DL_OBJECT(DLGradient, DLLibraryItem)

public:
    using Steps = std::vector<std::shared_ptr<DLGradientStep>>;
    using LinearitySteps = std::vector<std::shared_ptr<DLGradientLinearityStep>>;
    // More stops than this are refused.
    static constexpr std::size_t kMaximumNumberOfStops = 128;

    DLGradient();
    ~DLGradient() override;

    // One stop per colour at its location (colours that are not library
    // colours give stops without a colour), midpoints centred, the library
    // linked last (no undo). Arrays of different lengths are a broken
    // precondition; fewer than two colours are a soft assertion.
    static std::shared_ptr<DLGradient> gradientWithName(const QString& name,
                                                        const std::vector<std::shared_ptr<DLLibraryItem>>& colors,
                                                        const std::vector<double>& locations,
                                                        const std::shared_ptr<DLLibrary>& library = nullptr);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Gradient"); }
    int type() const override { return 6; }
    // The live-preview form (src/app/DLLibraryItemFlickstage.cpp).
    platform::ValueDictionary flickstageDictionary() const override;

    // The stops, in the order they were stored (use sortedMainColors for
    // location order).
    const Steps& mainColors() const { return m_mainColors; }
    // Entry i is the midpoint between stop i and stop i + 1 in location order.
    const LinearitySteps& linearitySteps() const { return m_linearitySteps; }
    Steps sortedMainColors() const { return DLGradientStep::sortedColorSteps(m_mainColors); }
    // The stop colours and locations in location order.
    std::vector<std::shared_ptr<DLColor>> colors() const;
    std::vector<double> locations() const;
    // The location of the i-th stop in location order.
    double gradientLocationForColorWithIndex(std::size_t index) const;
    // The absolute location of midpoint i: a + (b − a) · r.
    double gradientLocationForLinearityStepWithIndex(std::size_t index) const;
    // Stop 0, midpoint 0, stop 1, … stop n; nothing when the counts disagree.
    // The midpoint callback gets both neighbouring colours, the relative and
    // the absolute location.
    void enumerateGradientSteps(
        const std::function<void(const std::shared_ptr<DLGradientStep>&)>& stepCallback,
        const std::function<void(const std::shared_ptr<DLColor>&, const std::shared_ptr<DLColor>&, double relative,
                                 double absolute)>& linearityCallback) const;
    // The stops in order with a synthesised stop (a mix colour of no library)
    // at every midpoint; centred midpoints only when `includeCentred`.
    Steps allGradientStepsIncludingLinearitiesInMiddle(bool includeCentred) const;
    // The sRGB platform gradient of the stops with their off-centre midpoints.
    platform::Gradient linearNSGradient() const;
    const platform::Gradient& nsGradient() const { return m_nsGradient; }
    bool isDerivedFromColor(const std::shared_ptr<DLColor>& color) const;

    // Undoable ("Change Gradient"), each inside a library bracket.
    void setMainColors(const Steps& steps);
    void setLinearitySteps(const LinearitySteps& steps);
    // For a stop of this gradient: the location limited to 0…1.
    void setLocation(double location, const std::shared_ptr<DLGradientStep>& step);
    // Adds a stop and a centred midpoint; refused (false) with 128 stops.
    bool addColor(const std::shared_ptr<DLGradientStep>& step);
    // Removes a stop and one midpoint; refused (false) with two stops or
    // fewer, or for a stop of another gradient.
    bool removeColor(const std::shared_ptr<DLGradientStep>& step);

    // Mean colour distance of the two gradients at every stop location of either.
    static double matchFitnessBetweenGradient1(const platform::Gradient& gradient1, const platform::Gradient& gradient2);

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    // Stops of the replaced colour take the replacement when it is a
    // colour, else the library's alert colour.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    std::shared_ptr<DLLibraryItem> importedToLibrary(DLLibrary& library, bool forceAdd) override;
    using DLLibraryItem::importedToLibrary;
    bool isEquivalentTo(const DLLibraryItem& other) const override;
    void drawPreviewInRect(const platform::Rect& rect) const override;
    std::shared_ptr<platform::Image> thumbnail() const override;

    // The archive entry form and back.
    std::optional<std::vector<std::shared_ptr<DLGradientColor>>> oldGradientColors() const;
    Steps mainColorsFromOldGradientColors(const std::vector<std::shared_ptr<DLGradientColor>>& entries);
    LinearitySteps linearityStepsFromOldGradientColors(const std::vector<std::shared_ptr<DLGradientColor>>& entries);

private:
    std::shared_ptr<DLGradient> selfGradient() { return std::static_pointer_cast<DLGradient>(self()); }

    platform::Gradient m_nsGradient;
    Steps m_mainColors;
    LinearitySteps m_linearitySteps;
};
