// Stand-ins for the members of the C# bindings of iOS that generated drawing
// code uses, written from the public API reference: the declarations only,
// with the documented types, conversions and overloads, so the compiler
// checks names, argument types and the float/double rules of nfloat. Bodies
// do nothing but answer objects where the bindings answer objects, so that
// generated code can run; the graphics context records its saved states and
// transparency layers (Recorder), which the run check reads.

namespace System
{
    // The native-width floating point number. Converts implicitly from int
    // and float only, explicitly from double and decimal; converts
    // implicitly to double.
    public struct nfloat : IComparable, IComparable<nfloat>, IEquatable<nfloat>
    {
        readonly double v;
        public nfloat(float value) { v = value; }
        public nfloat(double value) { v = value; }
        public static readonly nfloat MaxValue = new nfloat(double.MaxValue);
        public static readonly nfloat MinValue = new nfloat(double.MinValue);
        public static readonly nfloat Epsilon = new nfloat(double.Epsilon);
        public static readonly nfloat NaN = new nfloat(double.NaN);

        public static implicit operator nfloat(int value) { return new nfloat(value); }
        public static implicit operator nfloat(float value) { return new nfloat(value); }
        public static explicit operator nfloat(double value) { return new nfloat(value); }
        public static explicit operator nfloat(decimal value) { return new nfloat((double)value); }
        public static implicit operator double(nfloat value) { return value.v; }
        public static explicit operator float(nfloat value) { return (float)value.v; }
        public static explicit operator int(nfloat value) { return (int)value.v; }
        public static explicit operator long(nfloat value) { return (long)value.v; }

        public static nfloat operator +(nfloat v1) { return v1; }
        public static nfloat operator -(nfloat v1) { return new nfloat(-v1.v); }
        public static nfloat operator ++(nfloat v1) { return new nfloat(v1.v + 1); }
        public static nfloat operator --(nfloat v1) { return new nfloat(v1.v - 1); }
        public static nfloat operator +(nfloat v1, nfloat v2) { return new nfloat(v1.v + v2.v); }
        public static nfloat operator -(nfloat v1, nfloat v2) { return new nfloat(v1.v - v2.v); }
        public static nfloat operator *(nfloat v1, nfloat v2) { return new nfloat(v1.v * v2.v); }
        public static nfloat operator /(nfloat v1, nfloat v2) { return new nfloat(v1.v / v2.v); }
        public static nfloat operator %(nfloat v1, nfloat v2) { return new nfloat(v1.v % v2.v); }
        public static bool operator ==(nfloat l, nfloat r) { return l.v == r.v; }
        public static bool operator !=(nfloat l, nfloat r) { return l.v != r.v; }
        public static bool operator <(nfloat l, nfloat r) { return l.v < r.v; }
        public static bool operator >(nfloat l, nfloat r) { return l.v > r.v; }
        public static bool operator <=(nfloat l, nfloat r) { return l.v <= r.v; }
        public static bool operator >=(nfloat l, nfloat r) { return l.v >= r.v; }

        public int CompareTo(object value) { return 0; }
        public int CompareTo(nfloat value) { return v.CompareTo(value.v); }
        public bool Equals(nfloat obj) { return v == obj.v; }
        public override bool Equals(object obj) { return obj is nfloat && Equals((nfloat)obj); }
        public override int GetHashCode() { return v.GetHashCode(); }
        public override string ToString() { return v.ToString(); }
        public string ToString(string format) { return v.ToString(format); }
        public static bool IsNaN(nfloat f) { return double.IsNaN(f.v); }
    }

