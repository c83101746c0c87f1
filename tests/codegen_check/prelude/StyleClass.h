// What a style class declares that drawing methods generated for it use:
// the class, its resizing behaviour with the Apply function, and the
// shadow and colour-blending categories. Declared for the two style-class
// names the fixtures are generated under; the platform prelude defines the
// geometry and colour types first.

#define DL_CHECK_STYLE_CLASS(Id)                                                                               \
    @interface Id : NSObject                                                                                   \
    @end                                                                                                       \
    typedef enum : NSInteger {                                                                                 \
        Id##ResizingBehaviorAspectFit,                                                                         \
        Id##ResizingBehaviorAspectFill,                                                                        \
        Id##ResizingBehaviorStretch,                                                                           \
        Id##ResizingBehaviorCenter,                                                                            \
    } Id##ResizingBehavior;                                                                                    \
    extern DL_CHECK_RECT Id##ResizingBehaviorApply(Id##ResizingBehavior behavior, DL_CHECK_RECT rect,          \
                                                   DL_CHECK_RECT target);                                      \
    @interface NSShadow (Id##Additions)                                                                        \
    +(instancetype)shadowWithColor : (DL_CHECK_COLOR*)color offset : (DL_CHECK_SIZE)offset blurRadius          \
        : (CGFloat)blurRadius;                                                                                 \
    -(void)set;                                                                                                \
    @end                                                                                                       \
    @interface DL_CHECK_COLOR (Id##Additions)                                                                  \
    -(DL_CHECK_COLOR*)blendedColorWithFraction : (CGFloat)fraction ofColor : (DL_CHECK_COLOR*)color;           \
    @end

// A generated style class's own header takes their place when the whole
// class is checked.
#ifndef DL_CHECK_WITHOUT_STYLE_CLASS
DL_CHECK_STYLE_CLASS(Looksmith)
DL_CHECK_STYLE_CLASS(myStyle)
#endif
