#pragma once
// The items of the interface theme, written once: DL_STYLE_ITEMS(X) calls
// X(kind, name, value…) for every item, and DLStyle.h / DLStyle.cpp expand it
// into the getters, the slots and the colour setters.
//
// Kinds:
//   Color     a colour built from the value expression (evaluated in
//             DLStyle.cpp, where rgb(), srgb(), white(), deviceWhite(),
//             highlighted(), shadowed(), withAlpha(), withBrightness(),
//             focusColor() and selectedTextColor() are at hand; other items
//             are named by their getters, which builds them first);
//   SameColor the very colour object of the item named as the value (one
//             object, two slots);
//   Gradient  linear(start, end) or stops({colours}, {locations});
//   Shadow    shadow(colour, dx, dy, blur): a positive dy points up;
//   Size      width, height in points (a constant, no slot);
//   Length    a length in points (a constant, no slot);
//   Image     a 24 × 12 picture kept in the application's image registry
//             under the item's name, drawn by the function given as value.
//
// Colour values are exact: n/255 is written as that fraction.

// clang-format off
#define DL_STYLE_ITEMS(X) \
    /* Control colours, borders and text */ \
    X(Color, controlWhiteColor, deviceWhite(220 / 255.0)) \
    X(Color, controlOutlineColor, deviceWhite(144 / 255.0)) \
    X(Color, controlLightShadowColor, deviceWhite(215 / 255.0)) \
    X(Color, controlHighliteOutlineColor, deviceWhite(68 / 255.0)) \
    X(Color, controlHighliteCodeColor, rgb(0.87, 0.27, 0.76)) \
    X(Color, controlBorder, rgb(0.15, 0.15, 0.15, 0.75)) \
    X(Color, controlBorderNoOpacity, rgb(52 / 255.0, 52 / 255.0, 52 / 255.0)) \
    X(Color, controlFocusRingColor, srgb(121 / 255.0, 171 / 255.0, 1)) \
    X(Color, arcControlStrokeColor, rgb(0.833, 0.833, 0.833, 0.477)) \
    X(Color, symbolColor, rgb(0, 0, 0, 0.7)) \
    X(Color, symbolWhiteColor, deviceWhite(1, 0.8)) \
    X(Color, popUpTextColor, rgb(0, 0, 0, 0.8)) \
    X(Color, menuThumbnailFrameColor, deviceWhite(0.35)) \
    X(Color, textFieldBkgColor, rgb(0.62, 0.63, 0.63, 0.46)) \
    X(Color, textFieldEditedBackgroundColor, highlighted(textFieldBkgColor(), 0.2)) \
    X(Color, textFieldInnerShadowColor, rgb(0.1, 0.1, 0.1, 0.5)) \
    X(Color, innerShadowColorLight, rgb(1, 1, 1)) \
    X(Color, controlTextShadowColor, rgb(0.26, 0.27, 0.31)) \
    /* Control shadows */ \
    X(Shadow, controlLightShadow, shadow(white(2 / 3.0), 0, -1, 3)) \
    X(Shadow, noShadow, shadow(white(0, 0), 0, 0, 0)) \
    X(Shadow, controlShadow, shadow(white(0), 0, -1, 3)) \
    X(Shadow, colorStepShadow, shadow(deviceWhite(0, 0.3), 0, -1, 3)) \
    X(Shadow, textFieldShadow, shadow(withAlpha(white(0), 0.8), 0, -1, 2)) \
    X(Shadow, controlShadowSmall, shadow(deviceWhite(0, 0.5), 0, -1, 1)) \
    X(Shadow, controlShadowSmallLight, shadow(deviceWhite(0.7), 0, -1, 1)) \
    X(Shadow, controlTextShadow, shadow(controlTextShadowColor(), 0, -1, 1)) \
    X(Shadow, controlButtonShadow, shadow(controlTextShadowColor(), 0, -1, 1)) \
    X(Shadow, highlightInnerShadow, shadow(innerShadowColorLight(), 0, -1, 2)) \
    X(Shadow, headerHighlightInnerShadow, shadow(innerShadowColorLight(), 0, -1, 0)) \
    X(Shadow, textFieldInnerShadow, shadow(textFieldInnerShadowColor(), 0, -1, 3)) \
    X(Shadow, buttonInnerShadow, shadow(textFieldInnerShadowColor(), 0, 0, 4)) \
    X(Shadow, segmentButtonInnerShadow, shadow(white(0), 0, 0, 1)) \
    X(Shadow, symbolShadow, shadow(deviceWhite(0.9), 0, -1, 0)) \
    /* Inspector background, buttons, headers and separators */ \
    X(Color, controlBaseColor, rgb(0.31, 0.31, 0.37)) \
    X(Color, controlViewBkgUpColor, highlighted(controlBaseColor(), 0.1)) \
    X(Color, controlViewBkgDownColor, shadowed(controlBaseColor(), 0.3)) \
    X(Gradient, inspectorViewBkgGradient, linear(controlViewBkgDownColor(), controlViewBkgUpColor())) \
    X(Color, inspectorControlBaseColor, rgb(0.73, 0.73, 0.75)) \
    X(Color, buttonTopColor, highlighted(inspectorControlBaseColor(), 0.2)) \
    X(Color, buttonBottomColor, shadowed(inspectorControlBaseColor(), 0.2)) \
    X(Gradient, buttonGradient, linear(buttonTopColor(), buttonBottomColor())) \
    X(Color, buttonTopColorHighlited, shadowed(buttonTopColor(), 0.65)) \
    X(Color, buttonBottomColorHighlited, shadowed(buttonBottomColor(), 0.7)) \
    X(Gradient, buttonGradientHighlighted, linear(buttonTopColorHighlited(), buttonBottomColorHighlited())) \
    X(Color, headerButtonTop, rgb(0.85, 0.85, 0.85)) \
    X(Color, headerButtonBottom, rgb(0.63, 0.63, 0.63)) \
    X(Gradient, headerGradient, linear(headerButtonTop(), headerButtonBottom())) \
    X(Color, headerText, rgb(0.28, 0.28, 0.28)) \
    X(Color, headerLabelBaseColor, rgb(1, 1, 1)) \
    X(Color, headerLabelBaseColorTop, highlighted(headerLabelBaseColor(), 0.5)) \
    X(Color, headerLabelBaseColorBottom, shadowed(headerLabelBaseColor(), 0.8)) \
    X(Gradient, headerLabelGradient, linear(headerLabelBaseColorTop(), headerLabelBaseColorBottom())) \
    X(Color, headerColorDarker, rgb(0.17, 0.17, 0.17)) \
    X(Color, headerOutlineShadowColor, rgb(0.89, 0.89, 0.89)) \
    X(Shadow, headerOutlineShadow, shadow(headerOutlineShadowColor(), 0, -1, 1)) \
    X(Color, sectionGradientColor, rgb(0, 0, 0, 0.21)) \
    X(Gradient, sectionGradient, linear(sectionGradientColor(), white(0, 0))) \
    X(Color, separatorColor, rgb(1, 1, 1, 0.15)) \
    X(Color, verticalSeparator, rgb(0, 0, 0, 0.3)) \
    X(Shadow, verticalSeparatorShadow, shadow(white(1), 0, -1, 0)) \
    /* Pop-up buttons */ \
    X(Gradient, popHighWhiteGradient, linear(deviceWhite(1), deviceWhite(242 / 255.0))) \
    X(Gradient, popHighHighliteWhiteGradient, linear(deviceWhite(245 / 255.0), deviceWhite(232 / 255.0))) \
    X(Gradient, popWhiteGradient, stops({deviceWhite(1), deviceWhite(245 / 255.0), deviceWhite(236 / 255.0), deviceWhite(239 / 255.0)}, {0, 0.5, 0.5, 1})) \
    X(Gradient, popHighliteWhiteGradient, stops({deviceWhite(235 / 255.0), deviceWhite(225 / 255.0), deviceWhite(216 / 255.0), deviceWhite(219 / 255.0)}, {0, 0.5, 0.5, 1})) \
    /* Sliders */ \
    X(Color, sliderTrackColor, highlighted(controlBaseColor(), 0.5)) \
    X(Color, sliderAmountColor2, highlighted(controlBaseColor(), 178 / 255.0)) \
    X(Color, sliderAmountColor1, shadowed(sliderAmountColor2(), 0.3)) \
    X(SameColor, disabledSliderAmountColor1, sliderAmountColor1) \
    X(SameColor, disabledSliderAmountColor2, sliderAmountColor2) \
    X(Gradient, sliderTrackGradient, linear(highlighted(sliderTrackColor(), 0.3), shadowed(sliderTrackColor(), 0.9))) \
    X(Gradient, sliderAmountGradient, linear(sliderAmountColor1(), sliderAmountColor2())) \
    X(Gradient, disabledSliderAmountGradient, linear(disabledSliderAmountColor1(), disabledSliderAmountColor2())) \
    X(Shadow, sliderTrackShadow, shadow(shadowed(sliderTrackColor(), 0.2), 0, 1, 2)) \
    X(Shadow, sliderKnobShadow, shadow(controlTextShadowColor(), 0, -1, 0)) \
    /* Tables, outline views and scrollers */ \
    X(Color, underlayColor, rgb(0.39, 0.42, 0.47)) \
    X(SameColor, tableViewRowA, underlayColor) \
    X(Color, tableViewRowB, shadowed(tableViewRowA(), 0.06)) \
    X(Color, tableViewRowSpecial, highlighted(tableViewRowA(), 0.1)) \
    X(Gradient, tableViewRowSpecialGradient, linear(highlighted(tableViewRowA(), 0.1), highlighted(tableViewRowA(), 0.2))) \
    X(Color, tableViewTextColor, white(1)) \
    X(Color, tableViewSelectionColor1, highlighted(focusColor(), 0.1)) \
    X(Gradient, tableViewSelectionGradient, linear(tableViewSelectionColor1(), shadowed(focusColor(), 0.1))) \
    X(Color, rowHighlightColor, rgb(0.31, 0.57, 0.84)) \
    X(Color, disclosureColor1, rgb(0.87, 0.87, 0.87)) \
    X(Color, disclosureColor2, rgb(0.84, 0.84, 0.84)) \
    X(Gradient, outlineIconGradient, linear(disclosureColor1(), disclosureColor2())) \
    X(Color, scrollbarBackgroundColor, rgb(0.24, 0.24, 0.29)) \
    X(Color, scrollbarGradientColor1, rgb(0.5, 0.49, 0.53)) \
    X(Color, scrollbarGradientColor2, rgb(0.32, 0.32, 0.34)) \
    /* Dark controls and toolbar icons */ \
    X(SameColor, darkControlBaseColor, underlayColor) \
    X(Color, darkSymbolColor, white(1)) \
    X(Color, darkButtonTopColor, highlighted(darkControlBaseColor(), 0.2)) \
    X(Color, darkButtonBottomColor, shadowed(darkControlBaseColor(), 0.2)) \
    X(Gradient, darkButtonGradient, linear(darkButtonTopColor(), darkButtonBottomColor())) \
    X(Color, darkButtonFrameColor, rgb(0.25, 0.25, 0.25)) \
    X(Shadow, darkControlShadow, shadow(white(1), 0, -1, 0)) \
    X(Shadow, iconInnerShadow, shadow(white(1), 0, -1, 1)) \
    X(Gradient, toolbarIconGradient, linear(rgb(0.95, 0.95, 0.95), rgb(0.74, 0.74, 0.74))) \
    /* Springs editor */ \
    X(Color, springColor, rgb(1, 1, 1)) \
    X(Color, springHighliteColor, deviceWhite(0.1)) \
    X(Shadow, springShadow, shadow(deviceWhite(0.1), 0, 0, 2)) \
    X(Color, sSFrameColor, deviceWhite(0.4)) \
    X(Gradient, sSFrameGradient, linear(tableViewRowA(), shadowed(tableViewRowA(), 0.2))) \
    /* Canvas overlay and handles */ \
    X(Color, selectedGraphicOutlineColor, srgb(14 / 255.0, 174 / 255.0, 240 / 255.0)) \
    X(Color, graphicOutlineColor, white(2 / 3.0)) \
    X(Length, controlPointRadius, 3) \
    X(Color, controlPointFillColor, white(1)) \
    X(Color, controlPointStrokeColor, white(0.5)) \
    X(Color, selectedControlPointStrokeColor, srgb(14 / 255.0, 174 / 255.0, 240 / 255.0)) \
    X(Color, hoveredControlPointStrokeColor, rgb(1, 0.5, 0)) \
    X(Color, ghostControlPointStrokeColor, rgb(1, 0, 1)) \
    X(Color, guideColor, rgb(0, 0, 1)) \
    X(Color, originFillColor, white(1)) \
    X(Color, originStrokeColor, srgb(14 / 255.0, 174 / 255.0, 240 / 255.0)) \
    X(Color, rotationStrokeColor, srgb(35 / 255.0, 205 / 255.0, 45 / 255.0)) \
    X(Color, selectionRectangleFillColor, withAlpha(rgb(0, 0, 1), 0.2)) \
    X(Color, selectionRectangleStrokeColor, withAlpha(rgb(0, 0, 1), 0.8)) \
    /* Cursors */ \
    X(Color, blueCursorColor, rgb(0.13, 0.25, 0.49)) \
    X(Shadow, cursorButtonShadow, shadow(controlTextShadowColor(), 0, -1, 2)) \
    X(Color, penCursorColor, rgb(0.104, 0.104, 0.104)) \
    X(Color, penCursorHandleGradientMid, rgb(0.333, 0.333, 0.333)) \
    X(Gradient, penCursorHandleGradient, stops({penCursorColor(), penCursorHandleGradientMid(), penCursorColor()}, {0, 0.5, 1})) \
    X(Color, penCursorTipGradientTop, rgb(0.849, 0.834, 0.834)) \
    /* The fourth stop sits at 0.4, before the white one: kept as the pen cursor has always been drawn. */ \
    X(Gradient, penCursorPinGradient, stops({penCursorTipGradientTop(), rgb(0.925, 0.917, 0.917), white(1), rgb(0.925, 0.917, 0.917), penCursorTipGradientTop()}, {0, 0.4, 0.5, 0.4, 1})) \
    /* Library thumbnails and catalog tiles */ \
    X(Color, thumbnailFrame, rgb(0, 0, 0, 0.525)) \
    X(Color, dropBaseColor, rgb(0.5, 0.5, 0.5)) \
    X(Shadow, dropInnerShadow, shadow(withAlpha(highlighted(dropBaseColor(), 0.3), 0.65), 0.1, -2.1, 4.7)) \
    X(Shadow, symbolEdgeShadow, shadow(white(1), 0.1, -1.1, 0)) \
    X(Color, symbolHighlightColor, rgb(0.26, 0.52, 0.92)) \
    /* Gradient editor */ \
    X(Color, colorGradientButton, rgb(0.814, 0.814, 0.814)) \
    X(Gradient, colorButtonGradient, linear(white(1), white(0.5))) \
    X(Gradient, colorButtonLightGradient, linear(deviceWhite(0.8), deviceWhite(0.6))) \
    X(Size, colorButtonSize, 20, 20) \
    X(Size, linearityButtonSize, 14, 14) \
    X(Color, tickersColor, deviceWhite(180 / 255.0)) \
    X(Color, gradientFrameColor, deviceWhite(141 / 255.0)) \
    /* Chip picture of the icon factory */ \
    X(Color, chipShadowBackgroundColor, rgb(0.4, 0.4, 0.4)) \
    X(Color, chipInnerColor, rgb(0.85, 0.85, 0.85)) \
    X(Color, chipInnerColor2, rgb(230 / 255.0, 230 / 255.0, 230 / 255.0)) \
    X(Gradient, chipVerticalInnerGradient, stops({chipInnerColor(), chipInnerColor2(), white(1)}, {0, 0.38, 1})) \
    X(Shadow, chipShadow, shadow(chipShadowBackgroundColor(), 0, 0, 4)) \
    X(Shadow, chipFrameShadow, shadow(chipShadowBackgroundColor(), 0, 0, 2)) \
    /* Shadow editor */ \
    X(Color, crossColor, deviceWhite(0.5, 0.1)) \
    X(Gradient, crossGradient, stops({crossColor(), white(0, 0)}, {0, 1})) \
    X(Gradient, crossGradientDarker, stops({shadowed(crossColor(), 0.1), white(0, 0)}, {0, 1})) \
    X(Gradient, crossGradientMoreDarker, stops({shadowed(crossColor(), 0.4), white(0, 0)}, {0, 1})) \
    X(Color, shadowRingColor, rgb(0.496, 0.107, 0.341)) \
    /* Colour picker and number field */ \
    X(Color, pickerRingColor, srgb(0.4, 0.4, 0.4)) \
    X(Shadow, pickerRingShadow, shadow(pickerRingColor(), 0, 0, 2)) \
    X(Color, numberViewBackgroundColor, selectedTextColor()) \
    X(Color, numberViewStrokeColor, rgb(0.638, 0.638, 0.638)) \
    X(Color, numberViewShadowColor, rgb(0.716, 0.716, 0.716)) \
    X(Shadow, numberViewInnerShadow, shadow(numberViewShadowColor(), 0, -1, 3)) \
    /* Export-format badges */ \
    X(Color, srcTColor, rgb(0.89, 0.89, 0.89)) \
    X(Color, srcBColor, rgb(0.547, 0.547, 0.547)) \
    X(Color, srcStrokeColor, rgb(0.368, 0.368, 0.368)) \
    X(Gradient, srcGradient, linear(srcTColor(), srcBColor())) \
    X(Color, svgTColor, rgb(1, 0.624, 0)) \
    X(Color, svgBColor, highlighted(svgTColor(), 0.3)) \
    X(Color, svgStrokeColor, withBrightness(svgTColor(), 0.7)) \
    X(Gradient, svgGradient, linear(svgTColor(), svgBColor())) \
    X(Color, pngTColor, rgb(0.292, 0.48, 0.682)) \
    X(Color, pngBColor, highlighted(pngTColor(), 0.3)) \
    X(Color, pngStrokeColor, withBrightness(pngBColor(), 0.6)) \
    X(Gradient, pngGradient, linear(pngTColor(), pngBColor())) \
    X(Color, pdfTColor, rgb(0.954, 0.172, 0.172)) \
    X(Color, pdfBColor, highlighted(pdfTColor(), 0.3)) \
    X(Color, pdfStrokeColor, withBrightness(pdfTColor(), 0.7)) \
    X(Gradient, pdfGradient, linear(pdfTColor(), pdfBColor())) \
    X(Color, tiffTColor, rgb(0.392, 0.65, 0.006)) \
    X(Color, tiffBColor, highlighted(tiffTColor(), 0.3)) \
    X(Color, tiffStrokeColor, withBrightness(tiffTColor(), 0.6)) \
    X(Gradient, tiffGradient, linear(tiffTColor(), tiffBColor())) \
    X(Color, pageTColor, rgb(0.62, 0.62, 0.62)) \
    X(Color, pageBColor, rgb(1, 1, 1)) \
    X(Gradient, pageGradient, linear(pageTColor(), pageBColor())) \
    X(Color, textIconColor, rgb(0, 0, 0, 0.7)) \
    X(Color, iconShadowColor, rgb(0, 0, 0, 0.5)) \
    X(Shadow, iconShadow, shadow(iconShadowColor(), 0, 0, 2)) \
    X(Color, innerShadowColor, rgb(1, 1, 1, 0.429)) \
    X(Shadow, iconTextShadow, shadow(innerShadowColor(), 0, -1, 1)) \
    /* Segmented line-cap and line-join icons: the six pictures, then what they are painted with */ \
    X(Image, joinMiter, drawJoinMiter) \
    X(Image, joinBevel, drawJoinBevel) \
    X(Image, joinRound, drawJoinRound) \
    X(Image, capButt, drawCapButt) \
    X(Image, capRound, drawCapRound) \
    X(Image, capSquare, drawCapSquare) \
    X(Color, strokeOnColor, rgb(0.17, 0.17, 0.17)) \
    X(Color, strokeOffColor, highlighted(strokeOnColor(), 0.5)) \
    X(Color, pointOnColor, highlighted(strokeOnColor(), 0.1)) \
    X(Color, pointOffColor, highlighted(strokeOffColor(), 0.8)) \
    X(Color, offUp, rgb(0.3, 0.3, 0.3)) \
    X(Color, offDown, shadowed(offUp(), 0.4)) \
    X(Color, onUp, rgb(0.75, 0.75, 0.75)) \
    X(Color, onDown, shadowed(onUp(), 0.3)) \
    X(Gradient, segmentIconOffGradient, stops({offUp(), offDown()}, {0, 0.99})) \
    X(Gradient, segmentIconOnGradient, linear(onUp(), onDown())) \
    X(Color, segmentedShadowColorBasic, rgb(0, 0, 0, 0.2)) \
    X(Shadow, segmentedIconShadow, shadow(segmentedShadowColorBasic(), 0, -1, 0)) \
    X(Color, segmentedIconShadowInnerOffColor, rgb(0.25, 0.25, 0.25)) \
    X(Shadow, segmentedIconShadowInnerOff, shadow(segmentedIconShadowInnerOffColor(), 0, -1, 1)) \
    X(Color, segmentedIconShadowInnerOnColor, rgb(0.85, 0.85, 0.85)) \
    X(Shadow, segmentedIconShadowInnerOn, shadow(segmentedIconShadowInnerOnColor(), 0, -1, 1))
// clang-format on