    // Math of nfloat, computed over System.Math as the bindings compute it
    // (Round without a mode rounds a half to even).
    public static class NMath
    {
        public static readonly nfloat E = new nfloat(Math.E);
        public static readonly nfloat PI = new nfloat(Math.PI);
        public static nfloat Abs(nfloat value) { return new nfloat(Math.Abs((double)value)); }
        public static nfloat Acos(nfloat d) { return new nfloat(Math.Acos(d)); }
        public static nfloat Asin(nfloat d) { return new nfloat(Math.Asin(d)); }
        public static nfloat Atan(nfloat d) { return new nfloat(Math.Atan(d)); }
        public static nfloat Atan2(nfloat y, nfloat x) { return new nfloat(Math.Atan2(y, x)); }
        public static nfloat Ceiling(nfloat a) { return new nfloat(Math.Ceiling((double)a)); }
        public static nfloat Cos(nfloat d) { return new nfloat(Math.Cos(d)); }
        public static nfloat Exp(nfloat d) { return new nfloat(Math.Exp(d)); }
        public static nfloat Floor(nfloat d) { return new nfloat(Math.Floor((double)d)); }
        public static nfloat Log(nfloat d) { return new nfloat(Math.Log(d)); }
        public static nfloat Log(nfloat a, nfloat newBase) { return new nfloat(Math.Log(a, newBase)); }
        public static nfloat Log10(nfloat d) { return new nfloat(Math.Log10(d)); }
        public static nfloat Max(nfloat val1, nfloat val2) { return new nfloat(Math.Max((double)val1, (double)val2)); }
        public static nfloat Min(nfloat val1, nfloat val2) { return new nfloat(Math.Min((double)val1, (double)val2)); }
        public static nfloat Pow(nfloat x, nfloat y) { return new nfloat(Math.Pow(x, y)); }
        public static nfloat Round(nfloat a) { return new nfloat(Math.Round((double)a)); }
        public static nfloat Round(nfloat value, MidpointRounding mode) { return new nfloat(Math.Round((double)value, mode)); }
        public static nfloat Sin(nfloat a) { return new nfloat(Math.Sin(a)); }
        public static nfloat Sqrt(nfloat d) { return new nfloat(Math.Sqrt(d)); }
        public static nfloat Tan(nfloat a) { return new nfloat(Math.Tan(a)); }
    }
}

namespace Foundation
{
    using System;
    using CoreGraphics;

    public class NSObject : IDisposable
    {
        public void Dispose() { }
        public virtual void PerformSelector(ObjCRuntime.Selector selector, NSObject withObject, double afterDelay)
        {
            if (selector == null)
                throw new ArgumentNullException("selector");
        }
    }

    // Makes a class known to the Objective-C runtime under a name.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class RegisterAttribute : Attribute
    {
        public RegisterAttribute() { }
        public RegisterAttribute(string name) { Name = name; }
        public string Name { get; set; }
    }

    // A property that interface files connect.
    [AttributeUsage(AttributeTargets.Property | AttributeTargets.Field)]
    public sealed class OutletAttribute : Attribute
    {
        public OutletAttribute() { }
        public OutletAttribute(string name) { }
    }
}

namespace ObjCRuntime
{
    using System;

    public class Selector
    {
        public Selector(string name)
        {
            if (name == null)
                throw new ArgumentNullException("name");
            Name = name;
        }
        public string Name { get; private set; }
    }
}

namespace Foundation
{
    using System;
    using CoreGraphics;

    public class NSString : NSObject
    {
        public NSString(string str) { }
        public nint Length { get { return 0; } }
        public CGSize DrawString(CGRect rect, UIKit.UIStringAttributes attributes) { return new CGSize(); }
        public CGSize DrawString(CGPoint point, UIKit.UIStringAttributes attributes) { return new CGSize(); }
        public CGSize StringSize(UIKit.UIStringAttributes attributes) { return new CGSize(); }
        public CGRect GetBoundingRect(CGSize size, NSStringDrawingOptions options, UIKit.UIStringAttributes attributes, NSStringDrawingContext context) { return new CGRect(); }
        public static implicit operator NSString(string str) { return new NSString(str); }
    }
}

