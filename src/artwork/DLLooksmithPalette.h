/*
 * Lists the palette's names once per kind and generates code from the lists, so that fields and
 * accessors cannot drift apart. Each list is a macro that applies another macro, X, to every name:
 * here X declares a struct field, and in the .cpp it defines the DLLooksmith accessor that returns
 * that field. Only the values are written by hand, in make(). Adding an item therefore takes a
 * list entry, an assignment in make() after everything it reads, and an accessor declared in
 * DLLooksmith. shared() holds the object the accessors read, while make() returns a separate one
 * to its caller.
 */
#pragma once
// The interface palette of DLLooksmith: every colour, gradient and shadow
// the artwork and the hand-drawn controls share, built together in one pass.
// DLLooksmith keeps one built palette for the process and hands out
// references into it; make() builds a fresh one (benchmarks, tests).

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

// Colours in creation order: a derived colour always follows its base.
// tableTextColor is no member: it is the staticTextColor object itself.
#define DL_LOOKSMITH_COLORS(X)                                                                                         \
    X(borderColor)                                                                                                     \
    X(separatorColor)                                                                                                  \
    X(backgroundGradientBottom)                                                                                        \
    X(backgroundGradientTop)                                                                                           \
    X(staticTextColor)                                                                                                 \
    X(lighterStaticTextColor)                                                                                          \
    X(buttonSymbolColor)                                                                                               \
    X(inspectorButtonGradientColor1)                                                                                   \
    X(inspectorButtonGradientColor2)                                                                                   \
    X(darkerSeparatorColor)                                                                                            \
    X(stripeBaseColor)                                                                                                 \
    X(toolbarGradientColor)                                                                                            \
    X(toolbarGradientColor2)                                                                                           \
    X(centerHeaderToolbarGradientColor1)                                                                               \
    X(centerHeaderToolbarGradientColor)                                                                                \
    X(connectionColor)                                                                                                 \
    X(darkHighlightOverlay)                                                                                            \
    X(tableSelectionColorTop)                                                                                          \
    X(tableSelectionColorBottom)                                                                                       \
    X(textFieldBackgroundColor)                                                                                        \
    X(invalidColor)                                                                                                    \
    X(inspectorBoxBottomColor)                                                                                         \
    X(lightSeparatorColor)                                                                                             \
    X(tabTitleColor)                                                                                                   \
    X(tbAccNormalColor)                                                                                                \
    X(tbAccOver)                                                                                                       \
    X(tbAccHighlight)                                                                                                  \
    X(tbNormalColor)                                                                                                   \
    X(colorGrT)                                                                                                        \
    X(silverItem)                                                                                                      \
    X(tableTextColorSelected)                                                                                          \
    X(thumbnailFrame)                                                                                                  \
    X(displayColorOff)                                                                                                 \
    X(disconnectedColor)                                                                                               \
    X(connectedColor)                                                                                                  \
    X(highlightBlueColor)                                                                                              \
    X(curGrC2)                                                                                                         \
    X(curGrC1)                                                                                                         \
    X(stripeBaseColor2)                                                                                                \
    X(toolbarGradientColor3)                                                                                           \
    X(backgroundGradientTop2)                                                                                          \
    X(backgroundGradientBottom2)                                                                                       \
    X(greenItem)                                                                                                       \
    X(secondaryGreenItem)                                                                                              \
    X(blueItem)                                                                                                        \
    X(secondaryBlueItem)                                                                                               \
    X(yellowItem)                                                                                                      \
    X(secondaryYellowItem)                                                                                             \
    X(whiteItem)                                                                                                       \
    X(secondaryWhiteItem)                                                                                              \
    X(strokeMenu)

// Each gradient is built from two colours of the list above, and none from another gradient, so
// the order among these entries is free as long as make() assigns them after the colours. Every
// line but the last must end in a backslash. A // comment inside the list would swallow the
// entries after it, because the lines are joined before comments are removed; notes belong above
// the #define.
#define DL_LOOKSMITH_GRADIENTS(X)                                                                                      \
    X(backgroundGradient)                                                                                              \
    X(inspectorButtonGradient)                                                                                         \
    X(centerStripeGradient)                                                                                            \
    X(tableSelectionGradient)                                                                                          \
    X(cursorGradient)                                                                                                  \
    X(backgroundGradient2)

// A name may appear only once across the three lists, since all of them become fields of one
// struct and accessors of one class; a repeat does not compile. The last entry carries no
// backslash, as one there would pull the next line into the macro. When appending an entry, add
// the backslash to the line that was last until then.
#define DL_LOOKSMITH_SHADOWS(X)                                                                                        \
    X(windowHighlight)                                                                                                 \
    X(toolbarTextShadow)                                                                                               \
    X(headerTextShadow)                                                                                                \
    X(exportIconShadow)                                                                                                \
    X(cursorIconShadow)

// The colour half-way between two (the first where they cannot be mixed).
platform::Color DLHalfwayColor(const platform::Color& a, const platform::Color& b);

// No constructor is written, so a plain DLLooksmithPalette holds only what the default
// constructors of its fields leave in them; make() is what gives it the real values. The fields
// are public and can be changed in an object obtained from make(), without touching the one behind
// shared(), which is handed out as const. The lists decide the layout of the struct, so code that
// includes this header has to be rebuilt when a list changes.
struct DLLooksmithPalette {
// Turns a list entry into a field, for example X(borderColor) into "platform::Color borderColor;".
// The semicolon belongs to the macro because the lists put no separator between their entries. The
// type is spelled with its namespace since this header has no using declarations.
#define DL_LOOKSMITH_MEMBER_COLOR(name) platform::Color name;
// One macro per kind, because the lists pass on a name only and the field's type has to come from
// here.
#define DL_LOOKSMITH_MEMBER_GRADIENT(name) platform::Gradient name;
// With this third one each list has its own field type; an entry put in the wrong list would get
// the wrong type, and its assignment in make() would have to match that type.
#define DL_LOOKSMITH_MEMBER_SHADOW(name) platform::Shadow name;
    // Declares the fields in list order: colours, gradients, shadows. The three helper macros are
    // dropped right after use so that they do not leak into including files, while the lists
    // themselves stay defined because the .cpp expands them again for the accessors.
    DL_LOOKSMITH_COLORS(DL_LOOKSMITH_MEMBER_COLOR)
    DL_LOOKSMITH_GRADIENTS(DL_LOOKSMITH_MEMBER_GRADIENT)
    DL_LOOKSMITH_SHADOWS(DL_LOOKSMITH_MEMBER_SHADOW)
#undef DL_LOOKSMITH_MEMBER_COLOR
#undef DL_LOOKSMITH_MEMBER_GRADIENT
#undef DL_LOOKSMITH_MEMBER_SHADOW

    // Builds every item: colours in the order above, then the gradients from
    // those colours, then the shadows.
    static DLLooksmithPalette make();
    // The process's palette, built on first use (safe from any thread: the
    // first caller builds it while the others wait) and never changed.
    static const DLLooksmithPalette& shared();
};
