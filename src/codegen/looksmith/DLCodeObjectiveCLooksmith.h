#pragma once
// What the macOS and iOS Objective-C style classes share: the memory
// management option, the drawing-method declarations (a resizing canvas is
// declared twice, the short form without frame and resizing first), the
// short drawing methods that fill both in, the library image getters, the
// shadow category, the resizing enumeration and its function, and the tail
// of the implementation file. The platforms differ in words (types,
// geometry functions, the behaviour the short methods pass), in the
// colour-blending category (iOS only) and in how an image canvas's getter
// draws its image: each subclass gives its own.
//
// Files: DLCodeObjectiveCLooksmith.cpp (shared hooks and templates),
// DLCodeOSXObjectiveCLooksmith.cpp, DLCodeIOSObjectiveCLooksmith.cpp.

#include "codegen/looksmith/DLCodeProceduralLooksmith.h"

class DLCodeObjectiveCLooksmith : public DLCodeProceduralLooksmith {
    DL_OBJECT(DLCodeObjectiveCLooksmith, DLCodeProceduralLooksmith)

public:
    // 1: automatic reference counting; any other value: manual retain and
    // release (the drawing code's visitors read the setting the same way).
    qint64 memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(qint64 value) { m_memoryManagement = value; }
    bool releasesManually() const { return m_memoryManagement != 1; }

    // ---- hooks
    QString frameworkImport() override;
    QString classHeaderCode() override;
    QString publicDrawingMethodDeclarations() override;
    QString declarationOfImageGetter(const DLImage& image) override;
    QString implementationCode() override;

    // ---- this family's own texts
    // The method without frame and resizing that calls the full one with
    // the canvas rectangle and the platform's default behaviour.
    QString declarationOfSimplifiedResizingDrawingMethodOfCanvas(DLCanvas& canvas) override;
    virtual QString shadowCategoryCode();
    // Empty where the platform has blending of its own (macOS).
    virtual QString colorBlendCategoryCode() { return QString(); }
    virtual QString resizingImplementationCode();

protected:
    // The words the two platforms write differently.
    struct Words {
        const char* framework;        // the import line
        const char* imageClass;       // "NSImage"
        const char* colorClass;       // "NSColor"
        const char* rectType;         // "NSRect"
        const char* sizeType;         // "NSSize"
        const char* zeroRect;         // "NSZeroRect"
        const char* zeroSize;         // "NSZeroSize"
        const char* equalRects;       // "NSEqualRects"
        const char* shortBehavior;    // what short methods pass: "AspectFit"
        const char* selfTest;         // "if (self)"
        bool shadowSetMethod;         // the category's "- (void)set"
        bool spaceAfterShadowInterface;  // two empty lines after its "@end"
    };
    virtual const Words& words() const = 0;

private:
    qint64 m_memoryManagement = 0;
};