namespace System
{
    // The native-width integer, as far as code above names it.
    public struct nint
    {
        readonly long v;
        public nint(long value) { v = value; }
        public static implicit operator nint(int value) { return new nint(value); }
        public static implicit operator long(nint value) { return value.v; }
        public static implicit operator nfloat(nint value) { return new nfloat((double)value.v); }
    }
}

namespace CoreGraphics
{
    using System;
    using Foundation;

    public struct CGPoint
    {
        public static readonly CGPoint Empty;
        public CGPoint(nfloat x, nfloat y) { X = x; Y = y; }
        public CGPoint(double x, double y) { X = (nfloat)x; Y = (nfloat)y; }
        public CGPoint(float x, float y) { X = x; Y = y; }
        public nfloat X { get; set; }
        public nfloat Y { get; set; }
        public bool IsEmpty { get { return false; } }
        public static bool operator ==(CGPoint l, CGPoint r) { return l.X == r.X && l.Y == r.Y; }
        public static bool operator !=(CGPoint l, CGPoint r) { return !(l == r); }
        public static CGPoint operator +(CGPoint l, CGSize r) { return l; }
        public static CGPoint operator -(CGPoint l, CGSize r) { return l; }
        public override bool Equals(object obj) { return obj is CGPoint && this == (CGPoint)obj; }
        public override int GetHashCode() { return 0; }
    }

    public struct CGSize
    {
        public static readonly CGSize Empty;
        public CGSize(nfloat width, nfloat height) { Width = width; Height = height; }
        public CGSize(double width, double height) { Width = (nfloat)width; Height = (nfloat)height; }
        public CGSize(float width, float height) { Width = width; Height = height; }
        public nfloat Width { get; set; }
        public nfloat Height { get; set; }
        public bool IsEmpty { get { return false; } }
        public static bool operator ==(CGSize l, CGSize r) { return l.Width == r.Width && l.Height == r.Height; }
        public static bool operator !=(CGSize l, CGSize r) { return !(l == r); }
        public override bool Equals(object obj) { return obj is CGSize && this == (CGSize)obj; }
        public override int GetHashCode() { return 0; }
    }

    public struct CGRect
    {
        public static readonly CGRect Empty;
        public static readonly CGRect Infinite;
        public static readonly CGRect Null;
        public CGRect(nfloat x, nfloat y, nfloat width, nfloat height) { Location = new CGPoint(x, y); Size = new CGSize(width, height); }
        public CGRect(double x, double y, double width, double height) : this((nfloat)x, (nfloat)y, (nfloat)width, (nfloat)height) { }
        public CGRect(float x, float y, float width, float height) : this((nfloat)x, (nfloat)y, (nfloat)width, (nfloat)height) { }
        public CGRect(CGPoint location, CGSize size) { Location = location; Size = size; }
        public CGPoint Location { get; set; }
        public CGSize Size { get; set; }
        public nfloat X { get { return Location.X; } set { Location = new CGPoint(value, Location.Y); } }
        public nfloat Y { get { return Location.Y; } set { Location = new CGPoint(Location.X, value); } }
        public nfloat Width { get { return Size.Width; } set { Size = new CGSize(value, Size.Height); } }
        public nfloat Height { get { return Size.Height; } set { Size = new CGSize(Size.Width, value); } }
        // The rectangle with its width and height made positive, the origin
        // moved so that it covers the same area.
        public CGRect Standardize()
        {
            var r = this;
            if (r.Width < 0) { r.X = r.X + r.Width; r.Width = -r.Width; }
            if (r.Height < 0) { r.Y = r.Y + r.Height; r.Height = -r.Height; }
            return r;
        }
        public nfloat Left { get { return X; } }
        public nfloat Top { get { return Y; } }
        public nfloat Right { get { return X; } }
        public nfloat Bottom { get { return Y; } }
        public bool IsEmpty { get { return false; } }
        public static CGRect Inflate(CGRect rect, nfloat x, nfloat y) { return rect; }
        public void Inflate(nfloat x, nfloat y) { }
        public void Inflate(CGSize size) { }
        public static CGRect Intersect(CGRect a, CGRect b) { return a; }
        public static CGRect Union(CGRect a, CGRect b) { return a; }
        public static CGRect FromLTRB(nfloat left, nfloat top, nfloat right, nfloat bottom) { return new CGRect(); }
        public bool Contains(CGPoint point) { return false; }
        public void Offset(nfloat x, nfloat y) { }
        public static bool operator ==(CGRect l, CGRect r) { return l.Location == r.Location && l.Size == r.Size; }
        public static bool operator !=(CGRect l, CGRect r) { return !(l == r); }
        public override bool Equals(object obj) { return obj is CGRect && this == (CGRect)obj; }
        public override int GetHashCode() { return 0; }
    }

    // The C geometry functions as extension methods of CGRect.
    public static class CGRectExtensions
    {
        public static nfloat GetMinX(this CGRect self) { return self.X; }
        public static nfloat GetMinY(this CGRect self) { return self.Y; }
        public static nfloat GetMidX(this CGRect self) { return self.X; }
        public static nfloat GetMidY(this CGRect self) { return self.Y; }
        public static nfloat GetMaxX(this CGRect self) { return self.X; }
        public static nfloat GetMaxY(this CGRect self) { return self.Y; }
        public static CGRect Inset(this CGRect self, nfloat dx, nfloat dy) { return self; }
    }

    public struct CGAffineTransform
    {
        public nfloat xx, yx, xy, yy, x0, y0;
        public static CGAffineTransform MakeIdentity() { return new CGAffineTransform(); }
        public static CGAffineTransform MakeRotation(nfloat angle) { return new CGAffineTransform(); }
        public static CGAffineTransform MakeScale(nfloat sx, nfloat sy) { return new CGAffineTransform(); }
        public static CGAffineTransform MakeTranslation(nfloat tx, nfloat ty) { return new CGAffineTransform(); }
        public CGAffineTransform Invert() { return this; }
        public static CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) { return t; }
        public CGPoint TransformPoint(CGPoint point) { return point; }
        // Each appends its step: the step acts after the transform's own.
        public void Scale(nfloat sx, nfloat sy) { }
        public void Rotate(nfloat angle) { }
        public void Translate(nfloat tx, nfloat ty) { }
    }

    public enum CGBlendMode
    {
        Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight,
        Difference, Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy, SourceIn, SourceOut,
        SourceAtop, DestinationOver, DestinationIn, DestinationOut, DestinationAtop, XOR, PlusDarker, PlusLighter
    }

    public enum CGLineCap { Butt, Round, Square }
    public enum CGLineJoin { Miter, Round, Bevel }

    [Flags]
    public enum CGGradientDrawingOptions { None = 0, DrawsBeforeStartLocation = 1, DrawsAfterEndLocation = 2 }

    public class CGColorSpace : NSObject
    {
        public static CGColorSpace CreateDeviceRGB() { return new CGColorSpace(); }
        public static CGColorSpace CreateDeviceGray() { return new CGColorSpace(); }
    }

    public class CGColor : NSObject
    {
        public CGColor(nfloat red, nfloat green, nfloat blue, nfloat alpha) { }
        public CGColor(nfloat gray, nfloat alpha) { }
        public CGColor(CGColor source, nfloat alpha) { }
        public CGColor(CGColorSpace colorspace, nfloat[] components) { }
        public nfloat Alpha { get { return 0; } }
        public nint NumberOfComponents { get { return 0; } }
        public nfloat[] Components { get { return new nfloat[4]; } }
        public CGColorSpace ColorSpace { get { return new CGColorSpace(); } }
    }

    public class CGGradient : NSObject
    {
        public CGGradient(CGColorSpace colorspace, CGColor[] colors) { }
        public CGGradient(CGColorSpace colorspace, CGColor[] colors, nfloat[] locations) { }
        public CGGradient(CGColorSpace colorspace, nfloat[] components, nfloat[] locations) { }
    }

    public class CGImage : NSObject
    {
        public nint Width { get { return 0; } }
        public nint Height { get { return 0; } }
    }

    public class CGPath : NSObject
    {
        public CGRect BoundingBox { get { return new CGRect(); } }
        public CGRect PathBoundingBox { get { return new CGRect(); } }
    }

    public class CGContext : NSObject
    {
        // The one context UIGraphics answers, and what it has seen: the
        // open saves ('S') and layers ('L') in order, and the first fault.
        public static readonly CGContext Current = new CGContext();
        public readonly System.Text.StringBuilder Open = new System.Text.StringBuilder();
        public string Fault;
        public void Reset() { Open.Length = 0; Fault = null; }
        void Push(char kind) { Open.Append(kind); }
        void Pop(char kind, string what)
        {
            if (Open.Length > 0 && Open[Open.Length - 1] == kind)
                Open.Length -= 1;
            else if (Fault == null)
                Fault = what + " with " + (Open.Length == 0 ? "nothing open" : "'" + Open + "' open");
        }
        public void SaveState() { Push('S'); }
        public void RestoreState() { Pop('S', "a restore"); }
        public void ScaleCTM(nfloat sx, nfloat sy) { }
        public void TranslateCTM(nfloat tx, nfloat ty) { }
        public void RotateCTM(nfloat angle) { }
        public void ConcatCTM(CGAffineTransform transform) { }
        public CGAffineTransform GetCTM() { return new CGAffineTransform(); }
        public CGPoint ConvertPointToUserSpace(CGPoint point) { return point; }
        public CGPoint ConvertPointToDeviceSpace(CGPoint point) { return point; }
        public void SetAlpha(nfloat alpha) { }
        public void SetBlendMode(CGBlendMode mode) { }
        public void SetShadow(CGSize offset, nfloat blur) { }
        public void SetShadow(CGSize offset, nfloat blur, CGColor color) { }
        public void SetFillColor(CGColor color) { }
        public void SetStrokeColor(CGColor color) { }
        public void SetLineWidth(nfloat w) { }
        public void ClipToRect(CGRect rect) { }
        public void SetLineDash(nfloat phase, nfloat[] lengths) { }
        public void SetPatternPhase(CGSize phase) { }
        public void Clip() { }
        public void BeginTransparencyLayer() { Push('L'); }
        public void BeginTransparencyLayer(NSDictionary auxiliaryInfo) { Push('L'); }
        public void EndTransparencyLayer() { Pop('L', "a layer's end"); }
        public void DrawImage(CGRect rect, CGImage image) { }
        public void DrawTiledImage(CGRect rect, CGImage image) { }
        public void DrawLinearGradient(CGGradient gradient, CGPoint startPoint, CGPoint endPoint, CGGradientDrawingOptions options) { }
        public void DrawRadialGradient(CGGradient gradient, CGPoint startCenter, nfloat startRadius, CGPoint endCenter, nfloat endRadius, CGGradientDrawingOptions options) { }
        public void FillRect(CGRect rect) { }
    }
}

namespace Foundation
{
    public class NSDictionary : NSObject { }

    [System.Flags]
    public enum NSStringDrawingOptions : uint
    {
        UsesLineFragmentOrigin = 1, UsesFontLeading = 2, UsesDeviceMetrics = 8, TruncatesLastVisibleLine = 32
    }

    public class NSStringDrawingContext : NSObject { }
}

namespace UIKit
{
    using System;
    using CoreGraphics;
    using Foundation;

    public class UIColor : NSObject
    {
        // Colours made from components keep them, so that blending reads
        // back what it was given.
        readonly nfloat[] rgba = new nfloat[4];
        public UIColor() { }
        public UIColor(nfloat red, nfloat green, nfloat blue, nfloat alpha) { rgba[0] = red; rgba[1] = green; rgba[2] = blue; rgba[3] = alpha; }
        public static UIColor FromRGBA(nfloat red, nfloat green, nfloat blue, nfloat alpha) { return new UIColor(red, green, blue, alpha); }
        public static UIColor FromRGB(nfloat red, nfloat green, nfloat blue) { return new UIColor(); }
        public static UIColor FromHSBA(nfloat hue, nfloat saturation, nfloat brightness, nfloat alpha) { return new UIColor(); }
        public static UIColor FromHSB(nfloat hue, nfloat saturation, nfloat brightness) { return new UIColor(); }
        public static UIColor FromWhiteAlpha(nfloat white, nfloat alpha) { return new UIColor(); }
        public static UIColor FromPatternImage(UIImage image) { return new UIColor(); }
        public UIColor ColorWithAlpha(nfloat alpha) { return this; }
        public void GetRGBA(out nfloat red, out nfloat green, out nfloat blue, out nfloat alpha) { red = rgba[0]; green = rgba[1]; blue = rgba[2]; alpha = rgba[3]; }
        public bool GetHSBA(out nfloat hue, out nfloat saturation, out nfloat brightness, out nfloat alpha) { hue = saturation = brightness = alpha = 0; return true; }
        public bool GetWhite(out nfloat white, out nfloat alpha) { white = alpha = 0; return true; }
        public CGColor CGColor { get { return new CGColor(0, 0, 0, 1); } }
        public void SetFill() { }
        public void SetStroke() { }
        public void SetColor() { }
        public static UIColor Black { get { return new UIColor(); } }
        public static UIColor DarkGray { get { return new UIColor(); } }
        public static UIColor LightGray { get { return new UIColor(); } }
        public static UIColor White { get { return new UIColor(); } }
        public static UIColor Gray { get { return new UIColor(); } }
        public static UIColor Red { get { return new UIColor(); } }
        public static UIColor Green { get { return new UIColor(); } }
        public static UIColor Blue { get { return new UIColor(); } }
        public static UIColor Cyan { get { return new UIColor(); } }
        public static UIColor Yellow { get { return new UIColor(); } }
        public static UIColor Magenta { get { return new UIColor(); } }
        public static UIColor Orange { get { return new UIColor(); } }
        public static UIColor Purple { get { return new UIColor(); } }
        public static UIColor Brown { get { return new UIColor(); } }
        public static UIColor Clear { get { return new UIColor(); } }
        public static UIColor LightText { get { return new UIColor(); } }
        public static UIColor DarkText { get { return new UIColor(); } }
        public static UIColor GroupTableViewBackgroundColor { get { return new UIColor(); } }
        public static UIColor ViewFlipsideBackgroundColor { get { return new UIColor(); } }
        public static UIColor ScrollViewTexturedBackgroundColor { get { return new UIColor(); } }
        public static UIColor UnderPageBackgroundColor { get { return new UIColor(); } }
    }

    public enum UIFontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black }

    public class UIFont : NSObject
    {
        public static UIFont FromName(string name, nfloat size) { return new UIFont(); }
        public static UIFont SystemFontOfSize(nfloat size) { return new UIFont(); }
        public static UIFont SystemFontOfSize(nfloat size, UIFontWeight weight) { return new UIFont(); }
        public static UIFont BoldSystemFontOfSize(nfloat size) { return new UIFont(); }
        public static UIFont ItalicSystemFontOfSize(nfloat size) { return new UIFont(); }
        public static nfloat LabelFontSize { get { return 17; } }
        public static nfloat ButtonFontSize { get { return 18; } }
        public static nfloat SmallSystemFontSize { get { return 12; } }
        public static nfloat SystemFontSize { get { return 14; } }
        public nfloat PointSize { get { return 0; } }
        public nfloat LineHeight { get { return 0; } }
    }

    public class UIImage : NSObject
    {
        public static UIImage FromBundle(string name) { return new UIImage(); }
        public static UIImage FromFile(string filename) { return new UIImage(); }
        public UIImage CreateResizableImage(UIEdgeInsets capInsets, UIImageResizingMode resizingMode) { return new UIImage(); }
        public UIImage ImageWithRenderingMode(UIImageRenderingMode renderingMode) { return new UIImage(); }
        public CGImage CGImage { get { return new CGImage(); } }
        public CGSize Size { get { return new CGSize(); } }
        public nfloat CurrentScale { get { return 1; } }
        public void Draw(CGRect rect) { }
        public void Draw(CGPoint point) { }
    }

    public struct UIEdgeInsets
    {
        public nfloat Top, Left, Bottom, Right;
        public UIEdgeInsets(nfloat top, nfloat left, nfloat bottom, nfloat right) { Top = top; Left = left; Bottom = bottom; Right = right; }
    }

    public enum UIImageResizingMode : long { Tile = 0, Stretch = 1 }

    public enum UIImageRenderingMode : long { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 }

    public static class UIGraphics
    {
        public static CGContext GetCurrentContext() { return CGContext.Current; }
        public static void BeginImageContextWithOptions(CGSize size, bool opaque, nfloat scale) { }
        public static UIImage GetImageFromCurrentImageContext() { return new UIImage(); }
        public static void EndImageContext() { }
    }

    public class UIScreen : NSObject
    {
        public static UIScreen MainScreen { get { return new UIScreen(); } }
        public nfloat Scale { get { return 1; } }
    }

    public class NSShadow : NSObject
    {
        UIColor shadowColor = new UIColor();
        public UIColor ShadowColor { get { return shadowColor; } set { shadowColor = value; } }
        public CGSize ShadowOffset { get; set; }
        public nfloat ShadowBlurRadius { get; set; }
    }

    public enum UITextAlignment { Left, Center, Right, Justified, Natural }
    public enum UILineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation }

    public class NSMutableParagraphStyle : NSObject
    {
        public UITextAlignment Alignment { get; set; }
        public UILineBreakMode LineBreakMode { get; set; }
    }

    public class UIStringAttributes
    {
        public UIFont Font { get; set; }
        public UIColor ForegroundColor { get; set; }
        public NSMutableParagraphStyle ParagraphStyle { get; set; }
        public NSShadow Shadow { get; set; }
    }

    public enum UIRectCorner : ulong
    {
        TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15
    }

    public class UIBezierPath : NSObject
    {
        public UIBezierPath() { }
        public static UIBezierPath FromRect(CGRect rect) { return new UIBezierPath(); }
        public static UIBezierPath FromOval(CGRect inRect) { return new UIBezierPath(); }
        public static UIBezierPath FromRoundedRect(CGRect rect, nfloat cornerRadius) { return new UIBezierPath(); }
        public static UIBezierPath FromRoundedRect(CGRect rect, UIRectCorner corners, CGSize radii) { return new UIBezierPath(); }
        public void MoveTo(CGPoint point) { }
        public void AddLineTo(CGPoint point) { }
        public void AddCurveToPoint(CGPoint endPoint, CGPoint controlPoint1, CGPoint controlPoint2) { }
        public void AddArc(CGPoint center, nfloat radius, nfloat startAngle, nfloat endAngle, bool clockWise) { }
        public void ClosePath() { }
        public void AppendPath(UIBezierPath path) { }
        public void ApplyTransform(CGAffineTransform transform) { }
        public void Fill() { }
        public void Stroke() { }
        public void AddClip() { }
        public void SetLineDash(nfloat[] values, nfloat phase) { }
        public CGRect Bounds { get { return new CGRect(); } }
        public CGPath CGPath { get { return new CGPath(); } }
        public nfloat LineWidth { get; set; }
        public nfloat MiterLimit { get; set; }
        public CGLineCap LineCapStyle { get; set; }
        public CGLineJoin LineJoinStyle { get; set; }
        public bool UsesEvenOddFillRule { get; set; }
    }
}
